// The flutter fountain, the homing swarm and the ballistic cloud (effect kinds 7, 8 and 9) under
// any sequence of set-ups (any count, the wrapping ones included, any position and direction,
// vector addresses that hold nothing), updates, draws, overwritten count and handle words, other
// objects allocated and freed between the calls, any frame step and any values of the image
// constants they read, with the heap's moving mode on for the inputs whose first byte is odd.
// After every call the heap's invariant holds, the renderer is never handed more elements than
// the array holds, and nothing outside the heap's region and the instance records is written.
#include <cstdint>
#include <iterator>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/ballistic_cloud/ballistic_cloud_api.h"
#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effect_kind_fuzz_support.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
using namespace tavo::fuzz::effect_kinds;
namespace classes = tavo::effects::classes;

constexpr uint32_t kInstances = 0x82C08FC0;  // three records of 208 bytes
constexpr uint32_t kSlots = 3;
constexpr uint32_t kRecordSize = 208;
// The request vectors, outside the effect heap (the set-ups write the position back).
constexpr uint32_t kPosition = 0x82570000;   // four floats
constexpr uint32_t kDirection = 0x82570010;  // four floats
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kGuards[] = {kInstances - 4, kInstances + kSlots * kRecordSize,
                                classes::kEffectHeapStart - 4, classes::kEffectHeapEnd + 4};

// The image constants the three kinds read.
constexpr uint32_t kConstants[] = {
    0x82005388, 0x8200538C, 0x82005390, 0x8200539C, 0x820056A4, 0x820056A8, 0x82005D9C,
    0x82005DB8, 0x82005DBC, 0x82005DC0, 0x82005DCC, 0x820091A0, 0x820091D4, 0x820092EC,
    0x82009388, 0x82009390, 0x82009398, 0x820093C0, 0x820093C4, 0x8200940C, 0x82009450,
    0x82009990, 0x820099DC, 0x820099EC, 0x82009A20, 0x82009A80, 0x82009BE4, 0x82009C1C,
    0x82009C2C, 0x82009D68, 0x82009E50, 0x82009F18, 0x8200F400, 0x8200F424, 0x8200F42C,
    0x8200F480, 0x8200FE90, 0x8200FE98, 0x8200FE9C};

// The renderer's swarm routine: the elements it is handed lie in one heap object.
void DrawElements(uint32_t, uint32_t records, uint32_t count, uint32_t, uint32_t, float, float) {
  if (count == 0) return;
  const uint64_t end = static_cast<uint64_t>(records) + static_cast<uint64_t>(count) * 80;
  FuzzCheck(records >= classes::kEffectHeapStart && end <= classes::kEffectHeapEnd,
            "the renderer is handed elements inside the heap");
}

class EffectKindArraysWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  EffectKindArraysWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::Bind<&FindInstance>(base, classes::kFindEffectInstance.kAddress);
    tavo::fuzz::Bind<&DrawElements>(base, 0x821D4AA8);
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto real = [&] { return in.Real(); };
    const classes::ScopedEffectHeapMoving moving{(byte() & 1) != 0};
    // Mostly small, ordinary constants; some taken whole from the input.
    for (uint32_t address : kConstants) {
      const uint8_t pick = byte();
      PutFloat(address, pick < 224 ? static_cast<float>(pick % 16) / 4.0f : real());
    }
    if (byte() < 128) PutFloat(0x82009F18, 1.0f / 32768.0f);
    for (uint32_t k = 0; k < kSlots * kRecordSize; k += 4) Put32(kInstances + k, 0);
    PlantGuards(kGuards, std::size(kGuards));
    PutFloat(kFrameDelta, 1.0f / 30.0f);
    classes::kResetEffectHeap();
    kinds_.assign(kSlots, 0);
    others_.Clear();
    g_found_instance = 0;

    for (int op = 0; op < 64 && in.More(); ++op) {
      const uint8_t code = byte();
      const uint32_t slot = byte() % kSlots;
      const uint32_t record = kInstances + slot * kRecordSize;
      switch (code % 8) {
        case 0:
        case 1: {
          const uint8_t scale = byte();
          // Small and medium counts, or one too large for the heap (the wrapping ones included;
          // a larger array that fits would only make the run slow).
          const uint32_t count =
              scale < 200 ? scale % 24 : scale < 250 ? word() % 256 : word() | 0x10000;
          for (uint32_t k = 0; k < 4; ++k) PutFloat(kPosition + 4 * k, real());
          for (uint32_t k = 0; k < 4; ++k) PutFloat(kDirection + 4 * k, real());
          g_found_instance = byte() < 32 ? record : 0;
          const uint32_t kind = 7 + byte() % 3;
          // Now and then a vector address that holds nothing: 0, an unmapped page or a forged
          // word.
          const uint8_t vectors = byte();
          // A forged word never lies in the effect heap: the set-ups write through the position
          // they are given, and the instance table hands them the record's own copies whenever
          // the caller's vectors lie there (a forged one there would overwrite a block header).
          uint32_t bad = vectors % 3 == 0 ? 0u : vectors % 3 == 1 ? 0x00010000u : word();
          if (classes::OverlapsEffectHeap(bad, 16)) bad = 0x00010000u;
          const uint32_t position = vectors >= 240 && (vectors & 4) ? bad : kPosition;
          const uint32_t direction = vectors >= 240 && !(vectors & 4) ? bad : kDirection;
          for (uint32_t k = 0; k < kRecordSize; k += 4) Put32(record + k, 0);
          kinds_[slot] = kind;
          if (kind == 7) {
            classes::kSetupFlutterFountain(kind, record, position, direction, 0, 0, 0, 0, 0, 0,
                                           0.0f, 0.0f, 0.0f, 0.0f, 0, count);
          } else if (kind == 8) {
            classes::kSetupHomingSwarm(kind, record, position, direction, 0, 0, 0, 0, 0, 0,
                                       0.0f, 0.0f, 0.0f, 0.0f, 0, count);
          } else {
            classes::kCreateBallisticCloud(kind, record, position, direction, 0, 0, 0, 0, 0, 0,
                                           0.0f, 0.0f, 0.0f, 0.0f, 0, count);
          }
          break;
        }
        case 2:
        case 3:
          Update(slot, record);
          break;
        case 4:
          if (kinds_[slot] == 8) classes::kDrawHomingSwarm(record);
          break;
        case 5: {
          // The record's words as hostile data: a count, a handle (one of another record, a
          // freed one or any word).
          const uint8_t which = byte();
          if (which < 128) {
            Put32(record + 0x74, word());
          } else {
            const uint32_t other = kInstances + (byte() % kSlots) * kRecordSize;
            Put32(record + 0x70, which < 192 ? Get32(other + 0x70) : word());
          }
          break;
        }
        case 6:
          if (byte() < 160 || others_.Empty()) {
            others_.Alloc(in);
          } else {
            others_.FreeOne(in);
          }
          break;
        default:
          PutFloat(kFrameDelta, real());
          break;
      }
      CheckEffectHeapInvariant();
    }
    CheckGuards(kGuards, std::size(kGuards));
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void Update(uint32_t slot, uint32_t record) {
    switch (kinds_[slot]) {
      case 7:
        classes::kUpdateFlutterFountain(record);
        break;
      case 8:
        classes::kUpdateHomingSwarm(record);
        break;
      case 9:
        classes::kMoveBallisticCloud(record);
        classes::kFadeBallisticCloud(record);
        classes::kShrinkBallisticCloud(record);
        break;
      default:
        break;
    }
  }

  std::vector<uint32_t> kinds_;
  OtherObjects others_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectKindArraysWorld>(data, size);
}
