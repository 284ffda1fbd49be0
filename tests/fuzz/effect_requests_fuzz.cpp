// Effect requests as scripts, event tracks and the game's code may make them, and frames: effect
// ids below and above 10000 through the dispatcher, instances of any kind (0 to 60) with hostile
// counts and floats (NaN, infinities, huge values), behaviour ids, triggers and re-starts by any
// handle, the behaviour table's clear and the effects reset, and the per-frame pass with a
// stepping clock. Everything of the effect subsystems is real; the effect heap moves every live
// block on every allocation and free and poisons what it left, the process heap is in checking
// mode. The behaviour classes are the real ones on the image's method tables; the renderer, the
// camera and transforms, the UI text, the engine's queries and the reset's other services answer
// 0. After every frame the effect heap's invariant holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/classes/classes_api.h"
#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/reset/reset_api.h"
#include "../game/effects_behaviours_method_tables.h"
#include "../game/effects_scenes_addresses.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace bh = tavo::effects::behaviours;
namespace classes = tavo::effects::classes;
namespace fx = tavo::effects::particles;

constexpr uint32_t kView = 0x82561000;
constexpr uint32_t kVectors = 0x82560000;  // position, direction and four scratch vectors
constexpr uint32_t kMaterial = 0x82562000;
constexpr uint32_t kTimeCounter = 0x82C0628C;
constexpr uint32_t kFrameCounter = 0x82C06284;
constexpr uint32_t kSineTablePointer = 0x82837E90;
constexpr uint32_t kSineTable = 0x82563000;  // 512 entries the classes read through the pointer
// The behaviour table's neighbours are the combo window's globals: its suspended flag below, its
// digit offsets above. Only the combo code writes them, so a step may change them only while a
// combo window lives (before or after the step); a change in any other step is a write past the
// table.
constexpr uint32_t kBelowTable = bh::kEffectBehaviourTableAddress - 4;
constexpr uint32_t kAboveTable =
    bh::kEffectBehaviourTableAddress + 4 * bh::kEffectBehaviourTableSize;
constexpr uint32_t kComboWindowTable = 0x8200FE2C;

// The routines given stand-ins, shared with the joined effect scenes' tests.
using effects_scenes_test::kClassOutsideRoutines;
using effects_scenes_test::kOutsideRoutines;

vdk::be_u32& Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The input, as a cursor that gives zeros once used up.
struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Next() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k)
      w = (w << 8) | Byte();
    return w;
  }
  // A float: a small one most of the time, else any bit pattern (NaN and infinities included).
  float Real() {
    const uint8_t how = Byte();
    if ((how & 3) != 0) return static_cast<float>(static_cast<int8_t>(Byte())) * 0.25f;
    const uint32_t w = Next();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
};
Input input;

void Outside(vdk::PPCContext& c, uint8_t*) {
  c.r3.u64 = 0;
  c.f1.f64 = 0.0;
}

uint32_t PickHandle() {
  const uint8_t how = input.Byte();
  if ((how & 3) == 0) return input.Next();
  if ((how & 3) == 1) return *bh::kLastEffectBehaviour;
  return bh::kEffectBehaviourTable[(how | (input.Byte() << 8)) % 2048];
}

uint32_t PickBehaviourId() {
  const uint8_t how = input.Byte();
  if ((how & 7) == 0) return input.Next();
  if ((how & 7) == 1) return 999;
  return input.Byte() % 37;
}

int32_t PickEffectId() {
  const uint8_t how = input.Byte();
  switch (how & 3) {
    case 0:
      return static_cast<int32_t>(10000 + PickBehaviourId());
    case 1:
      return static_cast<int32_t>(input.Next());
    default:
      return static_cast<int32_t>((input.Byte() | (input.Byte() << 8)) % 3000);
  }
}

uint32_t PickCount() {
  const uint32_t counts[] = {0, 1, 8, 64, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
  const uint8_t how = input.Byte();
  return (how & 8) != 0 ? counts[how & 7] : input.Byte();
}

class EffectRequestsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  EffectRequestsWorld() {
    uint8_t* base = guest_.base();
    for (const uint32_t a : kOutsideRoutines)
      vdk::runtime::WriteFunctionTable(base, a, &Outside);
    for (const uint32_t a : kClassOutsideRoutines)
      vdk::runtime::WriteFunctionTable(base, a, &Outside);
    tavo::test::PlantClassMethodTables(
        [](uint32_t address, uint32_t word) { Word(address) = word; });
    for (uint32_t k = 0; k < 512; ++k)
      PlantFloat(kSineTable + 4 * k, static_cast<float>(std::sin(6.283185307179586 * k / 512.0)));
    Word(kSineTablePointer) = kSineTable;
    // The image's constants the kinds and the pass read most.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005DC0, 300.0f);
    PlantFloat(0x82009F18, 1.0f / 32768.0f);
    PlantFloat(0x82005DA0, 1.0f / 60.0f);
    PlantFloat(0x8200F120, 0.1f);
    PlantFloat(0x8200F514, 0.1f);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    input = {data, size, 0};
    classes::ScopedEffectHeapMoving moving;
    fx::kResetEffects();
    for (uint32_t k = 0; k < 24; ++k)
      PlantFloat(kVectors + 4 * k, 1.0f);
    for (uint32_t step = 0; step < 96 && input.at < input.size; ++step) {
      const Neighbours before = ReadNeighbours();
      const bool combo_before = ComboWindowLives();
      switch (input.Byte() % 12) {
        case 0:
          fx::kSpawnEffect(PickEffectId(), kVectors, kVectors + 16, static_cast<int32_t>(kMaterial),
                           input.Real());
          break;
        case 1:
          classes::kCreateEffectInstance(input.Byte() % 61, kVectors, kVectors + 16, kVectors + 32,
                                         kVectors + 48, kVectors + 64, kVectors + 80, kMaterial,
                                         input.Next(), input.Real(), input.Real(), input.Real(),
                                         input.Real(), input.Next(), PickCount());
          break;
        case 2:
          bh::kCreateEffectBehaviour(PickBehaviourId(), kVectors, kVectors + 16, kMaterial, 0,
                                     (input.Byte() & 1) != 0 ? kVectors + 32 : 0, 0, 0,
                                     input.Real(), input.Real());
          break;
        case 3:
          bh::kTriggerEffectBehaviourById(PickHandle());
          break;
        case 4:
          bh::kRecreateEffectBehaviour(PickHandle(), 10000 + PickBehaviourId(), kVectors,
                                       kVectors + 16, kMaterial, input.Real());
          break;
        case 5:
          bh::kClearEffectBehaviourTable();
          break;
        case 6:
          fx::kResetEffects();
          break;
        case 7: {
          const uint32_t at = kVectors + 4 * (input.Byte() % 24);
          const float value = input.Real();
          PlantFloat(at, value);
          break;
        }
        case 8:
          classes::kEndEffectInstancesOfKind(input.Byte() % 61);
          break;
        default:
          Frame();
          break;
      }
      CheckNeighbours(before, combo_before);
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    Frame();
    fx::kResetEffects();
    FuzzCheck(*classes::kEffectBlockCount == 0, "the reset leaves no heap object");
    checks_.AfterRun(heap);
  }

 private:
  static void PlantFloat(uint32_t address, float value) {
    vdk::guest::At<vdk::be_f32>(address) = value;
  }
  void Frame() {
    Word(kTimeCounter) = Word(kTimeCounter) + 1 + (input.Byte() & 3);
    Word(kFrameCounter) = Word(kFrameCounter) + 1;
    bh::kRunEffectsFrame(kView);
    FuzzCheck(classes::CheckEffectHeap().empty(), "the effect heap's invariant holds");
    FuzzCheck(*classes::kEffectInstanceCount <= classes::kEffectInstanceCapacity,
              "the instance count stays in the table");
  }
  struct Neighbours {
    uint32_t below, above;
  };
  static Neighbours ReadNeighbours() { return {Word(kBelowTable), Word(kAboveTable)}; }
  // Whether a live block of the effect heap is a combo window.
  static bool ComboWindowLives() {
    const uint32_t count =
        std::min<uint32_t>(*classes::kEffectBlockCount, classes::kEffectBlockCapacity);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t data = classes::kEffectBlockEntries[i].block + classes::kEffectBlockHeaderSize;
      if (Word(data) == kComboWindowTable) return true;
    }
    return false;
  }
  static void CheckNeighbours(const Neighbours& before, bool combo_before) {
    const Neighbours after = ReadNeighbours();
    if (combo_before || ComboWindowLives()) {
      FuzzCheck(after.below <= 1, "the combo's suspended flag is 0 or 1");
      return;
    }
    FuzzCheck(after.below == before.below, "nothing written below the table");
    FuzzCheck(after.above == before.above, "nothing written above the table");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectRequestsWorld>(data, size);
}
