// The screen layer's per-view passes: the sprites, the gauges, the full-screen overlay and the
// overlay slots; and the surface list handed to the image hook.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/screen/screen_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "render/core/views/view_records.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {
namespace {

using vdk::GuestPtr;

// The stored view byte must equal the current view number exactly; 0xFF gets no special treatment
// here, so an entry with 0xFF passes only while the current number is itself 0xFF.
bool InCurrentView(uint8_t view) { return view == *kCurrentViewNumber; }

// One gauge: the fill part always (also of no width), the background part while the fraction is
// below the full level. Wider than high fills to the right, otherwise upwards from y1.
void DrawGauge(uint32_t view, GuestPtr<ScreenGauge> gauge) {
  const float x0 = gauge->x0;
  const float y0 = gauge->y0;
  const float x1 = gauge->x1;
  const float y1 = gauge->y1;
  const float fraction = gauge->fill;
  const float width = x1 - x0;
  const float height = y1 - y0;
  const float scale = *image::kImageFloat92EC;
  const uint32_t fill = gauge->fill_material;
  const uint32_t background = gauge->background_material;
  // Set once before the branch, so the fill and the background are drawn with the same alpha.
  render::passes::kSetRenderAlpha(static_cast<float>(static_cast<int32_t>(gauge->alpha)));
  // The comparison is strict, so a square gauge takes the upward branch.
  if (width > height) {
    // The fill's right edge, x0 + width * fraction * scale. With x0 = 100, x1 = 300 and fraction *
    // scale = 0.25 it is 150: the fill covers 100 to 150 and the background 150 to 300, meeting
    // without overlap.
    const float split =
        static_cast<float>(vdk::ppc::MultiplyAddSingle(width * fraction, scale, x0));
    render::passes::kDrawScreenRect(view, x0, y0, split, y1, fill);
    if (fraction < tuning::kE12) render::passes::kDrawScreenRect(view, split, y0, x1, y1, background);
  } else {
    // Here the product is subtracted from y1, because the fill grows from the bottom edge. With y0
    // = 40, y1 = 140 and fraction * scale = 0.25 the split is 115: fill from 115 to 140,
    // background from 40 to 115.
    const float split =
        static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(height * fraction, scale, y1));
    render::passes::kDrawScreenRect(view, x0, split, x1, y1, fill);
    if (fraction < tuning::kE12) render::passes::kDrawScreenRect(view, x0, y0, x1, split, background);
  }
}

// The full-screen overlay material, when it is set, both gates are open and its slot shows.
void DrawFullScreenOverlay(uint32_t view) {
  const uint32_t material = *kOverlayMaterial;
  // The gates are signed words, so zero and negative values both close them. The slot is queried
  // only after these checks pass.
  if (material == 0 || !(*kOverlayGateA > 0) || !(*kOverlayGateB > 0)) return;
  if (frontend::ui::IsOverlaySlotHiddenInView(*kOverlaySlotForOverlay) != 0) return;
  // The blend mode is set on the material itself, so this has to come before the draw that uses
  // the material.
  render::geometry::SetMaterialStageBlendMode(material, 0, 2);
  render::passes::kSetRenderAlpha(tuning::kE11);
  render::passes::kDrawScreenSprite(view, tuning::kE13, tuning::kOverlayY0, tuning::kOverlayX1,
                                    tuning::kE12, 0.0f, 1.0f, 0.0f, 1.0f, material);
}

}  // namespace

// Gauges are drawn in rising order, the reverse of the sprites: where two overlap, the higher
// number is drawn later.
void DrawScreenGauges(uint32_t view) {
  vdk::guest::Enter<"DrawScreenGauges">();
  for (uint32_t g = 0; g < kScreenGaugeCount; ++g) {
    const GuestPtr<ScreenGauge> gauge = kScreenGaugeTable + g;
    // An alpha of 0 or less means hidden, which is how the resets switch an entry off without
    // clearing its other fields.
    if (gauge->alpha > 0 && InCurrentView(gauge->view)) DrawGauge(view, gauge);
  }
}

void DrawScreenSpriteList(uint32_t view) {
  vdk::guest::Enter(kDrawScreenSpriteList);
  // From the last sprite to the first, so that sprite 0 ends on top.
  for (int32_t i = static_cast<int32_t>(kEffectSlotCount) - 1; i >= 0; --i) {
    const uint32_t index = static_cast<uint32_t>(i);
    // The insert is tied to the index, not to a visible sprite: it runs even when this sprite is
    // hidden or belongs to another view. An index outside the table never matches, so neither half
    // runs.
    if (*kSpriteInsertIndex == index) motion::animation::kSaveAndOverrideRecordWords(view);
    const GuestPtr<ScreenSprite> sprite = kEffectSlotRecords + index;
    if (sprite->alpha > 0 && InCurrentView(sprite->view)) {
      render::passes::kSetRenderAlpha(static_cast<float>(static_cast<int32_t>(sprite->alpha)));
      // The material is updated and its texture word published before the draw, so the word
      // describes this sprite while it is drawn. It is cleared after the loop, so no sprite's
      // texture lingers for the gauges and combo display that follow.
      const uint32_t material = sprite->material;
      *kCurrentSpriteTexture = render::geometry::kUpdateMaterialAndGetTexture(material);
      // The draw takes both u values and then both v values, whereas the setters write the
      // rectangle corner by corner (u0, v0, u1, v1). Keep the two orders apart when changing
      // either side.
      render::passes::kDrawScreenSprite(view, sprite->x0, sprite->y0, sprite->x1, sprite->y1,
                                        sprite->tu0, sprite->tu1, sprite->tv0, sprite->tv1,
                                        sprite->material);
    }
    // The index is read again here, so it must not change while the sprite is drawn; otherwise the
    // save above and this restore would no longer pair up.
    if (*kSpriteInsertIndex == index) motion::animation::kRestoreRecordWords(view);
  }
  *kCurrentSpriteTexture = 0;
  render::passes::kDrawScreenGaugeA();
  render::passes::kDrawScreenGaugeB();
  behaviours::kDrawComboOverlay(view);
}
VDK_GUEST_FUNCTION(kDrawScreenSpriteList, DrawScreenSpriteList);

// The draw flag is raised for the whole pass and lowered at the end. The function has no early
// return, and adding one would leave the flag set.
void RunScreenLayerPass(uint32_t view) {
  vdk::guest::Enter(kRunScreenEffectPassA);
  *kEffectsDrawFlag = 1;
  render::passes::kSetEffectViewInverse(view);
  // Sprites and gauges are skipped only when the game is paused and the script flag is also
  // nonzero. Paused with the flag at 0 still draws them.
  if (engine::game::kIsGamePaused() == 0 || *engine::game::kScriptPauseFlag == 0) {
    kDrawScreenSpriteList(view);
    DrawScreenGauges(view);
  }
  // From here on the pause test no longer applies: the overlay and the overlay slots also run
  // while sprites and gauges are held.
  DrawFullScreenOverlay(view);
  frontend::ui::UpdateAndDrawOverlaySlots(view, *kEffectFrameDelta);
  *kEffectsDrawFlag = 0;
}
VDK_GUEST_FUNCTION(kRunScreenEffectPassA, RunScreenLayerPass);

void DrawScreenRectList(uint32_t view) {
  vdk::guest::Enter(kDrawScreenRectList);
  // The view record's rectangle, every word read as signed.
  const GuestPtr<render::core::RenderView> record{view};
  // A word of 0xFFFFFFFF becomes -1.0 here, not 4294967295.0.
  const auto as_float = [](uint32_t word) {
    return static_cast<float>(static_cast<int32_t>(word));
  };
  const float height = as_float(record->height);
  const float width = as_float(record->width);
  const float origin_x = static_cast<float>(int32_t{record->origin_x});
  const float origin_y = static_cast<float>(int32_t{record->origin_y});
  const float scale = *image::kImageFloat92EC;
  // Scales a stored coordinate to the view's rectangle and drops the fraction toward zero. With x
  // * scale = 0.5, a width of 853 and an origin of 0, 426.5 becomes 426; a result of -0.5 becomes
  // 0.
  const auto to_x = [&](float x) {
    return vdk::ppc::ConvertToInt32TowardZero((x * scale) * width + origin_x);
  };
  const auto to_y = [&](float y) {
    return vdk::ppc::ConvertToInt32TowardZero((y * scale) * height + origin_y);
  };
  for (int32_t i = static_cast<int32_t>(kScreenRectCount) - 1; i >= 0; --i) {
    const GuestPtr<ScreenRectEntry> entry = kScreenRectEntries + static_cast<uint32_t>(i);
    // A handle of 0 marks an empty slot.
    if (entry->handle == 0u || !InCurrentView(entry->view)) continue;
    // The corners are computed as signed integers and passed as unsigned words, so a negative
    // position keeps its two's complement bits.
    render::geometry::kEmptyImageHook(
        entry->handle, entry->word_a, entry->word_b, static_cast<uint32_t>(to_x(entry->x0)),
        static_cast<uint32_t>(to_y(entry->y0)), static_cast<uint32_t>(to_x(entry->x1)),
        static_cast<uint32_t>(to_y(entry->y1)), 0);
  }
}
VDK_GUEST_FUNCTION(kDrawScreenRectList, DrawScreenRectList);

}  // namespace tavo::effects::particles
