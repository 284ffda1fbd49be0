// Event-track streams as a recorded track or a mod may hold them, read as a sequence of compact
// transforms: any kinds, cut anywhere. The stream is a checking-heap block of exactly its bytes
// and the transform buffer one of exactly 42 bytes. Every read leaves the cursor inside the
// stream, moves it on or to the stream's end, and nothing is written outside the buffer. The run
// frees every block and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "motion/animation/animation_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace animation = tavo::motion::animation;

constexpr uint32_t kMaxReads = 4096;

class CompactTransformWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const auto length = static_cast<uint32_t>(size);
    const uint32_t stream = heap.Allocate(length == 0 ? 1 : length);
    const uint32_t out = heap.Allocate(sizeof(animation::HalfTransform));
    FuzzCheck(stream != 0 && out != 0, "the blocks");
    if (length != 0) std::memcpy(vdk::guest::HostOf(stream), data, length);
    *animation::kEventTrackStreamStart = stream;
    *animation::kEventTrackCursor = stream;
    *animation::kEventTrackStreamEnd = stream + length;
    for (uint32_t i = 0; i < kMaxReads && *animation::kEventTrackCursor < stream + length; ++i) {
      const uint32_t before = *animation::kEventTrackCursor;
      animation::kReadCompactHalfTransform(vdk::GuestPtr<animation::HalfTransform>(out));
      const uint32_t after = *animation::kEventTrackCursor;
      FuzzCheck(after > before && after <= stream + length, "the cursor moves on inside the stream");
      const uint16_t kind = vdk::guest::At<vdk::be_u16>(out);
      FuzzCheck(after == stream + length || (kind >= 1 && kind <= 8) || before + 44 == after,
                "a transform read in step has a kind of 1 to 8, or is a whole image");
    }
    tavo::fuzz::HeapChecks::AfterStep(heap);
    *animation::kEventTrackStreamStart = 0;
    *animation::kEventTrackCursor = 0;
    *animation::kEventTrackStreamEnd = 0;
    FuzzCheck(heap.Free(stream), "the stream block is live");
    FuzzCheck(heap.Free(out), "the transform block is live");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CompactTransformWorld world;
  world.Run(data, size);
  return 0;
}
