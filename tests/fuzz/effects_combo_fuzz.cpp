// The combo score window as spawns, frames and hostile state may drive it: commands of ids 28 and
// 29 with any action, duration, scalar and position (NaN, infinities, huge values), frames of
// either window, draws of the overlay, releases, re-layouts, and any word of the window's state
// overwritten (selector, level, label index, digits, wheels, slot counts, slide state). The
// factory, the registry and the effect heap are the real ones, the heap in its moving mode for half
// the inputs; the heap's invariant holds after every step, no word beside the window's globals
// changes, and a draw makes at most the sprites the display has.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/combo/combo_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;
using namespace support;

constexpr uint32_t kHandles = 0x8288D654;
// Arguments and the sine table outside the effect heap.
constexpr uint32_t kCommand = 0x82420010;
constexpr uint32_t kSineTable = 0x82421000;
constexpr uint32_t kTarget = 0x82422000;
// Words beside the window's globals that nothing here may write.
constexpr uint32_t kCanaries[] = {0x8288B484, 0x8288D540, 0x8288D544, 0x8288D548,
                                  0x8288D66C, 0x82837E98, 0x82837ED0};
constexpr uint32_t kCanary = 0x5A5A5A5A;
// The sprites of one display at most: the backdrop, two per digit slot, the label, the panel.
constexpr uint32_t kMostSprites = 1 + 2 * 10 + 1 + 1;

uint32_t g_sprites = 0;

float AsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- Stand-ins of the renderer

uint32_t CopyViewGroup(int16_t group, uint32_t destination) {
  if ((group & 1) != 0) return 0;
  Put32(destination, static_cast<uint16_t>(group) * 37u);
  Put32(destination + 4, 640);
  return 1;
}
void DrawSprite(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {
  ++g_sprites;
}
void SetAlpha(double) {}

class EffectsComboWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  EffectsComboWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::Bind<&CopyViewGroup>(base, tavo::render::core::kCopyRenderViewGroup.kAddress);
    tavo::fuzz::Bind<&DrawSprite>(base, tavo::render::passes::kDrawScreenSprite.kAddress);
    tavo::fuzz::Bind<&SetAlpha>(base, tavo::render::passes::kSetRenderAlpha.kAddress);
    // The window's method table: Release and Update at their addresses, the other slots empty.
    Put32(fx::kComboScoreVtable + 4, fx::kReleaseComboScore.kAddress);
    Put32(fx::kComboScoreVtable + 12, fx::kUpdateComboScore.kAddress);
    const struct {
      uint32_t address;
      float value;
    } constants[] = {
        {0x82005388, 1.0f},  {0x82005390, 0.0f},  {0x8200538C, 2.0f},  {0x82005DBC, -1.0f},
        {0x82009398, 3.0f},  {0x82009390, 4.0f},  {0x82005DCC, 5.0f},  {0x820056A8, 0.5f},
        {0x82009D88, 10.0f}, {0x820056A4, 0.1f},  {0x820091D4, 10.0f}, {0x8200FA98, 512.0f},
        {0x8200F99C, 4.0f},  {0x82005DB8, 1.0f},  {0x8200F6F4, 0.1f},  {0x8200FE28, 256.0f},
        {0x8200F8E8, 0.5f},  {0x8200F8F4, 0.25f}, {0x8200FBD8, 0.5f},  {0x8200F980, 1.0f},
        {0x8200F984, 0.5f},  {0x8200F988, 0.25f}, {0x8200F98C, 0.125f}};
    for (const auto& c : constants)
      PutFloat(c.address, c.value);
    vdk::guest::At<vdk::be_f64>(0x82009278) = 0.5;
    vdk::guest::At<vdk::be_f64>(0x8200FBE0) = 0.5;
    support::PlantSineTable(kSineTable,
                            [](uint32_t k) { return static_cast<float>(k % 64) / 64.0f - 0.5f; });
  }

  void Run(const uint8_t* data, size_t size) {
    support::Input in{data, size};
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto value = [&]() -> float {
      const uint8_t kind = byte();
      if (kind < 64) return static_cast<float>(static_cast<int8_t>(byte()));
      if (kind < 128) return static_cast<float>(static_cast<int32_t>(word() % 200001) - 100000);
      return AsFloat(word());
    };
    Reset(byte());
    for (int step = 0; step < 96 && in.More(); ++step) {
      const uint8_t op = byte();
      const uint32_t s = (op >> 4) & 1;
      switch (op % 8) {
        case 0:
        case 1:
        case 2: {
          static constexpr float kActions[] = {1.0f, 0.0f, 2.0f, 3.0f, 4.0f, 5.0f, 9.0f};
          const uint8_t a = byte();
          PutFloat(kCommand, a < 7 * 32 ? kActions[a % 7] : value());
          const uint8_t d = byte();
          PutFloat(kCommand + 4, d < 128 ? static_cast<float>(d % 4) - 1.0f : value());
          PutFloat(kPosition, value());
          PutFloat(kPosition + 4, value());
          PutFloat(kPosition + 8, (op & 0x20) != 0 ? value() : 0.0f);
          // Bits 6 and 7: no position vector, no command record.
          fx::kCreateEffectBehaviour(28 + s, (op & 0x40) != 0 ? 0 : kPosition,
                                     (op & 0x80) != 0 ? 0 : kCommand, word(), 0, 0, 0, 0, value(),
                                     0.0f);
          break;
        }
        case 3:
          PutFloat(0x8288B414, (op & 0x20) != 0 ? value() : 1.0f / 30.0f);
          if (Window(s) != 0) fx::kUpdateComboScore(Window(s));
          break;
        case 4: {
          g_sprites = 0;
          fx::kDrawComboOverlay(kTarget);
          FuzzCheck(g_sprites <= kMostSprites, "a display draws at most its sprites");
          break;
        }
        case 5:
          Plant(byte(), word(), s);
          break;
        case 6:
          if ((op & 0x20) != 0) {
            fx::kDestroyAllEffectBehaviours();
            // A window whose selector word was overwritten clears the other word; neither names a
            // live window afterwards.
            FuzzCheck(Window(0) == 0 && Window(1) == 0, "no window outlives the destruction");
          } else if (Window(s) != 0) {
            fx::kReleaseComboScore(Window(s));
          }
          break;
        default:
          fx::kComputeComboLayout(0, value());
          break;
      }
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
      for (const uint32_t canary : kCanaries) {
        if (U32(canary) != kCanary) std::fprintf(stderr, "word %08X changed\n", canary);
        FuzzCheck(U32(canary) == kCanary, "no word beside the window's globals changes");
      }
    }
    fx::kDestroyAllEffectBehaviours();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static uint32_t Window(uint32_t s) {
    const uint32_t handle = U32(kHandles + 4 * s);
    return handle == 0 ? 0 : heap::kResolveEffectHandle(handle);
  }
  // Overwrites one word of the window's state.
  static void Plant(uint8_t which, uint32_t value, uint32_t s) {
    const uint32_t object = Window(s);
    switch (which % 13) {
      case 0:
        if (object != 0) Put32(object + 0x58, value);  // selector
        break;
      case 1:
        if (object != 0) Put32(object + 0x48, value);  // level
        break;
      case 2:
        Put32(0x82837EBC, value);  // label index
        break;
      case 3:
        Put32(0x8288D55C + 4 * (value % 10), value >> 8);  // an exact digit
        break;
      case 4:
        Put32(0x8288B488 + 4 * (value % 10), value);  // a wheel
        break;
      case 5:
        Put32(0x8200F978 + 4 * (value & 1), value >> 1);  // a slot count
        break;
      case 6:
        Put32(0x8288D618, value % 6);  // slide state
        break;
      case 7:
        Put32(0x8288D620 + 4 * (value & 1), value);  // a meter
        break;
      case 8:
        Put32(0x82837E9C + 4 * (value & 1), value & 3);  // the flags
        break;
      case 9:
        Put32(0x8288B4D4, value & 1);  // suspension
        break;
      case 10:
        Put32(0x8288D5AC + 4 * (value & 1), value);  // duration or its reciprocal
        break;
      case 11: {
        // A handle word naming another live object, a freed one or any word.
        const uint32_t other = U32(support::kBehaviourTable + 4 * ((value >> 2) % 2048));
        Put32(kHandles + 4 * (value & 1), (value & 2) != 0 ? other : value >> 8);
        break;
      }
      default:
        if (object != 0) Put32(object + 0x24 + 4 * (value % 10), value);  // ticker and digits
        break;
    }
  }
  static void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    heap::kResetEffectHeap();
    support::ClearBehaviourTable();
    support::ClearSingletonWords();
    // The window's globals cleared (their image-initialised words at test values).
    for (uint32_t w = 0x8288B488; w < 0x8288B4D8; w += 4)
      Put32(w, 0);
    for (uint32_t w = 0x8288D4D8; w < 0x8288D5B4; w += 4)
      Put32(w, 0);
    for (uint32_t w = 0x82837E9C; w < 0x82837ED0; w += 4)
      Put32(w, 0);
    Put32(0x82837EBC, 1);
    Put32(0x8200F978, 5);
    Put32(0x8200F97C, 5);
    PutFloat(0x8288D668, 0.01f);
    for (const uint32_t canary : kCanaries)
      Put32(canary, kCanary);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectsComboWorld>(data, size);
}
