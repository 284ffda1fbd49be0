// Random sequences of the overlay slot calls as scripts, event tracks and objects make them: any
// slot number, property, value (NaN and infinities included), offset, character, colour and
// selector; texts that are heap blocks of random bytes (or points inside them), a string of the
// image (or points inside it), uncommitted memory or 0; and the per-view pass between them with
// random frame times, views, pause states and special slot words. The renderer's routines answer
// without effect. Checked: nothing is written outside the slot table, the default colour word and
// the pass's words (guard words around the table and a fixed text's neighbour are checked), and
// the checking heap reports nothing (a character written past a text's block would hit its red
// zone).
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/overlay_slots/overlay_slots_records.h"
#include "frontend/ui/ui_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace ui = tavo::frontend::ui;
namespace passes = tavo::render::passes;
namespace geometry = tavo::render::geometry;

constexpr uint32_t kView = 0x82C70000;       // a TextViewRecord
constexpr uint32_t kPosition = 0x82C70100;   // three floats
constexpr uint32_t kOutputs = 0x82C70200;    // GetOverlaySlot's and ComputeOverlayRect's cells
constexpr uint32_t kFixedText = 0x82C70300;  // an image string, and its neighbour after it
constexpr uint32_t kFixedNeighbour = 0x82C70310;
constexpr uint32_t kUpdateCode = 0x82100A00;  // the special slot's update (a stand-in)
constexpr uint32_t kGuardBelow = ui::kOverlaySlotTable - 16;
constexpr uint32_t kGuardAbove =
    ui::kOverlaySlotTable + ui::kOverlaySlotCount * ui::kOverlaySlotSize;
constexpr uint32_t kGuardPattern = 0x5A5A5A5A;

uint8_t g_paused = 0;

void SetAlpha(double) {}
float GetAlpha() {
  return 255.0f;
}
void MaterialColour(uint32_t, uint32_t) {}
void Quad(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {}
void Overlay(uint32_t, uint32_t, uint32_t, uint32_t, float) {}
void Nothing() {}
uint8_t Paused() {
  return g_paused;
}
void SpecialUpdate() {
  // The object layer's update may hide its slot through property 0.
  const uint32_t slot = ui::kOverlayPass->special_slot;
  ui::kSetOverlaySlotProperty(static_cast<int32_t>(slot), 0, 0.0f);
}

class OverlaySlotWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  OverlaySlotWorld() {
    uint8_t* base = guest_.base();
    Bind<&SetAlpha>(base, passes::kSetRenderAlpha.kAddress);
    Bind<&GetAlpha>(base, passes::kGetRenderAlpha.kAddress);
    Bind<&MaterialColour>(base, geometry::kSetMaterialColor.kAddress);
    Bind<&Quad>(base, passes::kDrawScreenRectQuad.kAddress);
    Bind<&Overlay>(base, passes::kDrawScreenOverlay.kAddress);
    Bind<&Nothing>(base, geometry::kApplyMaterialRenderStates.kAddress);
    Bind<&Paused>(base, tavo::engine::game::kIsGamePaused.kAddress);
    Bind<&SpecialUpdate>(base, kUpdateCode);
  }

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    const auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k)
        w = (w << 8) | byte();
      return w;
    };
    const auto real = [&]() -> float {
      const uint32_t w = word();
      float f;
      std::memcpy(&f, &w, 4);
      return f;
    };
    // Mostly slots of the table and its edges, sometimes any number.
    const auto slot = [&]() -> int32_t {
      const uint8_t b = byte();
      return b < 230 ? static_cast<int32_t>(b) - 10 : static_cast<int32_t>(word());
    };
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    std::vector<uint32_t> blocks;
    const auto text = [&]() -> uint32_t {
      switch (byte() % 6) {
        case 0:
          return 0;
        case 1:
          return kFixedText;
        case 2:  // memory nobody committed, or somewhere inside the fixed text
          return byte() % 2 == 0 ? 0x30000000 + word() % 0x1000000 : kFixedText + byte() % 16;
        default: {
          const uint32_t length = byte() % 48;
          const uint32_t block = heap.Allocate(length);
          if (block == 0) return 0;
          for (uint32_t i = 0; i < length; ++i)
            vdk::guest::At<vdk::be_u8>(block + i) = byte();
          blocks.push_back(block);
          // Now and then a text inside its block rather than at its start.
          return length > 4 && byte() % 4 == 0 ? block + length / 2 : block;
        }
      }
    };

    for (uint32_t k = 0; k < 4; ++k) {
      vdk::guest::At<vdk::be_u32>(kGuardBelow + 4 * k) = kGuardPattern;
      vdk::guest::At<vdk::be_u32>(kGuardAbove + 4 * k) = kGuardPattern;
    }
    vdk::guest::WriteString(kFixedText, "FIXED TEXT", 16);
    vdk::guest::At<vdk::be_u32>(kFixedNeighbour) = kGuardPattern;
    vdk::guest::At<vdk::be_s32>(kView + 8) = static_cast<int32_t>(word() % 4096);
    vdk::guest::At<vdk::be_s32>(kView + 12) = static_cast<int32_t>(word() % 4096);
    for (uint32_t v = 0; v < 12; v += 4)
      vdk::guest::At<vdk::be_f32>(kPosition + v) = real();
    ui::OverlayConstants& constants = *ui::kOverlayConstants;
    constants.fade_in_rate = real();
    constants.fade_out_rate = real();
    ui::kClearOverlaySlots();

    for (int step = 0; step < 64 && at < size; ++step) {
      switch (byte() % 20) {
        case 0:
          ui::kSetupOverlaySlot(slot(), kPosition, real(), text(), byte());
          break;
        case 1:
          ui::kSetupOverlaySlotForView(static_cast<int32_t>(word()), slot(), kPosition, real(),
                                       text(), byte());
          break;
        case 2:
          ui::kSetupOverlaySlotForViewWithFlags(static_cast<int32_t>(word()), slot(), kPosition,
                                                real(), text(), byte(), word());
          break;
        case 3:
          ui::kSetOverlaySlotProperty(slot(), static_cast<int32_t>(byte()) - 2, real());
          break;
        case 4:
          ui::kSetOverlaySlotTextChar(slot(), static_cast<int32_t>(word()) >> (byte() % 32),
                                      byte());
          break;
        case 5:
          ui::kSetOverlaySlotColour(slot(), static_cast<int32_t>(word()),
                                    static_cast<int32_t>(word()), static_cast<int32_t>(word()));
          break;
        case 6:
          ui::kSetOverlaySlotEnabled(slot(), static_cast<int32_t>(word()));
          break;
        case 7:
          ui::kShowOverlaySlot(slot());
          break;
        case 8:
          ui::kFadeOutOverlaySlot(slot());
          break;
        case 9:
          ui::kSetOverlaySlotFlagBit3(slot(), byte());
          break;
        case 10:
          ui::kSetOverlaySlotShowWhileRunning(slot());
          ui::kSetOverlaySlotSpareFlag(slot());
          break;
        case 11:
          ui::kSetAllOverlaySlotsAlpha(word());
          break;
        case 12:
          ui::kComputeOverlayViewAlphas();
          break;
        case 13:
          ui::kSetDefaultTextColour(real(), real(), real());
          break;
        case 14:
          ui::SetupReservedOverlaySlot(text(), static_cast<int32_t>(word()),
                                       static_cast<int32_t>(word()), static_cast<int32_t>(word()));
          break;
        case 15:
          ui::GetOverlaySlot(kOutputs, word() % 256, kOutputs + 4, kOutputs + 16, kOutputs + 20,
                             kOutputs + 24);
          break;
        case 16:
          ui::ComputeOverlayRect(kView, word() % 256, kOutputs, kOutputs + 4, kOutputs + 8,
                                 kOutputs + 12, real());
          break;
        case 17:
          ui::kClearOverlaySlots();
          break;
        default: {
          ui::OverlayPassGlobals& pass = *ui::kOverlayPass;
          pass.special_slot = byte() % 2 == 0 ? static_cast<uint32_t>(slot()) : 0xFFFFFFFF;
          pass.special_text_shown = byte() % 2;
          pass.special_timer_running = byte() % 2;
          pass.menu_option_c = byte() % 2;
          pass.special_slot_update = byte() % 2 == 0 ? kUpdateCode : 0;
          pass.pause_overlay_switch = byte();
          g_paused = byte() % 2;
          *tavo::engine::game::kCurrentViewSlot = byte() % 4 == 0 ? 255 : byte() % 3;
          ui::UpdateAndDrawOverlaySlots(kView, real());
          break;
        }
      }
    }
    for (uint32_t k = 0; k < 4; ++k) {
      FuzzCheck(vdk::guest::At<vdk::be_u32>(kGuardBelow + 4 * k) == kGuardPattern,
                "nothing written below the slot table");
      FuzzCheck(vdk::guest::At<vdk::be_u32>(kGuardAbove + 4 * k) == kGuardPattern,
                "nothing written above the slot table");
    }
    FuzzCheck(vdk::guest::At<vdk::be_u32>(kFixedNeighbour) == kGuardPattern,
              "a fixed text is written only inside itself");
    // The slots keep no text past the run: their blocks go.
    ui::kClearOverlaySlots();
    for (const uint32_t block : blocks)
      heap.Free(block);
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OverlaySlotWorld>(data, size);
}
