// The event track's frame player over a 10,000-frame stream, against the same algorithm on
// native-endian host data in the same run. Each frame holds a deferred translation record of one
// object's channel, a node record and the end-of-frame node record of another object; the track
// plays in free-run mode, one frame per call. The readers, the object update and the scene's
// stamp and transform steps are the same small stand-ins on both sides (called through the
// function table by the guest player, through function pointers by the host one), so the ratio
// is the player's own: its stream and list walks, its dispatch and the deferred pass. After
// timing, the frames each side played, its track position and time and every channel's
// transform kind and translation words are compared.
#if __has_include("motion/animation/event_track/event_track_player_api.h")
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_records.h"
#include "guest_pair_bench.h"
#include "motion/animation/animation_records.h"
#include "motion/animation/event_track/event_track_player_api.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_records.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"

namespace {

namespace anim = tavo::motion::animation;
namespace sc = tavo::engine::scene;
using tavo::bench::Get;
using tavo::bench::Put;

// Builds one stream in both byte orders, plants the same small scene of list entries, objects and
// channels on each side, and replays the stream through the guest player and a host copy of it.
// Typed records are only noted by address as they go by, node records move the cursor on, and the
// one that ends a frame starts the pass that writes the noted translations into the channel
// transforms. Cursor, position and time are rewound before each run; the transforms keep the last
// run's values until they are overwritten.
constexpr uint32_t kFrames = 10000;
constexpr uint32_t kObjects = 4;
constexpr uint32_t kChannels = 2;

constexpr uint32_t kOne = 0x82005388;
// The bench's records.
constexpr uint32_t kStream = 0x82200000;
constexpr uint32_t kList = 0x82A00000;
// The four object blocks take 0x1000 bytes from here. The scene nodes of the channels start
// 0x10000 further on, 0x100 apart, each with its transform at 0x80.
constexpr uint32_t kObjectArea = 0x82A01000;  // 0x400 per object

uint32_t ObjectNode(uint32_t i) { return kObjectArea + 0x400 * i; }

// ---- The stream, as bytes in either byte order ---------------------------------------------------

struct Writer {
  std::vector<uint8_t> bytes;
  bool big_endian;
  void Byte(uint8_t b) { bytes.push_back(b); }
  void U16(uint16_t v) {
    const uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
    Byte(big_endian ? hi : lo);
    Byte(big_endian ? lo : hi);
  }
  // The halves change places as well as the bytes inside them: 0x3F800000 is written as 3F 80 00
  // 00 in big-endian order and as 00 00 80 3F otherwise.
  void U32(uint32_t v) {
    const uint16_t hi = static_cast<uint16_t>(v >> 16), lo = static_cast<uint16_t>(v);
    U16(big_endian ? hi : lo);
    U16(big_endian ? lo : hi);
  }
};

// A frame takes 17 + 3 + 5 = 25 bytes, so the stream is 250,000 bytes long and many records start
// at odd offsets. The little-endian form has to be the host's own order, because the host player
// copies its fields out unchanged.
std::vector<uint8_t> BuildStream(bool big_endian) {
  Writer w{{}, big_endian};
  for (uint32_t f = 0; f < kFrames; ++f) {
    w.U16(0x8008);  // a translation of one object's channel
    w.U16(static_cast<uint16_t>(f % kObjects));
    // Object and channel step together, so objects 0 and 2 are written on channel 0 only and
    // objects 1 and 3 on channel 1 only. The other four channels keep the transforms they were
    // planted with.
    w.Byte(static_cast<uint8_t>(f % kChannels));
    // These are the bit patterns of floats just above 1.0, and no two frames have the same three,
    // so a translation taken from another frame shows up in the comparison.
    for (uint32_t k = 0; k < 3; ++k) w.U32(0x3F800000u + f + k);
    w.U16(0);  // a node record
    w.Byte(static_cast<uint8_t>((f + 1) % kObjects));
    w.U16(1);  // the end of the frame
    w.Byte(static_cast<uint8_t>((f + 2) % kObjects));
    // The time this frame adds; a full run ends at 160,000.
    w.U16(16);
  }
  return w.bytes;
}

// ---- The guest side's stand-ins -------------------------------------------------------------

void GuestConsumeNodeRecord(uint32_t) {
  const uint32_t at = *anim::kEventTrackCursor;
  const uint16_t header = vdk::guest::At<vdk::be_u16>(at);
  uint32_t next = at + 3;
  // Bit 0 marks the last record of a frame, which carries two more bytes with the time to add. A
  // plain node record is therefore 3 bytes long and this one 5.
  if ((header & 1) != 0) {
    *anim::kEventTrackPosition = *anim::kEventTrackPosition + 1;
    *anim::kEventTrackTime = *anim::kEventTrackTime + vdk::guest::At<vdk::be_u16>(next);
    next += 2;
  }
  *anim::kEventTrackCursor = next;
}
void GuestReadTyped() {
  const uint32_t at = *anim::kEventTrackCursor;
  const uint32_t count = *anim::kDeferredRecordCount;
  // Just the address is kept, and the deferred pass reads the payload from the stream later, so
  // those bytes must not change in between.
  anim::kDeferredRecords[static_cast<int32_t>(count)] = at;
  if (count <= 18) *anim::kDeferredRecordCount = count + 1;
  *anim::kEventTrackCursor = at + 17;
}
void NodeStep(sc::NodePtr) {}
void Nothing() {}
uint32_t NoWait(uint32_t) { return 0; }

template <auto Fn>
void Install(tavo::bench::TableOverrides& overrides, uint32_t address) {
  overrides.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

// ---- The same player on native-endian host data ----------------------------------------------

struct HostTransform {
  uint32_t kind;
  float m[16];
  float extra[4];
};
struct HostNode {
  uint32_t kind;
  struct HostObject* object;
  HostNode* first_child;
  HostNode* next_sibling;
  HostTransform* local;
};
struct HostChannel {
  HostNode* node;
};
struct HostState {
  HostChannel* channels;
  uint32_t channel_count;
};
struct HostObject {
  HostState* state;
  uint8_t flags;
  uint32_t frame_word;
};
struct HostEntry {
  HostEntry* next;
  HostNode* node;
};
struct HostTrack {
  const uint8_t* start = nullptr;
  const uint8_t* end = nullptr;
  const uint8_t* cursor = nullptr;
  uint32_t end_position = 0, position = 0, track_time = 0, count = 0, frame = 0;
  const uint8_t* deferred[20] = {};
  HostEntry* first = nullptr;
};

// The records are packed and may start at odd addresses, where a direct uint16_t load is not
// allowed; memcpy reads them at any alignment.
uint16_t HostU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
[[gnu::noinline]] void HostConsumeNodeRecord(HostTrack& t, HostNode*) {
  const uint16_t header = HostU16(t.cursor);
  const uint8_t* next = t.cursor + 3;
  if ((header & 1) != 0) {
    t.position += 1;
    t.track_time += HostU16(next);
    next += 2;
  }
  t.cursor = next;
}
[[gnu::noinline]] void HostReadTyped(HostTrack& t) {
  // The count stops at 19, which keeps this index inside the 20 slots. This stream notes one
  // record per frame, so slot 0 is the one in use.
  t.deferred[t.count] = t.cursor;
  if (t.count <= 18) t.count += 1;
  t.cursor += 17;
}
// Does no work, but noinline and the opaque use of the pointer keep a real call in the timed loop.
[[gnu::noinline]] void HostNodeStep(HostNode* node) { benchmark::DoNotOptimize(node); }

// The update and flags slots hold the same function but stay separate, so that the player still
// has to choose between them for each node record.
struct HostServices {
  void (*read_typed)(HostTrack&) = HostReadTyped;
  void (*update)(HostTrack&, HostNode*) = HostConsumeNodeRecord;
  void (*flags)(HostTrack&, HostNode*) = HostConsumeNodeRecord;
  void (*stamp)(HostNode*) = HostNodeStep;
  void (*subtree)(HostNode*) = HostNodeStep;
  void (*refresh)(HostNode*) = HostNodeStep;
};

// Counts along the links from the first entry, so a lookup costs as many steps as the index is
// high. An entry linked to itself counts as the end of the list, and its own node is not returned.
// With the four entries planted here, index 4 runs off the end and gives null.
HostNode* HostTrackNode(const HostTrack& t, uint32_t index) {
  HostEntry* e = t.first;
  for (uint32_t i = 0; e != nullptr; ++i) {
    if (e->next == e) return nullptr;
    if (i == index) return e->node;
    e = e->next;
  }
  return nullptr;
}

// One call of the player in free-run mode, as the guest one does it (without the countdown and
// the clock, which free-run does not wait on).
uint32_t HostFrame(HostTrack& t, const HostServices& s, float one) {
  // A result of 0 means that no frame was completed, and the run loop stops there.
  if (t.position >= t.end_position) return 0;
  for (;;) {
    const uint8_t* at = t.cursor;
    // The two header bytes must lie inside the stream before they are read; a node record is
    // checked again below for its third byte, the list index.
    if (at < t.start || at + 2 > t.end) return 0;
    const uint16_t header = HostU16(at);
    const bool node_record = (header & 0x8000) == 0;
    if (!node_record) {
      s.read_typed(t);
    } else {
      if (at + 3 > t.end) return 0;
      uint32_t index = at[2];
      HostNode* node = HostTrackNode(t, index);
      if (node == nullptr) return 0;
      if ((header & 0x0F00) != 0) {
        s.flags(t, node);
      } else if (node->kind == 2) {
        node->object->flags |= 4;
        node->object->frame_word = t.frame - 1;
        s.update(t, node);
      }
    }
    // A reader that leaves the cursor in place would keep this loop going forever. A node of a
    // kind other than 2 gets no reader at all when the flag bits are clear, so it ends here too.
    if (t.cursor <= at) return 0;
    // The record just read may have taken the position to the end. Breaking out instead of
    // returning gives the last frame its deferred pass as well.
    if (t.position >= t.end_position) break;
    if (node_record && (header & 1) != 0) break;
  }
  const uint8_t* saved = t.cursor;
  // Comes after the last node record of the frame, so a deferred translation is written over
  // anything the object updates left in that channel. A record whose node, object, state or
  // channel is missing is skipped, and the ones after it are still applied.
  for (uint32_t i = 0; i < t.count && i < 20; ++i) {
    const uint8_t* r = t.deferred[i];
    HostNode* node = HostTrackNode(t, HostU16(r + 2));
    const uint32_t channel = r[4];
    float translation[3];
    std::memcpy(translation, r + 5, 12);
    if (node == nullptr || node->object == nullptr || node->object->state == nullptr) continue;
    HostState* state = node->object->state;
    if (state->channels == nullptr || channel >= state->channel_count) continue;
    HostNode* channel_node = state->channels[channel].node;
    if (channel_node == nullptr) continue;
    if (HostTransform* local = channel_node->local) {
      // Kind 1 turns into 2 at the first write and stays 2 in later runs. The translation goes
      // into m[12] to m[14], the last row of the matrix, and m[15] completes that row.
      if (local->kind == 1) local->kind = 2;
      std::memcpy(&local->m[12], translation, 12);
      local->m[15] = one;
    }
    s.stamp(channel_node);
    for (HostNode* c = node->first_child; c != nullptr; c = c->next_sibling) s.subtree(c);
    s.refresh(node);
  }
  t.cursor = saved;
  // Without this the next frame would apply the same records again. HostRun relies on it too: it
  // rewinds the cursor, position and time but not the count.
  t.count = 0;
  return 1;
}

class EventTrackBench {
 public:
  EventTrackBench() {
    PlantGuest();
    PlantHost();
  }

  void GuestRun() {
    *anim::kEventTrackCursor = kStream;
    *anim::kEventTrackPosition = 0;
    *anim::kEventTrackTime = 0;
    uint32_t frames = 0;
    while (frames < kFrames && anim::kRunEventTrackFrame() != 0) ++frames;
    guest_frames_ = frames;
  }
  void HostRun() {
    track_.cursor = track_.start;
    track_.position = 0;
    track_.track_time = 0;
    uint32_t frames = 0;
    const HostServices* services = &services_;
    benchmark::DoNotOptimize(services);  // called through its pointers, as the guest calls
    while (frames < kFrames && HostFrame(track_, *services, 1.0f) != 0) ++frames;
    host_frames_ = frames;
  }

  // What the last run of each side left: the frames it played, the track's position and time,
  // each channel's transform kind and translation words.
  std::vector<uint32_t> GuestResult() const {
    namespace transform = tavo::engine::transform;
    // The result is 35 words long: three totals of the run, then the kind and three translation
    // words for each of the eight channels. HostResult must keep the same order, object by object
    // and channel by channel.
    std::vector<uint32_t> r = {guest_frames_, *anim::kEventTrackPosition, *anim::kEventTrackTime};
    for (uint32_t k = 0; k < kObjects * kChannels; ++k) {
      const uint32_t local = Get(kObjectArea + 0x10000 + 0x100 * k + 32);
      r.push_back(vdk::guest::At<transform::Transform>(local).kind);
      const uint32_t row = local + offsetof(transform::Transform, matrix) + 4 * transform::MatrixIndex(3, 0);
      for (uint32_t c = 0; c < 3; ++c) r.push_back(Get(row + 4 * c));
    }
    return r;
  }
  std::vector<uint32_t> HostResult() const {
    std::vector<uint32_t> r = {host_frames_, track_.position, track_.track_time};
    for (const HostTransform& t : transforms_) {
      r.push_back(t.kind);
      // The words are compared as bits, so even a difference in the last place counts as a
      // mismatch.
      for (uint32_t c = 0; c < 3; ++c) r.push_back(std::bit_cast<uint32_t>(t.m[12 + c]));
    }
    return r;
  }

 private:
  void PlantGuest() {
    const std::vector<uint8_t> stream = BuildStream(true);
    std::memcpy(vdk::guest::HostOf(kStream), stream.data(), stream.size());
    tavo::bench::PutF(kOne, 1.0f);
    *anim::kEventTrackFreeRun = 1;
    *anim::kEventTrackStreamStart = kStream;
    *anim::kEventTrackStreamEnd = kStream + static_cast<uint32_t>(stream.size());
    *anim::kEventTrackEndPosition = kFrames;
    *anim::kTrackNodeListHead = kList;
    *anim::kEventTrackPlaybackState = 2;
    // The list head holds the first entry, the last entry and the count, and the 72-byte entries
    // follow 16 bytes after it. The last entry links to 0.
    const uint32_t entries = kList + 16;
    Put(kList, entries);
    Put(kList + 8, kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
      const uint32_t entry = entries + 72 * i;
      Put(entry, i + 1 < kObjects ? entry + 72 : 0);
      Put(entry + 4, ObjectNode(i));
      const uint32_t node = ObjectNode(i);
      Put(node, 2);
      Put(node + 4, node + 0x80);
      Put(node + 8, node + 0x380);
      Put(node + 0x80, node + 0x120);
      Put(node + 0x84, node + 0xA0);
      Put(node + 0x120 + 148, node + 0x200);
      Put(node + 0x120 + 152, kChannels);
      for (uint32_t c = 0; c < kChannels; ++c) {
        // Two channel records of 140 bytes starting at 0x200 end at 0x318, below the child node at
        // 0x380.
        const uint32_t channel = node + 0x200 + 140 * c;
        const uint32_t scene_node = kObjectArea + 0x10000 + 0x100 * (kChannels * i + c);
        Put(channel, scene_node);
        Put(scene_node + 32, scene_node + 0x80);
        Put(scene_node + 0x80, 1);
      }
    }
    Put(kList + 4, entries + 72 * (kObjects - 1));
    Install<&GuestReadTyped>(overrides_, anim::kReadTypedTrackRecord.kAddress);
    Install<&GuestConsumeNodeRecord>(overrides_, tavo::engine::game::kUpdateObject.kAddress);
    Install<&GuestConsumeNodeRecord>(overrides_, anim::kReadNodeFlagRecord.kAddress);
    Install<&Nothing>(overrides_, anim::kStopEventTrack.kAddress);
    Install<&NoWait>(overrides_, tavo::engine::game::kWaitMilliseconds.kAddress);
    Install<&NodeStep>(overrides_, sc::kInvalidateNodeStamp.kAddress);
    Install<&NodeStep>(overrides_, sc::kInvalidateSubtreeStamps.kAddress);
    Install<&NodeStep>(overrides_, sc::kUpdateSubtreeTransforms.kAddress);
  }
  void PlantHost() {
    // The track keeps raw pointers into this vector, so it must not be changed or resized while
    // runs go on.
    host_stream_ = BuildStream(false);
    track_.start = host_stream_.data();
    track_.end = host_stream_.data() + host_stream_.size();  // the same bound
    track_.end_position = kFrames;
    // The vectors get their full size before any address is taken below. Growing one later could
    // move its elements and leave the links between the records dangling.
    transforms_.resize(kObjects * kChannels);
    channel_nodes_.resize(kObjects * kChannels);
    channels_.resize(kObjects * kChannels);
    nodes_.resize(kObjects);
    children_.resize(kObjects);
    states_.resize(kObjects);
    objects_.resize(kObjects);
    entries_.resize(kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
      for (uint32_t c = 0; c < kChannels; ++c) {
        const uint32_t k = kChannels * i + c;
        transforms_[k] = HostTransform{1, {}, {}};
        channel_nodes_[k] = HostNode{1, nullptr, nullptr, nullptr, &transforms_[k]};
        channels_[k].node = &channel_nodes_[k];
      }
      states_[i] = HostState{&channels_[kChannels * i], kChannels};
      objects_[i] = HostObject{&states_[i], 0, 0};
      children_[i] = HostNode{1, nullptr, nullptr, nullptr, nullptr};
      nodes_[i] = HostNode{2, &objects_[i], &children_[i], nullptr, nullptr};
      entries_[i] = HostEntry{i + 1 < kObjects ? &entries_[i + 1] : nullptr, &nodes_[i]};
    }
    track_.first = &entries_[0];
  }

  tavo::bench::TableOverrides overrides_;
  std::vector<uint8_t> host_stream_;
  std::vector<HostTransform> transforms_;
  std::vector<HostNode> channel_nodes_;
  std::vector<HostChannel> channels_;
  std::vector<HostNode> nodes_;
  std::vector<HostNode> children_;
  std::vector<HostState> states_;
  std::vector<HostObject> objects_;
  std::vector<HostEntry> entries_;
  HostTrack track_;
  HostServices services_;
  uint32_t guest_frames_ = 0, host_frames_ = 0;
};

void BM_EventTrackFrames(benchmark::State& state) {
  // Declared before the bench, so that guest memory is ready when the constructor plants its
  // records, and destroyed after it.
  tavo::bench::GuestBenchEnvironment guest;
  EventTrackBench bench;
  // Two sides that both stopped early at the same record would match, so the check also asks for
  // the full number of frames.
  tavo::bench::TimeComparedPair(
      state, kFrames, [&] { bench.HostRun(); }, [&] { bench.GuestRun(); },
      [&] { return bench.HostResult()[0] == kFrames && bench.HostResult() == bench.GuestResult(); },
      "host_ns", "guest_ns");
}

}  // namespace

BENCHMARK(BM_EventTrackFrames)->Unit(benchmark::kMillisecond);
#endif
