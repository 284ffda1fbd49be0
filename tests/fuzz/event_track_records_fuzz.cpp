// Event-track streams as a recorded track or a mod may hold them: any record headers, types,
// node indices, lengths and compact transforms, cut anywhere. The stream is a checking-heap block
// of exactly its bytes; the track's nodes, their objects, animation states, channel arrays and
// channel nodes are blocks of exactly their sizes. The records are read as the frame player
// reads them (typed records, tracked, flag and placement records for the node the index names,
// deferred transforms re-read from their records), with the object layer's and the animation
// update's calls answered by doubles; the node list may end, link its last entry to itself or
// loop back to its first. The cursor never leaves the stream, no read stands still,
// at most 19 deferred records are counted, and nothing is written outside a block. The run frees
// every block and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/animation/animation_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace animation = tavo::motion::animation;

constexpr uint32_t kMaxRecords = 8192;
constexpr uint32_t kNodes = 3;

uint32_t g_stream = 0;
uint32_t g_end = 0;

uint32_t EvaluateDouble(uint32_t, uint32_t, uint32_t) { return 1; }
void ReleaseDouble(uint32_t, uint32_t) {}
uint32_t SpawnDouble(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
void EndDouble(uint32_t) {}
void EventAction(uint32_t type, uint32_t payload) {
  FuzzCheck(type >= 4 && type <= 47 && payload >= g_stream && payload <= g_end,
            "a handed-on record lies in the stream");
}

class EventTrackRecordsWorld {
 public:
  EventTrackRecordsWorld() {
    uint8_t* base = vdk::guest::Base();
    vdk::runtime::WriteFunctionTable(base, 0x8211C1A0, vdk::guest::HostFunction<&EvaluateDouble>());
    vdk::runtime::WriteFunctionTable(base, 0x821198B0, vdk::guest::HostFunction<&ReleaseDouble>());
    vdk::runtime::WriteFunctionTable(base, 0x82129318, vdk::guest::HostFunction<&SpawnDouble>());
    vdk::runtime::WriteFunctionTable(base, 0x82126C30, vdk::guest::HostFunction<&EndDouble>());
    animation::SetTrackEventAction(&EventAction);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // The track's nodes: a game object with an animation state and some channel nodes, a node
    // of another kind, and one whose object has no channel array.
    std::vector<uint32_t> blocks;
    auto block = [&](uint32_t bytes) {
      const uint32_t b = heap.AllocateZeroed(1, bytes);
      FuzzCheck(b != 0, "a block");
      blocks.push_back(b);
      return b;
    };
    const uint32_t list = block(sizeof(animation::TrackNodeList));
    uint32_t previous = 0;
    for (uint32_t i = 0; i < kNodes; ++i) {
      const uint32_t node = block(128);
      const uint32_t local = block(sizeof(tavo::engine::transform::Transform));
      const uint32_t global = block(sizeof(tavo::engine::transform::Transform));
      const uint32_t object = block(8);
      const uint32_t layer = block(44);
      const uint32_t state = block(156);
      const uint32_t channels = byte() % 5;
      vdk::guest::At<vdk::be_u32>(node) = i == 1 ? 1 : 2;
      vdk::guest::At<vdk::be_u32>(node + 4) = object;
      vdk::guest::At<vdk::be_u32>(node + 32) = local;
      vdk::guest::At<vdk::be_u32>(node + 36) = global;
      vdk::guest::At<vdk::be_u32>(local) = 1;
      vdk::guest::At<vdk::be_u32>(object) = state;
      vdk::guest::At<vdk::be_u32>(object + 4) = layer;
      if (i != 2 && channels != 0) {
        const uint32_t array = block(140 * channels);
        vdk::guest::At<vdk::be_u32>(state + 148) = array;
        vdk::guest::At<vdk::be_u32>(state + 152) = channels;
        for (uint32_t c = 0; c < channels; ++c)
          if ((byte() & 1) != 0) vdk::guest::At<vdk::be_u32>(array + 140 * c) = block(128);
      }
      const uint32_t entry = block(sizeof(animation::TrackNodeEntry));
      vdk::guest::At<vdk::be_u32>(entry + 4) = node;
      if (previous == 0) {
        vdk::guest::At<vdk::be_u32>(list) = entry;
      } else {
        vdk::guest::At<vdk::be_u32>(previous) = entry;
      }
      previous = entry;
    }
    // The last entry ends the list, links to itself or loops back to the first.
    const uint32_t first = vdk::guest::At<vdk::be_u32>(list);
    switch (byte() % 3) {
      case 1: vdk::guest::At<vdk::be_u32>(previous) = previous; break;
      case 2: vdk::guest::At<vdk::be_u32>(previous) = first; break;
      default: break;
    }
    vdk::guest::At<vdk::be_u32>(list + 4) = previous;
    vdk::guest::At<vdk::be_u32>(list + 8) = kNodes;
    *animation::kTrackNodeListHead = list;

    const auto length = static_cast<uint32_t>(size - at);
    g_stream = heap.Allocate(length == 0 ? 1 : length);
    FuzzCheck(g_stream != 0, "the stream block");
    if (length != 0) std::memcpy(vdk::guest::HostOf(g_stream), data + at, length);
    g_end = g_stream + length;
    const uint32_t transform = heap.Allocate(sizeof(animation::HalfTransform));
    *animation::kEventTrackStreamStart = g_stream;
    *animation::kEventTrackStreamEnd = g_end;
    *animation::kEventTrackCursor = g_stream;
    *animation::kEventTrackPlaybackState = animation::kEventTrackPlaying;
    *animation::kDeferredRecordCount = 0;

    for (uint32_t i = 0; i < kMaxRecords; ++i) {
      const uint32_t cursor = *animation::kEventTrackCursor;
      if (cursor >= g_end) break;
      const uint16_t header = cursor + 2 <= g_end ? static_cast<uint16_t>(vdk::guest::At<vdk::be_u16>(cursor)) : 0x8000;
      if ((header & 0x8000) != 0) {
        animation::kReadTypedTrackRecord();
      } else {
        const uint32_t index = (header & 0x2000) != 0 && cursor + 4 <= g_end
                                   ? static_cast<uint32_t>(vdk::guest::At<vdk::be_u16>(cursor + 2))
                                   : (cursor + 3 <= g_end ? static_cast<uint32_t>(vdk::guest::At<vdk::be_u8>(cursor + 2)) : 0);
        const uint32_t node = animation::TrackNodeAt(index >= 0x4000 ? index - 0x4000 : index);
        if ((header & 0x0F00) == 0 && (node == 0 || vdk::guest::At<vdk::be_u32>(node) == 2)) {
          animation::kReadTrackedNodeRecord(node);
        } else if ((header & 0x1000) != 0) {
          animation::kReadNodePlacementRecord(node);
        } else {
          animation::kReadNodeFlagRecord(node);
        }
      }
      const uint32_t after = *animation::kEventTrackCursor;
      FuzzCheck(after > cursor && after <= g_end, "every read moves the cursor on inside the stream");
      FuzzCheck(*animation::kDeferredRecordCount <= 19, "at most 19 deferred records are counted");
    }
    // The deferred transforms, re-read from their records as the frame player reads them.
    const uint32_t saved = *animation::kEventTrackCursor;
    const uint32_t count = *animation::kDeferredRecordCount;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t record = animation::kDeferredRecords[static_cast<int32_t>(i)];
      FuzzCheck(record >= g_stream && record + 5 <= g_end, "a deferred record lies in the stream");
      if ((vdk::guest::At<vdk::be_u16>(record) & 0x7FFF) != 26) continue;
      *animation::kEventTrackCursor = record + 5;
      FuzzCheck(animation::ReadCompactHalfTransformAtCursor(vdk::GuestPtr<animation::HalfTransform>(transform)),
                "a queued transform reads again");
    }
    *animation::kEventTrackCursor = saved;
    tavo::fuzz::HeapChecks::AfterStep(heap);

    *animation::kEventTrackPlaybackState = animation::kEventTrackStopped;
    *animation::kEventTrackStreamStart = 0;
    *animation::kEventTrackCursor = 0;
    *animation::kEventTrackStreamEnd = 0;
    *animation::kTrackNodeListHead = 0;
    *animation::kDeferredRecordCount = 0;
    FuzzCheck(heap.Free(g_stream), "the stream block is live");
    FuzzCheck(heap.Free(transform), "the transform block is live");
    for (const uint32_t b : blocks) FuzzCheck(heap.Free(b), "a node block is live");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EventTrackRecordsWorld world;
  world.Run(data, size);
  return 0;
}
