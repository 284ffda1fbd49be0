// The ring classes and the quad shell as effect ids make them: ids 13, 22, 23 and 25 spawned
// through the real factory with any position, direction or parameter vector and any float (NaN,
// infinities, huge and negative values: the shell's slot numbers), re-set-ups in place, forged
// fields of live objects (phase, ring index, axis selector, quad count, slot number, exponent;
// only those the object's block holds, the classes differ in size), and frames of the real
// registry (update, draw, reap) on the real effect heap, in its moving mode for half the inputs. The draw routines are stand-ins that check every point they are given lies in
// committed guest memory outside the heap's free space; the heap's invariant and the checking
// heap are checked after every step.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/rings/rings_api.h"
#include "effects/behaviours/shells/shells_api.h"
#include "effects/classes/heap/heap_api.h"
#include "engine/game/game_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/passes/passes_api.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;
using support::U32;
using support::Put32;
using support::PutFloat;

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::behaviours;
namespace heap = tavo::effects::classes;
namespace passes = tavo::render::passes;

// Fixed arguments outside the effect heap.
constexpr uint32_t kPosition = 0x82571000;
constexpr uint32_t kVector = 0x82571010;
constexpr uint32_t kMaterial = 0x82571020;
constexpr uint32_t kView = 0x82571100;
constexpr uint32_t kSineTable = 0x82572000;
constexpr uint32_t kTable = support::kBehaviourTable;
constexpr uint32_t kFrameCounter = 0x82C06284;


uint8_t Paused() {
  return 0;
}
uint8_t Held() {
  return 0;
}
void Nothing() {}
float g_alpha = 1.0f;
float GetAlpha() {
  return g_alpha;
}
void SetAlpha(double alpha) {
  g_alpha = static_cast<float>(alpha);
}

// A point handed to a draw routine: readable (the read faults otherwise), and not in the heap's
// poisoned free space (a stale address of an object that moved).
void CheckPoint(uint32_t address) {
  FuzzCheck(address != 0, "a drawn point");
  const uint32_t word = U32(address);
  FuzzCheck(word != heap::kEffectHeapPoison, "a drawn point is not the heap's poison");
}
void Billboard(vdk::PPCContext& c, uint8_t*) {
  CheckPoint(c.r3.u32);
  c.r3.u64 = 0;
}
void RotatedQuad(vdk::PPCContext& c, uint8_t*) {
  CheckPoint(c.r3.u32);
  CheckPoint(c.r8.u32);
  CheckPoint(c.r9.u32);
}
void OrientedQuad(vdk::PPCContext& c, uint8_t*) {
  CheckPoint(c.r3.u32);
  CheckPoint(c.r9.u32);
  CheckPoint(c.r10.u32);
  c.r3.u64 = 0;
}
void FadedStrip(vdk::PPCContext& c, uint8_t*) {
  for (const uint32_t corner : {c.r4.u32, c.r5.u32, c.r6.u32, c.r7.u32})
    CheckPoint(corner);
}

class BehaviourRingsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  BehaviourRingsWorld() {
    uint8_t* base = guest_.base();
    Bind<&Paused>(base, tavo::engine::game::kIsGamePaused.kAddress);
    Bind<&Held>(base, tavo::engine::game::kIsEngineHeld.kAddress);
    Bind<&Nothing>(base, passes::kFlushImmediateBatch.kAddress);
    Bind<&GetAlpha>(base, passes::kGetRenderAlpha.kAddress);
    Bind<&SetAlpha>(base, passes::kSetRenderAlpha.kAddress);
    vdk::runtime::WriteFunctionTable(base, passes::kAddMaterialBillboard.kAddress, &Billboard);
    vdk::runtime::WriteFunctionTable(base, passes::kDrawRotatedOrientedQuad.kAddress, &RotatedQuad);
    vdk::runtime::WriteFunctionTable(base, passes::kDrawMaterialOrientedQuad.kAddress,
                                     &OrientedQuad);
    vdk::runtime::WriteFunctionTable(base, passes::kAddFadedMaterialStrip.kAddress, &FadedStrip);
    support::PlantSineTable(kSineTable, [](uint32_t k) { return (k % 64) / 64.0f; });
  }

  void Run(const uint8_t* data, size_t size) {
    support::Input in{data, size};
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto number = [&]() -> float {
      const uint8_t b = byte();
      if (b < 200) return static_cast<float>(static_cast<int8_t>(b)) / 4.0f;
      const uint32_t bits = word();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    };
    Reset(byte());
    bool forged_slot = false;
    // The image constants the classes read: small values, sometimes anything.
    for (uint32_t a = 0x82005388; a < 0x82005DC0; a += 4)
      PutFloat(a, number());
    PutFloat(0x82005388, 1.0f);
    PutFloat(0x82005390, 0.0f);
    for (uint32_t a = 0x8200F630; a < 0x8200F698; a += 4)
      Put32(a, word());
    for (uint32_t a = 0x8200FA88; a < 0x8200FB90; a += 4)
      PutFloat(a, number());
    PutFloat(0x8288B414, number());
    PlantTables();
    for (int step = 0; step < 48 && in.More(); ++step) {
      const uint8_t op = byte();
      for (uint32_t i = 0; i < 3; ++i) {
        PutFloat(kPosition + 4 * i, number());
        PutFloat(kVector + 4 * i, number());
      }
      switch (op % 6) {
        case 0:
        case 1: {
          static constexpr uint32_t kIds[] = {13, 22, 23, 25};
          // The id, then the float (read in this order whatever the compiler's order of
          // arguments).
          const uint32_t id = kIds[byte() % 4];
          const float value = number();
          fx::kCreateEffectBehaviour(id, kPosition, kVector, kMaterial, 0, 0, 0, 0, value, 0.0f);
          break;
        }
        case 2: {  // forge a field of a live object
          const uint32_t object = LiveObject(byte());
          if (object != 0) {
            static constexpr uint32_t kFields[] = {540, 112, 108, 1332, 1348, 1304, 36, 1164};
            const uint32_t field = kFields[byte() % 8];
            const uint32_t value = byte() % 2 == 0 ? byte() : word();
            // The fields are those of all four classes: one past the end of a smaller object's
            // block would be a write of the target's into the next block, not object data.
            if (field + 4 <= heap::EffectObjectDataSize(heap::EffectHandleOfObject(object))) {
              forged_slot = forged_slot || field == 1348;
              Put32(object + field, value);
            }
          }
          break;
        }
        case 3: {  // a set-up again in place
          const uint32_t object = LiveObject(byte());
          if (object != 0) {
            const uint32_t vtable = U32(object);
            const float value = number();
            if (vtable == 0x8200FAFC) fx::kInitRingColumn(object, kPosition, kVector, kMaterial, 0);
            if (vtable == 0x8200FB38) {
              fx::kInitRippleRings(object, kPosition, kVector, kMaterial, value);
            }
            if (vtable == 0x8200FA74) {
              fx::kInitBillboardRing(object, kPosition, kVector, kMaterial, 0);
            }
          }
          break;
        }
        default:
          Put32(kFrameCounter, U32(kFrameCounter) + 1);
          fx::kUpdateEffectBehaviours();
          fx::kDrawEffectBehaviours(kView);
          fx::kReapFinishedEffectBehaviours();
          break;
      }
      const std::string problem = heap::CheckEffectHeap();
      if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
      FuzzCheck(problem.empty(), "the effect heap's invariant holds");
      checks_.AfterStep(*vdk::heap::ProcessHeap());
    }
    fx::kDestroyAllEffectBehaviours();
    for (uint32_t k = 0; k < 10 && !forged_slot; ++k)
      FuzzCheck(U32(0x8288D5EC + 4 * k) == 0, "every shell slot freed with its shell");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // The four classes' method tables as the image holds them (the constants around them planted
  // first).
  static void PlantTables() {
    support::PlantClassMethodTables({0x8200FA74, 0x8200FAFC, 0x8200FB38, 0x8200FB64});
  }
  static uint32_t LiveObject(uint8_t b) {
    for (uint32_t n = 0; n < 2048; ++n) {
      const uint32_t h = U32(kTable + 4 * ((b + n) % 2048));
      if (h != 0) return heap::kResolveEffectHandle(h);
    }
    return 0;
  }
  static void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    heap::kResetEffectHeap();
    support::ClearBehaviourTable();
    support::ClearSingletonWords();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<BehaviourRingsWorld>(data, size);
}
