// The small sprite behaviours (spark burst, sheet puffs, spinning glow, beam, shard cluster) as
// spawns may make them: any id of theirs, any float (NaN, infinities, huge and negative counts),
// any vectors and image constants, clocks and frame deltas, fields of live objects overwritten
// (spark counts and handles), starts in the factory's reuse mode on objects of any class, frames
// of the registry and destruction of all. The effect heap is the real one, in its moving mode for
// half the inputs (every object moves on every allocation and free, the old places poisoned), its
// invariant checked after every step; the renderer answers without effect and checks that every
// point it gets lies in guest memory outside the heap's free space.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/classes/heap/heap_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/passes/passes_api.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;

using tavo::fuzz::FuzzCheck;
namespace bh = tavo::effects::behaviours;
namespace heap = tavo::effects::classes;
namespace passes = tavo::render::passes;

// Spawn arguments and the view, outside the effect heap.
constexpr uint32_t kPosition = 0x82430000;
constexpr uint32_t kSecond = 0x82430010;
constexpr uint32_t kFirstFloat = 0x82430020;
constexpr uint32_t kMaterial = 0x82430030;
constexpr uint32_t kView = 0x82430040;
// The factory's reuse mode: its flag and the handle of the object it starts again.
constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kReuseHandle = 0x8288D5BC;

constexpr uint32_t kIds[] = {2, 4, 5, 9, 10, 21};
// Image constants the classes read; the input gives their values.
constexpr uint32_t kConstants[] = {
    0x82005388, 0x8200538C, 0x82005390, 0x8200539C, 0x820056A0, 0x820056A8, 0x82005D9C, 0x82005DA4,
    0x82005DB8, 0x82005DCC, 0x82005DD0, 0x820091A0, 0x820091D0, 0x820091D4, 0x820092B0, 0x820092EC,
    0x82009398, 0x820093AC, 0x820093C0, 0x82009990, 0x820099DC, 0x82009A80, 0x82009B40, 0x82009BD0,
    0x82009F18, 0x8200F41C, 0x8200F424, 0x8200F500, 0x82837E98};

vdk::be_u32& Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// A point the renderer reads: in guest memory, and not in the heap's poisoned free space.
void CheckPoint(uint32_t address) {
  FuzzCheck(vdk::guest::HoldsBytes(address, 12), "a drawn point lies in guest memory");
  if (heap::OverlapsEffectHeap(address, 12)) {
    FuzzCheck(Word(address) != heap::kEffectHeapPoison, "a drawn point is no stale address");
  }
}

void Nothing(vdk::PPCContext&, uint8_t*) {}
void GetAlpha(vdk::PPCContext& ctx, uint8_t*) {
  ctx.f1.f64 = 1.0;
}
void PointInR3(vdk::PPCContext& ctx, uint8_t*) {
  CheckPoint(ctx.r3.u32);
}
void PointsInR3R4(vdk::PPCContext& ctx, uint8_t*) {
  CheckPoint(ctx.r3.u32);
  CheckPoint(ctx.r4.u32);
}
void Zero(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0;
}

class SparksWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SparksWorld() {
    uint8_t* base = guest_.base();
    auto bind = [base](uint32_t address, vdk::GuestFunction fn) {
      vdk::runtime::WriteFunctionTable(base, address, fn);
    };
    bind(tavo::engine::game::kIsGamePaused.kAddress, &Zero);
    bind(tavo::engine::game::kIsEngineHeld.kAddress, &Zero);
    bind(passes::kGetRenderAlpha.kAddress, &GetAlpha);
    bind(passes::kSetRenderAlpha.kAddress, &Nothing);
    bind(passes::kFlushImmediateBatch.kAddress, &Nothing);
    bind(passes::kSuspendDepthTest.kAddress, &Nothing);
    bind(passes::kRestoreDepthTest.kAddress, &Nothing);
    bind(passes::kDrawTimedMaterialBillboard.kAddress, &PointInR3);
    bind(passes::kAddRotatedMaterialBillboard.kAddress, &PointInR3);
    bind(passes::kDrawMaterialBeam.kAddress, &PointsInR3R4);
    support::PlantClassMethodTables(
        {0x8200F9B8, 0x8200F9E0, 0x8200F9F4, 0x8200FA08, 0x8200FA1C, 0x8200FC94});
  }

  void Run(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
    const heap::ScopedEffectHeapMoving moving{(Byte() & 1) != 0};
    heap::kResetEffectHeap();
    for (uint32_t i = 0; i < bh::kEffectBehaviourTableSize; ++i)
      bh::kEffectBehaviourTable[i] = 0;
    *bh::kEffectBehaviourCount = 0;
    for (const uint32_t c : kConstants)
      Word(c) = Next();
    vdk::crt::Srand(Next());
    for (int step = 0; step < 24 && at_ < size_; ++step) {
      switch (Byte() % 9) {
        case 0:
        case 1:
        case 2:
          Spawn();
          break;
        case 3:
          Word(0x8288B40C) = Next();
          Word(0x8288B414) = Next();
          break;
        case 4:
          Overwrite();
          break;
        case 5:
          bh::kDestroyAllEffectBehaviours();
          break;
        case 8:
          Reuse();
          break;
        default:
          Frame();
          break;
      }
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap stays sound");
    }
    Frame();
    bh::kDestroyAllEffectBehaviours();
    FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap stays sound");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void Spawn() {
    const uint32_t id = kIds[Byte() % 6];
    for (uint32_t o = 0; o < 12; o += 4)
      Word(kPosition + o) = Next();
    for (uint32_t o = 0; o < 12; o += 4)
      Word(kSecond + o) = Next();
    Word(kFirstFloat) = Next();
    uint32_t scale_bits = Next();
    float scale;
    std::memcpy(&scale, &scale_bits, 4);
    const uint32_t first = (Byte() & 1) != 0 ? kFirstFloat : 0;
    bh::kCreateEffectBehaviour(id, kPosition, kSecond, kMaterial, 0, first, 0, 0, scale, 0.0f);
  }
  // A spawn in the factory's reuse mode on a live behaviour of any class (or on a stale handle).
  void Reuse() {
    const uint32_t handle = bh::kEffectBehaviourTable[Byte() % 8];
    Word(kReuseFlag) = 1;
    Word(kReuseHandle) = handle;
    Spawn();
    Word(kReuseFlag) = 0;
  }
  // Overwrites a word of the object after the base record of a live behaviour.
  void Overwrite() {
    const uint32_t handle = bh::kEffectBehaviourTable[Byte() % 8];
    const uint32_t object = heap::kResolveEffectHandle(handle);
    if (object == 0) return;
    const uint32_t size = heap::EffectObjectDataSize(handle);
    if (size <= 0x20) return;
    const uint32_t offset = 0x20 + 4 * (Byte() % ((size - 0x20) / 4));
    Word(object + offset) = (Byte() & 1) != 0 ? Next() : Byte();
  }
  void Frame() {
    Word(bh::kEngineFrameCounter.address()) = Word(bh::kEngineFrameCounter.address()) + 1;
    bh::kUpdateEffectBehaviours();
    bh::kDrawEffectBehaviours(kView);
    bh::kReapFinishedEffectBehaviours();
  }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Next() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = (v << 8) | Byte();
    return v;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SparksWorld>(data, size);
}
