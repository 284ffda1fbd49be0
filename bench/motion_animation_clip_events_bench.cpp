// Clip events of 100 animated objects over one 30-frame loop of their clip (eight sound events
// each, two of them every second pass, one a stop event): the per-frame pass and the wrap of the
// animation layer on guest records, against the same algorithm on native-endian host records.
// The sound engine is a counting stand-in on both sides: each side's calls and a digest of their
// sound, node and value arguments in order, compared after timing.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "guest_pair_bench.h"
#include "motion/animation/animation_api.h"

namespace tavo::bench {
namespace {

// Plays 30 frames of clip events on 100 guest objects and on 100 matching host ones, and times the
// two against each other. A host object walks its events in frame order behind a cursor, and a
// counter per event decides whether it sounds. Cursors, counters and the two global tallies carry
// over from loop to loop, so the tallies agree only after both sides have played the same number
// of loops from the same start.
constexpr uint32_t kObjects = 100;
constexpr uint32_t kEvents = 8;
constexpr uint32_t kFrames = 30;
constexpr uint32_t kBase = 0x82900000;
constexpr uint32_t kStride = 0x400;  // node, object, state, action, clip, events, descriptions
constexpr uint32_t kHeap = 0x82A00000;

struct SoundTally {
  uint64_t calls = 0, digest = 0;
  void Note(uint32_t sound, uint32_t node, uint32_t value) {
    ++calls;
    // Multiplying first makes the digest depend on the order of the calls. The node fills bits 8
    // to 39 and the values used here, 100 to 107, stay below bit 8, so the three arguments do not
    // overlap.
    digest = (digest * 1000003u) ^ (uint64_t{sound} << 40 ^ uint64_t{node} << 8 ^ value);
  }
  bool operator==(const SoundTally&) const = default;
};
SoundTally g_guest_sounds, g_host_sounds;
void CountSound(uint32_t sound, uint32_t node, uint32_t, uint32_t, uint32_t value, uint32_t, uint32_t) {
  g_guest_sounds.Note(sound, node, value);
}
void HostSound(uint32_t sound, uint32_t node, uint32_t value) { g_host_sounds.Note(sound, node, value); }
// Moves a pointer on in 16-byte steps, so 20 bytes take 32. Nothing is given back, and the static
// pointer keeps rising when the benchmark function is entered again.
uint32_t Allocate(uint32_t size, uint32_t) {
  static uint32_t next = kHeap;
  const uint32_t block = next;
  next += (size + 15) & ~15u;
  return block;
}

// The host side: the same records with native fields.
struct HostDesc {
  uint32_t value;
  uint8_t kind, selector, repeat, reload;
  int32_t key;
};
struct HostEvent {
  const HostDesc* desc;
  uint16_t frame;
};
struct HostState {
  const HostEvent* events;
  uint32_t count;
  int8_t rate;
  float position;
  uint8_t cursor;
  std::vector<uint8_t> counters;
};

void HostFire(const HostEvent& e, uint32_t node) {
  if (e.desc->kind == 0) HostSound(static_cast<uint32_t>(e.desc->key), node, e.desc->value);
}
// A counter of 255 stays put and never fires. With counter and reload both 1, the first pass
// lowers the counter to 0 and the second fires and sets it back to 1, which gives a sound every
// second pass.
void HostPass(HostState& s, uint32_t i, uint32_t node) {
  uint8_t& c = s.counters[i];
  if (c == 0) {
    HostFire(s.events[i], node);
    c = s.events[i].desc->reload;
  } else if (c != 255) {
    --c;
  }
}
void HostUpdate(HostState& s, uint32_t node) {
  const uint16_t frame =
      static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(s.position)));
  // Stops at the first event still ahead, so the events must lie in ascending frame order. The
  // kept cursor gives an event one pass per loop, even when the position skips frames.
  while (s.cursor < s.count) {
    if (frame < s.events[s.cursor].frame) break;
    HostPass(s, s.cursor, node);
    ++s.cursor;
  }
}
// Events the position did not reach still get their pass, so their counters stay in step. Here the
// last event lies at frame 23 of 30, so the cursor is already 8 and the host side just rewinds.
void HostFlush(HostState& s, uint32_t node) {
  for (uint32_t i = s.cursor; i < s.count; ++i) HostPass(s, i, node);
  s.cursor = 0;
}

uint32_t Node(uint32_t o) { return kBase + o * kStride; }

void BM_ClipEventsLoop(benchmark::State& state) {
  GuestBenchEnvironment env;
  TableOverrides overrides;
  overrides.Install(0x82144618, vdk::guest::HostFunction<&CountSound>(),
                    vdk::guest::TypedHostFunction<&CountSound>());
  overrides.Install(0x82189610, vdk::guest::HostFunction<&Allocate>(),
                    vdk::guest::TypedHostFunction<&Allocate>());
  PutF(0x82005388, 1.0f);
  Put(0x82876330, 0);
  std::vector<HostDesc> host_descs(kEvents);
  std::vector<HostEvent> host_events(kEvents);
  std::vector<HostState> host(kObjects);
  for (uint32_t e = 0; e < kEvents; ++e) {
    const uint8_t repeat = e == 7 ? 255 : (e % 4 == 1 ? 1 : 0);
    // Events 1 and 5 start at 1, event 7 at 255 and the other five at 0, so an object makes five
    // sounds in the first loop and seven in the second.
    host_descs[e] = {100 + e, 0, 0, repeat, static_cast<uint8_t>(repeat == 1 ? 1 : repeat), 7};
    host_events[e] = {&host_descs[e], static_cast<uint16_t>(3 * e + 2)};
  }
  for (uint32_t o = 0; o < kObjects; ++o) {
    const uint32_t node = Node(o);
    const uint32_t object = node + 0x10, st = node + 0x20, action = node + 0x1E0;
    const uint32_t clip = node + 0x270, events = node + 0x2D0, descs = node + 0x340;
    Put(node, 2);
    Put(node + 4, object);
    Put(object, st);
    Put(st + 4, action);
    Put(action + 84, clip);
    vdk::guest::At<vdk::be_u8>(action + 129) = 30;
    Put(clip + 84, events);
    vdk::guest::At<vdk::be_u8>(clip + 94) = kEvents;
    for (uint32_t e = 0; e < kEvents; ++e) {
      const HostDesc& d = host_descs[e];
      Put(events + 12 * e, descs + 12 * e);
      vdk::guest::At<vdk::be_u16>(events + 12 * e + 6) = host_events[e].frame;
      Put(descs + 12 * e, d.value);
      vdk::guest::At<vdk::be_u8>(descs + 12 * e + 4) = d.kind;
      vdk::guest::At<vdk::be_u8>(descs + 12 * e + 6) = d.repeat;
      vdk::guest::At<vdk::be_u8>(descs + 12 * e + 7) = d.reload;
      Put(descs + 12 * e + 8, static_cast<uint32_t>(d.key));
    }
    motion::animation::kStartClipEvents(node, 0);
    HostState& h = host[o];
    h = {host_events.data(), kEvents, 30, 0.0f, 0, {}};
    for (uint32_t e = 0; e < kEvents; ++e) h.counters.push_back(host_descs[e].repeat);
  }
  auto native = [&] {
    for (uint32_t f = 0; f < kFrames; ++f) {
      for (uint32_t o = 0; o < kObjects; ++o) {
        host[o].position = static_cast<float>(f);
        HostUpdate(host[o], Node(o));
      }
    }
    for (uint32_t o = 0; o < kObjects; ++o) HostFlush(host[o], Node(o));
  };
  auto guest = [&] {
    for (uint32_t f = 0; f < kFrames; ++f) {
      for (uint32_t o = 0; o < kObjects; ++o) {
        PutF(Node(o) + 0x20 + 112, static_cast<float>(f));
        motion::animation::UpdatePlayerEvents(Node(o));
      }
    }
    for (uint32_t o = 0; o < kObjects; ++o) motion::animation::kFlushClipEvents(Node(o));
  };
  // The tallies are global and would otherwise keep the counts of an earlier entry into this
  // function.
  g_guest_sounds = {};
  g_host_sounds = {};
  // Two empty tallies would be equal too, so the check also asks for at least one guest sound.
  TimeComparedPair(
      state, kObjects * kFrames, native, guest,
      [] { return g_guest_sounds.calls != 0 && g_guest_sounds == g_host_sounds; }, "native_ns",
      "guest_ns");
}
BENCHMARK(BM_ClipEventsLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo::bench
