// The overlay slots' visibility test, the overlay rectangle, and the per-view pass.
#include "frontend/ui/overlay_slots.h"

#include <cstdio>
#include <cstdlib>

#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_records.h"
#include "frontend/ui/fonts_records.h"
#include "frontend/ui/overlay_slots_records.h"

namespace tavo::frontend::ui {

// Decides whether an overlay slot shows in the current view, and computes a slot's four rectangle
// values from a time-like input and the view's shape. Both work from the shared slot table and
// treat an index past its end as harmless: the test reports it hidden, the rectangle routine
// returns early. A slot counts as shown only with nonzero alpha, a nonzero text and a view equal
// to the current one.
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
  // The four output cells keep their old contents on this return.
  if (slot >= kOverlaySlotCount) return;
  const OverlayConstants& k = *kOverlayConstants;
  const auto trunc = [](float x) { return vdk::ppc::ConvertToInt32TowardZero(x); };
  const float dt = t - float{k.rect_offset};
  const float ac_scale = k.ac_scale;
  int32_t out_d = trunc(dt * float{k.d_scale} + float{k.d_base});
  int32_t out_a = trunc(dt * ac_scale + float{k.ac_base});
  int32_t out_c = out_a;
  int32_t out_b = trunc(dt * ac_scale * ac_scale + float{k.b_base});
  // A view that guest memory does not hold skips only the aspect correction; the uncorrected
  // values are still written.
  if ((kOverlaySlots[slot].block.state & kOverlayAspectRect) != 0 &&
      vdk::guest::Holds<TextViewRecord>(view)) {
    const TextViewRecord& record = vdk::guest::At<TextViewRecord>(view);
    const float w = static_cast<float>(int32_t{record.width});
    const float h = static_cast<float>(int32_t{record.height});
    const float unit = *kDefaultScale;
    const float r = w * (unit / h);
    if (r > float{k.upper_aspect}) {
      // The factor falls as the view widens: doubling w at the same h halves it.
      const float factor = float{k.wide_factor} * h / w;
      // This scales an already truncated integer, so fractions are lost twice: 3.9 becomes 3, and
      // times 0.9 gives 2, not 3.
      out_c = trunc(static_cast<float>(out_c) * factor);
      out_a = trunc(static_cast<float>(out_a) * factor);
    } else if (r < float{k.lower_aspect}) {
      const float factor = float{k.narrow_factor} * w * unit / h;
      out_d = trunc(static_cast<float>(out_d) * factor);
      out_b = trunc(static_cast<float>(out_b) * factor);
    }
  }
  const auto put = [](uint32_t cell, int32_t value) {
    // Each cell is checked on its own, so an unheld address drops just that value.
    if (vdk::guest::HoldsBytes(cell, 4)) vdk::guest::At<vdk::be_s32>(cell) = value;
  };
  put(a, out_a);
  put(b, out_b);
  put(c, out_c);
  put(d, out_d);
}

void UpdateAndDrawOverlaySlots(uint32_t, float) {
  std::fprintf(stderr, "the overlay slots' pass needs the text drawing, which is not built yet\n");
  std::abort();
}

}  // namespace tavo::frontend::ui
