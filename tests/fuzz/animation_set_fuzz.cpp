// Animation-set images as game data or a mod may hold them: any counts, bone ranges, track bone
// numbers and lengths. The image is a checking-heap block of exactly its bytes (or a loaded data
// module over such a block); each kind's element array is a block of exactly its capacity, with
// some elements already taken. Nothing may be written past a block; a failed load gives every
// pool back as it was, a load that succeeds leaves every pool within its capacity. The run frees
// every block and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/objects/objects_pool_records.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace objects = tavo::engine::objects;
namespace helpers = tavo::engine::helpers;

constexpr uint32_t kTable = 2;
constexpr uint32_t kError = 0x82600000;
constexpr uint32_t kModuleSlot = 9;

class AnimationSetWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    *objects::kCurrentElementTable = kTable;
    const vdk::GuestPtr<objects::ElementPoolRecord> records =
        objects::kElementPoolTable + static_cast<int32_t>(kTable * objects::kElementKinds);
    uint32_t arrays[objects::kElementKinds] = {};
    uint32_t before[objects::kElementKinds][2] = {};
    for (uint32_t k = 0; k < objects::kElementKinds; ++k) {
      const uint32_t capacity = byte() % 48;
      const uint32_t used = capacity == 0 ? 0 : byte() % (capacity + 1);
      arrays[k] = capacity == 0 ? 0 : heap.Allocate(capacity * objects::kElementSizes[k]);
      records[static_cast<int32_t>(k)].capacity = capacity;
      records[static_cast<int32_t>(k)].next = used;
      records[static_cast<int32_t>(k)].last_first = 0;
      before[k][0] = 0;
      before[k][1] = used;
      vdk::guest::At<vdk::be_u32>(objects::kElementArrayBases + 4 * (12 - k)) = arrays[k];
    }
    const bool in_module = (byte() & 1) != 0;
    const uint32_t length = static_cast<uint32_t>(size - at);
    const uint32_t source = heap.Allocate(length == 0 ? 1 : length);
    FuzzCheck(source != 0, "the source block");
    if (length != 0) std::memcpy(vdk::guest::HostOf(source), data + at, length);
    if (in_module) {
      helpers::kModuleBaseTable[kModuleSlot] = source;
      helpers::kModuleEndTable[kModuleSlot] = source + length;
    }
    const int32_t result = helpers::kLoadAnimationSet(source, vdk::GuestPtr<vdk::be_u32>(kError));
    tavo::fuzz::HeapChecks::AfterStep(heap);
    for (uint32_t k = 0; k < objects::kElementKinds; ++k) {
      const objects::ElementPoolRecord& r = records[static_cast<int32_t>(k)];
      if (result < 0) {
        FuzzCheck(r.last_first == before[k][0] && r.next == before[k][1],
                  "a failed load gives its elements back");
      } else {
        FuzzCheck(r.next <= r.capacity, "the pools stay within their capacity");
      }
    }
    FuzzCheck(result < 0 || static_cast<uint32_t>(result) < records[0].capacity,
              "the header's index is an element of kind 0");
    helpers::kModuleBaseTable[kModuleSlot] = 0;
    helpers::kModuleEndTable[kModuleSlot] = 0;
    FuzzCheck(heap.Free(source), "the source block is live");
    for (const uint32_t array : arrays) {
      if (array != 0) FuzzCheck(heap.Free(array), "an element array is live");
    }
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AnimationSetWorld world;
  world.Run(data, size);
  return 0;
}
