// The effect object heap under any sequence of allocations (any size, the wrapping ones
// included), frees (of live, freed and never issued handles), lookups, compactions and resets,
// with the moving mode on for the inputs whose first byte is odd. After every call the heap's
// invariant holds, every live object resolves and keeps the stamp written into it, and nothing
// outside the heap's tables and region is written (fuzz_heap_checks.h for the guest heap).
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "effects/classes/heap/heap_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace heap = tavo::effects::classes;

// Words just outside the heap's areas, which no call may touch.
constexpr uint32_t kGuards[] = {heap::kEffectFreeRangesAddress - 4, heap::kEffectHeapEnd + 4,
                                heap::kEffectHeapEnd + 8};
constexpr uint32_t kGuard = 0xC0FFEE52;

void Put32(uint32_t address, uint32_t value) { vdk::guest::At<vdk::be_u32>(address) = value; }
uint32_t Get32(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

struct Live {
  uint32_t handle;
  uint32_t size;
};

class EffectHeapWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
      return w;
    };
    heap::ScopedEffectHeapMoving moving{(byte() & 1) != 0};
    for (uint32_t guard : kGuards) Put32(guard, kGuard);
    heap::kResetEffectHeap();
    live_.clear();
    for (int op = 0; op < 400 && at < size; ++op) {
      switch (byte() % 8) {
        case 0:
        case 1:
        case 2: {
          // Mostly small objects, some large, some any 32-bit size.
          const uint8_t scale = byte();
          uint32_t request = scale < 200 ? byte() * 4u : scale < 250 ? word() % 0x60000 : word();
          Allocate(request);
          break;
        }
        case 3:
        case 4: {
          if (live_.empty()) break;
          const size_t pick = byte() % live_.size();
          heap::kFreeEffectObject(live_[pick].handle);
          FuzzCheck(heap::kResolveEffectHandle(live_[pick].handle) == 0,
                    "a freed handle resolves to nothing");
          live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(pick));
          break;
        }
        case 5: {
          // A handle that names nothing now: 0, a freed one, or one never issued.
          const uint32_t handle = word();
          bool registered = false;
          for (const Live& l : live_) registered = registered || l.handle == handle;
          if (!registered) heap::kFreeEffectObject(handle);
          break;
        }
        case 6:
          heap::kCompactEffectHeap();
          break;
        default:
          if (byte() < 8) {
            heap::kResetEffectHeap();
            live_.clear();
          }
          break;
      }
      FuzzCheck(heap::CheckEffectHeap().empty(), "the heap's invariant holds after every call");
      FuzzCheck(Get32(heap::kEffectBlockCount.address()) == live_.size(),
                "the registry holds exactly the live objects");
      for (const Live& l : live_) {
        const uint32_t object = heap::kResolveEffectHandle(l.handle);
        FuzzCheck(object != 0, "a live handle resolves");
        if (l.size >= 4) FuzzCheck(Get32(object) == l.handle, "an object keeps its contents");
      }
    }
    for (uint32_t guard : kGuards)
      FuzzCheck(Get32(guard) == kGuard, "nothing outside the heap's areas is written");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void Allocate(uint32_t request) {
    const uint32_t handle = heap::kAllocEffectObject(request);
    if (request > heap::kEffectObjectMaxSize) FuzzCheck(handle == 0, "an oversized request fails");
    if (handle == 0) return;
    for (const Live& l : live_) FuzzCheck(l.handle != handle, "a handle is issued once");
    const uint32_t object = heap::kResolveEffectHandle(handle);
    FuzzCheck(object != 0, "a new handle resolves");
    const uint32_t block = object - heap::kEffectBlockHeaderSize;
    FuzzCheck(block >= heap::kEffectHeapStart && object + request <= heap::kEffectHeapEnd,
              "a new object lies in the region");
    for (uint32_t k = 0; k + 4 <= request && k < 64; k += 4)
      FuzzCheck(Get32(object + k) == 0, "a new object is zero");
    if (request >= 4) Put32(object, handle);
    live_.push_back({handle, request});
  }

  std::vector<Live> live_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectHeapWorld>(data, size);
}
