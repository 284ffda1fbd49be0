// Behaviour requests as scripts, event tracks and effect ids may make them: any behaviour id,
// float (NaN, infinities, huge values), handle and table slot, re-starts in place, triggers, both
// table resets, objects freed behind the table's back and the segment lists' entries with any
// index and capacity. The effect heap is the real one, in its moving mode for half the inputs
// (every object moves on every allocation and free, the old places poisoned), its invariant
// checked after every request; the behaviour classes are the real ones on the image's method
// tables (routines outside the effect subsystems answer 0), and the segment storage comes from
// the checking heap through the engine allocator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/entries/entries_api.h"
#include "effects/behaviours/segments/segments_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/heap/heap_internal.h"
#include "../game/effects_behaviours_method_tables.h"
#include "../game/effects_scenes_addresses.h"
#include "fuzz_checked_world.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::behaviours;

constexpr uint32_t kTable = 0x8288B4D8;
// The arguments and the sine table lie outside the effect heap (whose free space the moving mode
// poisons).
constexpr uint32_t kPosition = 0x82420000;
constexpr uint32_t kSecond = 0x82420010;
constexpr uint32_t kFirstFloat = 0x82420020;
constexpr uint32_t kMaterial = 0x82420030;
constexpr uint32_t kSineTable = 0x82420400;  // 512 entries the classes read through the pointer
constexpr uint32_t kSineTablePointer = 0x82837E90;

uint32_t U32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
void Put32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}

// ---- The effect heap: the real one, in its moving mode for half the inputs (every object moves on
// every allocation and free, the space left poisoned)

namespace heap = tavo::effects::classes;

uint32_t Alloc(uint32_t size) {
  return heap::AllocEffectObject(size);
}
uint32_t Resolve(uint32_t handle) {
  return heap::ResolveEffectHandle(handle);
}
void Free(uint32_t handle) {
  heap::FreeEffectObject(handle);
}
// The registry's live handles, oldest first.
std::vector<uint32_t> LiveHandles() {
  std::vector<uint32_t> out;
  const uint32_t count = std::min<uint32_t>(*heap::kEffectBlockCount, heap::kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i)
    out.push_back(heap::kEffectBlockEntries[i].handle);
  return out;
}
// ---- Routines outside the effect subsystems

void Outside(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0;
  ctx.f1.f64 = 0.0;
}

void RawBind(uint8_t* base, uint32_t address, vdk::GuestFunction fn) {
  vdk::runtime::WriteFunctionTable(base, address, fn);
}

class BehaviourRequestsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  BehaviourRequestsWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::BindEngineAllocator(base);
    tavo::fuzz::Bind<&Alloc>(base, tavo::effects::classes::kAllocEffectObject.kAddress);
    tavo::fuzz::Bind<&Resolve>(base, tavo::effects::classes::kResolveEffectHandle.kAddress);
    tavo::fuzz::Bind<&Free>(base, tavo::effects::classes::kFreeEffectObject.kAddress);
    for (const uint32_t a : effects_scenes_test::kOutsideRoutines)
      RawBind(base, a, &Outside);
    for (const uint32_t a : effects_scenes_test::kClassOutsideRoutines)
      RawBind(base, a, &Outside);
    tavo::test::PlantClassMethodTables(
        [](uint32_t address, uint32_t word) { Put32(address, word); });
    for (uint32_t k = 0; k < 512; ++k) {
      vdk::guest::At<vdk::be_f32>(kSineTable + 4 * k) =
          static_cast<float>(std::sin(6.283185307179586 * k / 512.0));
    }
    Put32(kSineTablePointer, kSineTable);
    vdk::guest::At<vdk::be_f32>(0x82005388) = 1.0f;
    vdk::guest::At<vdk::be_f32>(0x82005390) = 0.0f;
  }

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int i = 0; i < 4; ++i)
        w = (w << 8) | byte();
      return w;
    };
    Reset(byte());
    for (int step = 0; step < 64 && at < size; ++step) {
      const uint8_t op = byte();
      switch (op % 8) {
        case 0:
        case 1: {
          const uint32_t id = Id(byte());
          const uint32_t bits = word();
          float value;
          std::memcpy(&value, &bits, sizeof value);
          vdk::guest::At<vdk::be_f32>(kFirstFloat) = value;
          fx::kCreateEffectBehaviour(id, kPosition, kSecond, kMaterial, 0,
                                     (op & 0x10) != 0 ? kFirstFloat : 0, 0, 0, value, value);
          break;
        }
        case 2:
          fx::kTriggerEffectBehaviourById(Handle(byte()));
          break;
        case 3: {
          const uint32_t handle = Handle(byte());
          fx::kRecreateEffectBehaviour(handle, 10000 + Id(byte()), kPosition, kSecond, kMaterial,
                                       static_cast<float>(static_cast<int8_t>(byte())));
          FuzzCheck(U32(0x8288D5B8) == 0, "the reuse flag is down after a re-start");
          break;
        }
        case 4:
          if ((op & 0x10) != 0) {
            fx::kClearEffectBehaviourTable();
          } else {
            fx::kClearEffectBehaviours();
          }
          for (uint32_t i = 0; i < 2048; ++i)
            FuzzCheck(U32(kTable + 4 * i) == 0, "table cleared");
          for (uint32_t w = 0x8288D5D0; w <= 0x8288D664; w += 4) {
            const bool singleton = w <= 0x8288D5D4 || (w >= 0x8288D5E0 && w <= 0x8288D610) ||
                                   w == 0x8288D654 || w == 0x8288D658 || w >= 0x8288D660;
            if (singleton) FuzzCheck(U32(w) == 0, "singleton words cleared");
          }
          break;
        case 5: {  // an object freed behind the table's back: its handle no longer resolves
          const std::vector<uint32_t> live = LiveHandles();
          if (!live.empty()) Free(live[byte() % live.size()]);
          break;
        }
        case 6: {
          const uint32_t index = byte() % 8;
          switch (byte() % 5) {
            case 0:
              fx::kResizeSegmentList(index, byte() % 2 == 0 ? byte() : word());
              break;
            case 1:
              fx::kAddSegment(index, kPosition, kSecond);
              break;
            case 2:
              fx::kSetSegmentListIntensity(index, static_cast<float>(static_cast<int8_t>(byte())));
              break;
            case 3:
              fx::kReleasePointPairSlot(index);
              break;
            default:
              fx::kResetSegmentLists();
              break;
          }
          break;
        }
        default:
          fx::kGetLastEffectBehaviour();
          break;
      }
      CheckSegments();
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
    }
    fx::kResetSegmentLists();
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "the reset gives every segment block back");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // Ids: mostly 0 to 35, sometimes 999, 1000 or any value.
  static uint32_t Id(uint8_t b) {
    if (b < 216) return b % 36;
    if (b < 236) return 999;
    if (b < 246) return 1000;
    return 0xFFFFFF00u | b;
  }
  // A handle from the table (by slot), a live heap handle, or any small number.
  uint32_t Handle(uint8_t b) const {
    if (b < 128) return U32(kTable + 4 * (b % 16));
    if (b < 192) {
      const std::vector<uint32_t> live = LiveHandles();
      if (!live.empty()) return live[b % live.size()];
    }
    return b;
  }
  // Every list's count within its capacity, and storage present whenever the capacity is not 0.
  static void CheckSegments() {
    const uint32_t table = U32(0x8288B47C);
    if (table == 0) return;
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t list = table + 16 * i;
      FuzzCheck(U32(list + 4) <= U32(list), "a list's count within its capacity");
      FuzzCheck(U32(list) == 0 || U32(list + 12) != 0, "a list with room has storage");
    }
  }
  static void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    heap::ResetEffectHeap();
    for (uint32_t i = 0; i < 2048; ++i)
      Put32(kTable + 4 * i, 0);
    for (uint32_t w = 0x8288D5B4; w <= 0x8288D664; w += 4)
      Put32(w, 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<BehaviourRequestsWorld>(data, size);
}
