// The event track's frame player over hostile streams, for at most kFrames frames: the track
// state (free-run or paced, end position, skippable word, countdown, clocks, a forged deferred
// table and count) and the first bytes of the stream come from the input; the rest of the
// 2,048,000-byte stream block is a run of end-of-frame records however it is entered. The objects of the node list are
// checking-heap blocks of exactly their sizes (some without a game object's update, without
// channel nodes, with fewer channels than the records name). The readers are stand-ins that
// consume what the input says, now and then nothing or more than the record holds, and queue
// deferred records as the track's reader does. Each frame must end, leave the deferred count 0
// and write nothing past a block; the run frees every block and checks the heap.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/particles/particles_api.h"
#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/animation/animation_records.h"
#include "motion/animation/event_track/event_track_player_api.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_records.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"
#include "sound/api/sound_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace anim = tavo::motion::animation;

constexpr uint32_t kFrames = 6;
constexpr uint32_t kStreamSize = anim::kWorkBufferSize;
constexpr uint32_t kEngineClock = 0x82C0628C;

uint32_t Word(uint32_t a) { return vdk::guest::At<vdk::be_u32>(a); }
void SetWord(uint32_t a, uint32_t v) { vdk::guest::At<vdk::be_u32>(a) = v; }
uint16_t Half(uint32_t a) { return vdk::guest::At<vdk::be_u16>(a); }

// What the stand-in readers may read: the stream block.
uint32_t stream_start = 0;
uint8_t Peek(uint32_t a) {
  return a - stream_start < kStreamSize ? uint8_t{vdk::guest::At<vdk::be_u8>(a)} : 0;
}
// The number of bytes the stand-ins consume: what the record's third byte says, 0 now and then.
uint32_t ConsumedBy(uint32_t at) {
  const uint8_t b = Peek(at + 2);
  return b == 0xEE ? 0 : 3 + (b & 0x0F);
}
void ConsumeNodeRecord() {
  const uint32_t at = *anim::kEventTrackCursor;
  const uint16_t header = static_cast<uint16_t>(Peek(at) << 8 | Peek(at + 1));
  if ((header & 1) != 0) {
    *anim::kEventTrackPosition = *anim::kEventTrackPosition + 1;
    *anim::kEventTrackTime = *anim::kEventTrackTime + (Peek(at + 3) << 8 | Peek(at + 4));
  }
  *anim::kEventTrackCursor = at + ConsumedBy(at);
}
void NodeReader(uint32_t) { ConsumeNodeRecord(); }
void ReadTyped() {
  if (*anim::kEventTrackPlaybackState != 2) return;
  const uint32_t at = *anim::kEventTrackCursor;
  const uint32_t type = (Peek(at) << 8 | Peek(at + 1)) & 0x7FFF;
  if (type == 8 || type == 9 || type == 26) {
    const uint32_t count = std::min<uint32_t>(*anim::kDeferredRecordCount, 19);
    anim::kDeferredRecords[static_cast<int32_t>(count)] = at;
    if (count <= 18) *anim::kDeferredRecordCount = count + 1;
  }
  *anim::kEventTrackCursor = at + ConsumedBy(at);
}
void ReadHalf(uint32_t half) {
  const uint32_t at = *anim::kEventTrackCursor;
  for (uint32_t k = 0; k < 42; ++k) vdk::guest::At<vdk::be_u8>(half + k) = Peek(at + k);
  *anim::kEventTrackCursor = at + ConsumedBy(at);
}
void Expand(uint32_t transform, uint32_t half) {
  SetWord(transform, Half(half));
  for (uint32_t k = 0; k < 20; ++k) SetWord(transform + 4 + 4 * k, Half(half + 2 + 2 * k));
}
void Stop() { *anim::kEventTrackPlaybackState = 0; }
void Begin() {
  *anim::kEventTrackCursor = *anim::kEventTrackStreamStart;
  *anim::kEventTrackPosition = 0;
  *anim::kEventTrackTime = 0;
  *anim::kEventTrackStartClock = Word(kEngineClock);
}
uint32_t Wait(uint32_t) { return 0; }
void Nothing() {}
void Level(uint32_t, uint32_t) {}
void NodeStep(tavo::engine::scene::NodePtr) {}

template <auto Fn>
void Stub(uint32_t address) {
  vdk::runtime::WriteFunctionTable(vdk::guest::Base(), address, vdk::guest::HostFunction<Fn>());
}

class EventTrackWorld {
 public:
  EventTrackWorld() {
    Stub<&Begin>(anim::kBeginEventTrackPlayback.kAddress);
    Stub<&Stop>(anim::kStopEventTrack.kAddress);
    Stub<&ReadTyped>(anim::kReadTypedTrackRecord.kAddress);
    Stub<&NodeReader>(anim::kReadNodeFlagRecord.kAddress);
    Stub<&NodeReader>(anim::kReadNodePlacementRecord.kAddress);
    Stub<&NodeReader>(tavo::engine::game::kUpdateObject.kAddress);
    Stub<&ReadHalf>(anim::kReadCompactHalfTransform.kAddress);
    Stub<&Expand>(anim::kExpandHalfTransform.kAddress);
    Stub<&Wait>(tavo::engine::game::kWaitMilliseconds.kAddress);
    Stub<&Level>(tavo::engine::game::kGoToNextLevel.kAddress);
    Stub<&Nothing>(tavo::effects::particles::kAdvanceEffectsFrame.kAddress);
    Stub<&Nothing>(tavo::sound::api::kUpdateSoundEngine.kAddress);
    namespace sc = tavo::engine::scene;
    Stub<&NodeStep>(sc::kMarkNodeForList.kAddress);
    Stub<&NodeStep>(sc::kInvalidateNodeStamp.kAddress);
    Stub<&NodeStep>(sc::kInvalidateSubtreeStamps.kAddress);
    Stub<&NodeStep>(sc::kUpdateSubtreeTransforms.kAddress);
    stream_ = vdk::heap::ProcessHeap()->Allocate(kStreamSize);
    FuzzCheck(stream_ != 0, "the stream block");
    stream_start = stream_;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto half = [&]() -> uint32_t { return byte() << 8 | byte(); };
    blocks_.clear();
    // The node list: up to six object nodes.
    const uint32_t nodes = byte() % 7;
    const uint32_t head = Block(12);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < nodes; ++i) {
      const uint32_t entry = Block(72);
      SetWord(entry + 4, ObjectNode(byte()));
      if (previous == 0) {
        SetWord(head, entry);
      } else {
        SetWord(previous, entry);
      }
      previous = entry;
      SetWord(head + 8, i + 1);
    }
    SetWord(head + 4, previous);
    *anim::kTrackNodeListHead = head;
    // The track state.
    const uint8_t mode = byte();
    *anim::kEventTrackFreeRun = mode & 1;
    *anim::kEventTrackSkippable = (mode & 2) != 0 ? 1 : 0;
    *anim::kEventTrackStartCountdown = (mode >> 2) & 3;
    *anim::kEventTrackEndPosition = half();
    *anim::kEventTrackPosition = 0;
    *anim::kEventTrackTime = half();
    SetWord(kEngineClock, 5000);
    *anim::kEventTrackStartClock = 5000 - 4 * uint32_t{byte()};  // up to about 1 s behind
    *anim::kEventTrackPlaybackState = 2;
    vdk::guest::At<vdk::be_u8>(anim::kPendingLevelName) = (mode & 0x10) != 0 ? 'L' : 0;
    *anim::kDeferredRecordCount = (mode & 0x20) != 0 ? half() << 16 | half() : byte() % 21;
    // The stream block: the input, then end-of-frame records.
    const bool no_stream = (mode & 0x40) != 0;
    const uint32_t offset = half() % 64;
    for (uint32_t k = 0; k < 20; ++k) anim::kDeferredRecords[static_cast<int32_t>(k)] = stream_ + half() % 256;
    const size_t length = std::min<size_t>(size - std::min(size, at), kStreamSize);
    FillStream(data + std::min(size, at), length);
    *anim::kEventTrackStreamStart = no_stream ? 0 : stream_;
    // The loaded stream: the whole block, or only the input's bytes.
    *anim::kEventTrackStreamEnd = stream_ + ((mode & 0x80) != 0 ? static_cast<uint32_t>(length) : kStreamSize);
    *anim::kEventTrackCursor = (no_stream ? 0 : stream_) + offset;
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
      const bool counting = *anim::kEventTrackStartCountdown != 0;
      const uint32_t result = anim::kRunEventTrackFrame();
      FuzzCheck(counting || *anim::kDeferredRecordCount == 0, "each frame empties the deferred table");
      tavo::fuzz::HeapChecks::AfterStep(heap);
      if (result == 0) break;
      SetWord(kEngineClock, Word(kEngineClock) + 16 + (frame * 977) % 200);
    }
    *anim::kTrackNodeListHead = 0;
    *anim::kEventTrackStreamStart = 0;
    for (const uint32_t block : blocks_) FuzzCheck(heap.Free(block), "a block is live");
    checks_.AfterRun(heap);
  }

 private:
  // The input over the stream block's first bytes, the rest bytes 0x01: read from any byte, an
  // end-of-frame record of node 1 (flag reader) of 257 ms.
  void FillStream(const uint8_t* input, size_t length) {
    uint8_t* host = vdk::guest::HostOf(stream_);
    if (filled_ > length) std::memset(host + length, 0x01, filled_ - length);
    std::memcpy(host, input, length);
    filled_ = length;
  }
  uint32_t Block(uint32_t size) {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
    FuzzCheck(block != 0, "a block");
    std::memset(vdk::guest::HostOf(block), 0, size);
    blocks_.push_back(block);
    return block;
  }
  // An object node: kind 2 unless the bits say otherwise, with 0 to 3 channel nodes (each with a
  // local transform unless the bits say otherwise) and a child.
  uint32_t ObjectNode(uint8_t bits) {
    const uint32_t node = Block(128);
    SetWord(node, (bits & 0x80) != 0 ? 1 : 2);
    const uint32_t object = Block(44);
    SetWord(node + 4, object);
    SetWord(node + 8, Block(128));
    SetWord(object + 4, Block(100));
    if ((bits & 0x40) != 0) return node;  // no animation state
    const uint32_t state = Block(200);
    SetWord(object, state);
    const uint32_t channels = bits & 3;
    SetWord(state + 152, channels);
    if (channels == 0) return node;
    const uint32_t array = Block(140 * channels);
    SetWord(state + 148, array);
    for (uint32_t c = 0; c < channels; ++c) {
      if ((bits & (0x04 << c)) != 0) continue;  // no scene node for this channel
      const uint32_t channel = Block(128);
      SetWord(array + 140 * c, channel);
      if ((bits & 0x10) == 0) SetWord(channel + 32, Block(84));
    }
    return node;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
  std::vector<uint32_t> blocks_;
  uint32_t stream_ = 0;  // the stream block, kept from run to run
  size_t filled_ = kStreamSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EventTrackWorld world;
  world.Run(data, size);
  return 0;
}
