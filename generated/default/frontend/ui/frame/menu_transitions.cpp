// The menu transitions: the page slide out and in (the title box moving with it, the page slot
// switched on arrival), the ring page's marker growth and the menu shake that ends it, the two
// rotating decorations and the mode-6 panel.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/progress_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/pages/ui_pages_api.h"
#include "frontend/ui/frame/ui_sounds_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "render/core/views/view_records.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

// Values these steps write to the menu mode. A slide out ends in 3; a slide in then ends in 0, or
// on the ring page passes through 4 and 5 before returning to 0.
constexpr uint32_t kModeNormal = 0;
constexpr uint32_t kModeSlideIn = 3;
constexpr uint32_t kModeMarkerGrowth = 4;
constexpr uint32_t kModeShake = 5;
// These are compared with a page's pageId, not with the page slot that indexes the marker tables.
constexpr uint32_t kRingLevelPage = 2;
constexpr uint32_t kNameEntryPage = 0;
constexpr uint32_t kChoiceListPage = 6;
constexpr uint32_t kVolumePage = 8;
constexpr uint32_t kMarkerSound = 0;

vdk::GuestPtr<UiFrameConstants> Constants() { return kUiFrameConstants; }

// The horizontal rest position for a page id. The slide out stores it at the page switch, and the
// slide in stops there.
float TargetOf(uint32_t page) {
  if (page == kNameEntryPage) return Constants()->target_first_page;
  if (page == kChoiceListPage || page == kVolumePage) return Constants()->target_choice_pages;
  return Constants()->target_other;
}

// A sense of 1 subtracts from angle A and adds to angle B. The slide in passes -1, so both turn
// back the other way.
void TurnDecorations(float sense) {
  *kDecorationAngleA = *kDecorationAngleA - sense * Constants()->decoration_speed_a;
  *kDecorationAngleB = *kDecorationAngleB + sense * Constants()->decoration_speed_b;
}

void RotatedSprite(const UiSpriteRect& r, float angle, uint32_t material) {
  render::passes::kDrawRotatedScreenRect(*kCurrentTextView, r.left, r.top, r.right, r.bottom,
                                         r.u_left, r.u_right, r.v_top, r.v_bottom, angle,
                                         material);
}

}  // namespace

// Moves the title, the page and the extra offset one step per call, each until it is past its own
// limit. The page switch waits for the title and the page only, not for the extra offset.
void StepPageSlideOut() {
  vdk::guest::Enter<"StepPageSlideOut">();
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  const float step = c->slide_step;
  // A value exactly on its limit still takes a step, because the switch below needs it strictly
  // past. Stopping on equality would leave the slide out waiting forever.
  if (!(*kTitleOffset < c->title_hidden)) *kTitleOffset = *kTitleOffset - step;
  if (*menus::kSlideDirection == 0) {
    if (!(*kSlideX < c->low_edge)) *kSlideX = *kSlideX - step;
  } else {
    if (!(*kSlideX > c->high_edge)) *kSlideX = *kSlideX + step;
  }
  if (!(*kSlideExtra > c->extra_upper)) *kSlideExtra = *kSlideExtra + step;

  // The new page enters from the side opposite the exit: with direction 0 the old page leaves past
  // low_edge and the new one starts at high_edge, so the movement keeps its direction.
  if (*kTitleOffset < c->title_hidden && (*kSlideX > c->high_edge || *kSlideX < c->low_edge)) {
    // Leaving the save-slot page gives its thumbnails back before the slot changes.
    if (*menus::kCurrentPageSlot == *menus::kSaveSlotsSlot) ReleaseSaveThumbnails();
    *menus::kSelectedItem = 0;
    *menus::kCurrentPageSlot = *menus::kNextPageSlot;
    *menus::kMenuMode = kModeSlideIn;
    // Row 0 has just been selected, so a page whose row 0 is disabled gets the cursor moved at
    // once.
    if (menus::CurrentPage()->rowDisabled[0] == 1) menus::MoveCursorDown();
    *kTitleOffset = float{c->title_hidden};
    *kSlideX = *menus::kSlideDirection == 0 ? float{c->high_edge} : float{c->low_edge};
    *kSlideTargetX = TargetOf(menus::CurrentPage()->pageId);
  }
  TurnDecorations(1.0f);
}

// Relies on the start position and target the slide out stored. The title, the page and the extra
// offset finish independently, and the mode changes only when all three have arrived.
void StepPageSlideIn() {
  vdk::guest::Enter<"StepPageSlideIn">();
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  const float step = c->slide_step;
  const float target = *kSlideTargetX;
  const bool downward = *menus::kSlideDirection == 0;
  if (*kTitleOffset < c->title_rest) *kTitleOffset = *kTitleOffset + step;
  if (downward) {
    *kSlideX = *kSlideX - step;
    // The clamp also holds a page that arrived early: each later call steps it past the target and
    // puts it back, so it stays arrived while the others catch up.
    if (*kSlideX < target) *kSlideX = target;
  } else {
    *kSlideX = *kSlideX + step;
    if (*kSlideX > target) *kSlideX = target;
  }
  if (*kSlideExtra > c->extra_lower) *kSlideExtra = *kSlideExtra - step;

  const bool arrived = downward ? *kSlideX <= target : *kSlideX >= target;
  if (*kTitleOffset >= c->title_rest && arrived && *kSlideExtra <= c->extra_lower) {
    *kSlideX = target;
    if (menus::CurrentPage()->pageId == kRingLevelPage) {
      *menus::kMenuMode = kModeMarkerGrowth;
      // Growth counts from the frame counter, so a count left from an earlier visit would cut it
      // short.
      ResetPageMarker();
    } else {
      *menus::kMenuMode = kModeNormal;
    }
  }
  TurnDecorations(-1.0f);
}

// The scale starts from marker_values[0], which DrawPageMarker also uses as the x position of slot
// 0; changing that entry affects both.
void ResetPageMarker() {
  vdk::guest::Enter<"ResetPageMarker">();
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  *kMarkerCentre = float{c->marker_start};
  *kMarkerSizeB = float{c->marker_start};
  *kMarkerFrames = 0;
  *kMarkerScale = float{c->marker_values[0]};
}

// Grows the marker for growth_length calls, and the next call starts the shake. With a length of
// 10, calls at counts 0 to 9 grow it and the eleventh plays the sound.
void StepMarkerGrowth() {
  vdk::guest::Enter<"StepMarkerGrowth">();
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  if (static_cast<float>(int32_t{*kMarkerFrames}) < c->growth_length) {
    *kMarkerFrames = *kMarkerFrames + 1;
    *kMarkerCentre = *kMarkerCentre + c->growth_centre_step;
    *kMarkerSizeB = *kMarkerSizeB + c->growth_size_step;
    *kMarkerScale = *kMarkerScale - c->growth_scale_step;
    return;
  }
  StartMenuShake();
  PlayUiSound(kMarkerSound);
}

// The sign is not reset, so the first jolt goes whichever way the last shake left it.
void StartMenuShake() {
  vdk::guest::Enter<"StartMenuShake">();
  *menus::kMenuMode = kModeShake;
  *kShakeAmplitude = float{Constants()->shake_start};
}

void StepMenuShake() {
  vdk::guest::Enter<"StepMenuShake">();
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  const vdk::GuestPtr<render::core::RenderView> view{uint32_t{*kCurrentTextView}};
  const float amplitude = *kShakeAmplitude;
  // The offset is cut toward zero: amplitude 2.7 with sign -1 gives -2, and amplitudes below 1
  // give no movement. Both axes get the same offset, so the view shakes diagonally.
  const int32_t offset = vdk::ppc::ConvertToInt32TowardZero(
      static_cast<float>(int8_t{*kShakeSign}) * amplitude);
  view->origin_x = offset;
  view->origin_y = offset;
  // The threshold is both the end point and the decay rate: at 0.1, an amplitude of 5 becomes 4.5,
  // then 4.05. The origin is put back to 0 so that the view does not stay displaced.
  if (amplitude < c->shake_threshold) {
    view->origin_x = 0;
    view->origin_y = 0;
    *menus::kMenuMode = kModeNormal;
  }
  *kShakeAmplitude = amplitude * (1.0f - c->shake_threshold);
  *kShakeSign = static_cast<int8_t>(-int8_t{*kShakeSign});
}

void DrawPageMarker() {
  vdk::guest::Enter<"DrawPageMarker">();
  const uint32_t icons = *menus::kIconMaterial;
  if (icons == 0) return;
  const uint32_t slot = *menus::kCurrentPageSlot;
  // The marker tables have one entry per page slot: a slot past them has no marker.
  if (slot >= kMarkerSlotCount) return;
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  // Progress is asked for by slot number plus one. A score equal to the threshold still selects
  // the second image; only a higher one selects the first.
  const uint32_t reached = menus::GetProgressScore(slot + 1);
  const float half = *kMarkerSizeB * *kMarkerScale;
  const float x = c->marker_values[slot];
  const float y = *kMarkerCentre;
  const uint32_t uv = reached > c->marker_thresholds[slot] ? 0 : 1;
  render::passes::kDrawScreenSprite(*kCurrentTextView, x - half, y - half, x + half, y + half,
                                    c->marker_uv[uv][0], c->marker_uv[uv][1],
                                    c->marker_uv[uv][2], c->marker_uv[uv][3], icons);
}

void DrawMenuDecorations() {
  vdk::guest::Enter<"DrawMenuDecorations">();
  const uint32_t icons = *menus::kIconMaterial;
  if (icons == 0) return;
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  RotatedSprite(c->decorations[0], *kDecorationAngleA, icons);
  RotatedSprite(c->decorations[1], *kDecorationAngleB, icons);
  // The last two sprites share angle B, so they turn together.
  RotatedSprite(c->decorations[2], *kDecorationAngleB, icons);
}

void DrawModeSixPanel() {
  vdk::guest::Enter<"DrawModeSixPanel">();
  const vdk::GuestPtr<UiFrameConstants> c = Constants();
  const uint32_t icons = *menus::kIconMaterial;
  // Without the icon material only the panel sprite is left out; the texts are still drawn.
  if (icons != 0) DrawUiSprite(vdk::guest::AddressOf(&c->panel), icons);
  const uint32_t texts = UiFrameText(offsetof(UiFrameConstants, panel_texts));
  DrawUiText(texts, kNormalTextColour, c->panel_text_x[0], c->panel_text_y[0]);
  DrawUiText(texts + kUiFrameTextBytes, kNormalTextColour, c->panel_text_x[1],
             c->panel_text_y[1]);
  const uint32_t page = menus::CurrentPage()->pageId;
  if (page == kNameEntryPage || page == kRingLevelPage) {
    // The texts lie one after another, kUiFrameTextBytes apart. Entries 0 and 1 are drawn on every
    // page, while entries 2 and 3 share the third position, one for each of these two pages.
    const uint32_t which = page == kNameEntryPage ? 2 : 3;
    DrawUiText(texts + which * kUiFrameTextBytes, kNormalTextColour, c->panel_text_x[2],
               c->panel_text_y[2]);
  }
}

}  // namespace tavo::frontend::ui
