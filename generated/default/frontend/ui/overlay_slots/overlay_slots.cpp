// The overlay slots' visibility test, the overlay rectangle, and the per-view pass.
#include "frontend/ui/overlay_slots/overlay_slots.h"

#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/overlay_slots/overlay_slots_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {

// Decides which overlay slots show in the current view, fades them and draws them.
// UpdateAndDrawOverlaySlots walks the table in slot order: SlotTakesPart filters, StepFade moves
// the alpha, then the backdrop and the text are drawn. The alpha is the shared state: setters
// start a fade by writing it with a state bit, the pass moves it, and 0 takes the slot out of
// later passes. Membership of a view is tested against the game's current view number, not the
// view argument, so that number must be set before the pass runs.
uint32_t IsOverlaySlotHiddenInView(uint32_t slot) {
  if (slot >= kOverlaySlotCount) return 1;
  const OverlaySlot& entry = kOverlaySlots[slot];
  const bool shown = entry.block.alpha != 0 && entry.block.text != 0 &&
                     entry.view == *engine::game::kCurrentViewSlot;
  return shown ? 0 : 1;
}

void ComputeOverlayRect(uint32_t view, uint32_t slot, uint32_t a, uint32_t b, uint32_t c,
                        uint32_t d, float t) {
  vdk::guest::Enter<"ComputeOverlayRect">();
  if (slot >= kOverlaySlotCount) return;
  const OverlayConstants& k = *kOverlayConstants;
  const auto trunc = [](float x) { return vdk::ppc::ConvertToInt32TowardZero(x); };
  const float dt = t - float{k.rect_offset};
  const float ac_scale = k.ac_scale;
  // Results are truncated toward zero here, and a correction below works on these whole numbers
  // and truncates again.
  int32_t out_d = trunc(dt * float{k.d_scale} + float{k.d_base});
  int32_t out_a = trunc(dt * ac_scale + float{k.ac_base});
  // The first and third outputs start equal and get the same factor, so they stay equal.
  int32_t out_c = out_a;
  int32_t out_b = trunc(dt * ac_scale * ac_scale + float{k.b_base});
  if ((kOverlaySlots[slot].block.state & kOverlayAspectRect) != 0 &&
      vdk::guest::Holds<TextViewRecord>(view)) {
    const TextViewRecord& record = vdk::guest::At<TextViewRecord>(view);
    const float w = static_cast<float>(int32_t{record.width});
    const float h = static_cast<float>(int32_t{record.height});
    const float unit = *kDefaultScale;
    const float r = w * (unit / h);
    // A ratio exactly on either bound, or between the two, gets no correction.
    if (r > float{k.upper_aspect}) {
      const float factor = float{k.wide_factor} * h / w;
      out_c = trunc(static_cast<float>(out_c) * factor);
      out_a = trunc(static_cast<float>(out_a) * factor);
    } else if (r < float{k.lower_aspect}) {
      const float factor = float{k.narrow_factor} * w * unit / h;
      out_d = trunc(static_cast<float>(out_d) * factor);
      out_b = trunc(static_cast<float>(out_b) * factor);
    }
  }
  const auto put = [](uint32_t cell, int32_t value) {
    // Each output address is tested on its own, so one bad address does not stop the others from
    // being written.
    if (vdk::guest::HoldsBytes(cell, 4)) vdk::guest::At<vdk::be_s32>(cell) = value;
  };
  put(a, out_a);
  put(b, out_b);
  put(c, out_c);
  put(d, out_d);
}

namespace {

// Steps 1 to 3 of the pass for slot i: the special slot's words, the slot's view, and the game's
// pause state.
bool SlotTakesPart(uint32_t i, const OverlaySlot& s) {
  OverlayPassGlobals& pass = *kOverlayPass;
  // The slot is the object layer's only once that layer has hooked its update in: until then the
  // zero word would take slot 0 from the scripts.
  const uint32_t update = pass.special_slot_update;
  if (i == pass.special_slot && update != 0) {
    // Runs before the tests below, so that they see whatever the update changed in the words or in
    // the slot.
    vdk::guest::Call<void()>(update);
    if (pass.special_text_shown == 0) return false;
    // Marked before the option is tested, so the text counts as seen even when the option then
    // keeps it hidden.
    if (pass.special_timer_running != 0) pass.special_text_seen = 1;
    if (pass.menu_option_c == 0) return false;
  }
  if (s.block.alpha == 0 || s.block.text == 0 || s.view != *engine::game::kCurrentViewSlot) {
    return false;
  }
  // While the game runs only show_while_running counts. While it is paused, a zero switch lets
  // every slot through, and a non-zero one only those marked for it.
  if (engine::game::kIsGamePaused() == 0) return s.show_while_running != 0;
  return pass.pause_overlay_switch == 0 || s.show_while_paused != 0;
}

// One fade step. The sums are taken wide, so a step that saturated still ends the fade.
void StepFade(OverlaySlot& s, float frame_time) {
  const uint8_t state = s.block.state;
  const OverlayConstants& k = *kOverlayConstants;
  // With both fade bits set the fade-in goes first; its end clears only its own bit, and the
  // fade-out follows.
  if ((state & kOverlayFadingIn) != 0) {
    const int64_t step = vdk::ppc::ConvertToInt32TowardZero(frame_time * float{k.fade_in_rate});
    const int64_t next = int64_t{s.block.alpha} + step;
    // From alpha 230, a product of 40.7 truncates to 40 and gives 270, so the alpha stops at 255
    // and the fade ends.
    if (next >= 255) {
      s.block.alpha = 255;
      s.block.state = static_cast<uint8_t>(state & ~kOverlayFadingIn);
    } else {
      s.block.alpha = static_cast<uint8_t>(next);
    }
  } else if ((state & kOverlayFadingOut) != 0) {
    const int64_t step = vdk::ppc::ConvertToInt32TowardZero(frame_time * float{k.fade_out_rate});
    const int64_t next = int64_t{s.block.alpha} - step;
    if (next <= 0) {
      s.block.alpha = 0;
      s.block.state = static_cast<uint8_t>(state & ~kOverlayFadingOut);
    } else {
      s.block.alpha = static_cast<uint8_t>(next);
    }
  }
}

}  // namespace

void UpdateAndDrawOverlaySlots(uint32_t view, float frame_time) {
  vdk::guest::Enter<"UpdateAndDrawOverlaySlots">();
  for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
    OverlaySlot& s = kOverlaySlots[i];
    // A slot that is skipped is not stepped either, so its fade waits until it can show again.
    if (!SlotTakesPart(i, s)) continue;
    StepFade(s, frame_time);
    // A slot whose fade-out ended here is still drawn, at alpha 0.
    if ((s.block.state & kOverlayBackdrop) != 0) DrawOverlaySlotBackdropInView(view, i);
    render::passes::kSetRenderAlpha(static_cast<float>(s.block.alpha));
    // The slot's address serves as the text descriptor because the text block is its first member.
    DrawTextBlock(view, kOverlaySlots.address() + kOverlaySlotSize * i);
  }
}

}  // namespace tavo::frontend::ui
