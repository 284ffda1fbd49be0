// Behaviour requests as scripts, event tracks and effect ids may make them: any behaviour id,
// float (NaN, infinities, huge values), handle and table slot, re-starts in place, triggers, both
// table resets, objects freed behind the table's back and the segment lists' entries with any
// index and capacity. The effect heap is the real one, in its moving mode for half the inputs
// (every object moves on every allocation and free, the old places poisoned), its invariant
// checked after every request; every class routine the factory reaches is
// a stand-in that checks its object is a live object of the heap (a stale address fails), and the
// segment storage comes from the checking heap through the engine allocator.
#include <algorithm>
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
#include "fuzz_checked_world.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::behaviours;

constexpr uint32_t kTable = 0x8288B4D8;
// The arguments and the stand-in table lie outside the effect heap (whose free space the moving
// mode poisons).
constexpr uint32_t kPosition = 0x82420000;
constexpr uint32_t kSecond = 0x82420010;
constexpr uint32_t kFirstFloat = 0x82420020;
constexpr uint32_t kMaterial = 0x82420030;
constexpr uint32_t kStandInTable = 0x82420100;  // the vtable the constructor stand-ins store
constexpr uint32_t kRelease = 0x82410200;       // stand-ins of virtual slots 1 and 2 (code range)
constexpr uint32_t kTrigger = 0x82410208;
constexpr uint32_t kDestroyAll = 0x821970F0;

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
bool IsLiveObject(uint32_t address) {
  const uint32_t count = std::min<uint32_t>(*heap::kEffectBlockCount, heap::kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    if (heap::kEffectBlockEntries[i].block + heap::kEffectBlockHeaderSize == address) return true;
  }
  return false;
}

// ---- Stand-ins of the classes and the registry

void StartStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(IsLiveObject(ctx.r3.u32), "a start function gets a live object");
}
void ConstructStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(IsLiveObject(ctx.r3.u32), "a constructor gets a live object");
  Put32(ctx.r3.u32, kStandInTable);
}
void ReleaseStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(IsLiveObject(ctx.r3.u32), "Release gets a live object");
}
uint32_t g_trigger_result = 0;
void TriggerStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(IsLiveObject(ctx.r3.u32), "Trigger gets a live object");
  if ((g_trigger_result & 2) != 0) Alloc(48);  // a trigger that allocates moves every object
  ctx.r3.u64 = g_trigger_result & 1;
}
void DestroyAllStandIn(vdk::PPCContext&, uint8_t*) {
  for (uint32_t i = 0; i < 2048; ++i) {
    const uint32_t h = U32(kTable + 4 * i);
    if (h == 0) continue;
    const uint32_t object = Resolve(h);
    if (object == 0) continue;
    vdk::guest::Method<1, void(uint32_t)>{}(object);
    Free(h);
    Put32(kTable + 4 * i, 0);
  }
}

void RawBind(uint8_t* base, uint32_t address, vdk::GuestFunction fn) {
  vdk::runtime::WriteFunctionTable(base, address, fn);
}

// Every class routine the factory and the teardown call: start functions, constructors, element
// routines.
constexpr uint32_t kStarts[] = {
    0x82197200, 0x821977B0, 0x82197C68, 0x82198450, 0x82197690, 0x821985E8, 0x821993D0,
    0x82198D30, 0x821998B8, 0x8219A408, 0x8219AFE0, 0x8219B1B0, 0x8219B330, 0x8219B678,
    0x82197E10, 0x8219BA80, 0x8219C0E8, 0x8219C6A8, 0x8219CEC0, 0x8219D658, 0x8219E1C0,
    0x8219E8B8, 0x821A0628, 0x821A10C0, 0x821A1320, 0x821A1A08, 0x821A1E68, 0x821A21F0};
constexpr uint32_t kConstructors[] = {0x82198550, 0x82198C98, 0x8219B930, 0x8219C088,
                                      0x8219C640, 0x8219CD58, 0x8219D610, 0x821A36E8,
                                      0x821A0598, 0x821A1250, 0x821A19C8, 0x821A1DD0};
constexpr uint32_t kElementRoutines[] = {0x82199850, 0x821998A0, 0x8219A370,
                                         0x8219A3C0, 0x82197E00, 0x82197E08};
// The image's class tables the factory stores inline or the real constructors store.
constexpr uint32_t kClassTables[] = {0x8200F9A4, 0x8200F9B8, 0x8200F9E0,   0x8200FA08, 0x8200FA1C,
                                     0x8200F9F4, 0x8200FA74, 0x8200FAAC,   0x8200FAC0, 0x8200FAD4,
                                     0x8200FAE8, 0x8200FBBC, 0x8200FC18,   0x8200FC80, 0x8200FC94,
                                     0x8200FDA0, 0x8200FD1C, kStandInTable};

void NoOp(vdk::PPCContext&, uint8_t*) {}

class BehaviourRequestsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  BehaviourRequestsWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::BindEngineAllocator(base);
    tavo::fuzz::Bind<&Alloc>(base, tavo::effects::classes::kAllocEffectObject.kAddress);
    tavo::fuzz::Bind<&Resolve>(base, tavo::effects::classes::kResolveEffectHandle.kAddress);
    tavo::fuzz::Bind<&Free>(base, tavo::effects::classes::kFreeEffectObject.kAddress);
    for (uint32_t a : kStarts)
      RawBind(base, a, &StartStandIn);
    for (uint32_t a : kConstructors)
      RawBind(base, a, &ConstructStandIn);
    for (uint32_t a : kElementRoutines)
      RawBind(base, a, &NoOp);
    RawBind(base, kRelease, &ReleaseStandIn);
    RawBind(base, kTrigger, &TriggerStandIn);
    RawBind(base, kDestroyAll, &DestroyAllStandIn);
    for (uint32_t t : kClassTables) {
      Put32(t + 4, kRelease);
      Put32(t + 8, kTrigger);
    }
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
          g_trigger_result = byte();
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
