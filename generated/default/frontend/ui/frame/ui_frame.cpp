// The UI frame: each frame the menu's highlight and input steps, the backdrop of the current
// page, the animation step of the menu mode, the page itself, and the standard menu elements
// over every page that does not fill the screen.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/pages/ui_pages_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

// The menu modes the frame steps or draws.
constexpr uint32_t kModeNormal = 0;
constexpr uint32_t kModeSlideOut = 2;
constexpr uint32_t kModeSlideIn = 3;
constexpr uint32_t kModeMarkerGrowth = 4;
constexpr uint32_t kModeShake = 5;
constexpr uint32_t kModeSixPanel = 6;
constexpr uint32_t kModeMessageBox = 7;
constexpr uint32_t kModeMessagePage = 8;

// The page ids the frame treats on their own.
constexpr uint32_t kRingLevelPage = 2;
constexpr uint32_t kTextSheetPage = 5;
constexpr uint32_t kPicturePage = 13;
constexpr uint32_t kLeaderboardPage = 24;
constexpr uint32_t kTextSetPage = 25;
constexpr uint32_t kCodeLinePage = 27;

// The title box's centre on an ordinary page (box units).
constexpr int32_t kTitleBoxCentre = 39;
// The backdrop's stage-0 blend mode and the alpha-test references under and over the page.
constexpr uint8_t kBackdropBlendMode = 8;
constexpr uint32_t kUnderAlphaReference = 0;
constexpr uint32_t kOverAlphaReference = 128;

// The page id of the current page, read again at each use (a step may change the slot).
uint32_t CurrentPageId() { return menus::CurrentPage()->pageId; }

bool FillsTheScreen(uint32_t page) {
  return page == kCodeLinePage || page == kTextSheetPage || page == kLeaderboardPage ||
         page == kTextSetPage || page == kPicturePage;
}

void DrawBackdrop(uint32_t alpha_reference) {
  const uint32_t material = *menus::kBackdropMaterial;
  // Without a loaded backdrop there is nothing to set up or draw.
  if (material == 0) return;
  render::geometry::SetMaterialStageBlendMode(material, 0, kBackdropBlendMode);
  const uint32_t device = *render::core::kRenderDevice;
  if (device != 0) {
    vdk::graphics::SetRenderState(device, vdk::graphics::rs::kAlphaReference, alpha_reference);
  }
  DrawUiSprite(vdk::guest::AddressOf(&kUiFrameConstants->backdrop), material);
}

// Page 27's opaque black over the whole view, without a material.
void DrawBlankScreen(uint32_t view) {
  render::passes::kSetRenderAlpha(*kFullAlpha);
  const vdk::GuestPtr<TextViewRecord> v{view};
  const float origin = kUiFrameConstants->blank_origin;
  render::passes::kDrawScreenColorRect(view, origin, static_cast<float>(int32_t{v->width}),
                                       origin, static_cast<float>(int32_t{v->height}), 0,
                                       kOpaqueBlack);
}

void StepMenuAnimation(uint32_t mode) {
  switch (mode) {
    case kModeSlideOut:
      StepPageSlideOut();
      break;
    case kModeSlideIn:
      StepPageSlideIn();
      break;
    case kModeMarkerGrowth:
      StepMarkerGrowth();
      break;
    case kModeShake:
      StepMenuShake();
      break;
    default:
      break;
  }
}

// The title box, prompts and decorations over an ordinary page; every test of the menu mode
// reads it again, since a message element may close itself and change it.
void DrawMenuElements() {
  if (*menus::kMenuMode == kModeMessageBox) DrawMessageBox();
  if (*menus::kMenuMode == kModeMessagePage) DrawMessagePage();
  const uint32_t mode = *menus::kMenuMode;
  if ((mode == kModeNormal || mode == kModeShake) && CurrentPageId() == kRingLevelPage) {
    DrawPageMarker();
  }
  DrawPageTitleBox(kTitleBoxCentre);
  if (*menus::kNoticeLineShown != 0) DrawNoticeLine();
  DrawBackdropOver();
  if (*menus::kMenuMode == kModeMarkerGrowth) DrawPageMarker();
  DrawPromptIconsA();
  DrawPromptIconsB();
  DrawScoreStatus();
  DrawMenuDecorations();
}

}  // namespace

void DrawUiSprite(uint32_t rect, uint32_t material) {
  vdk::guest::Enter<"DrawUiSprite">();
  const vdk::GuestPtr<UiSpriteRect> r{rect};
  render::passes::kDrawScreenSprite(*kCurrentTextView, r->left, r->top, r->right, r->bottom,
                                    r->u_left, r->u_right, r->v_top, r->v_bottom, material);
}

void DrawBackdropUnder() {
  vdk::guest::Enter<"DrawBackdropUnder">();
  DrawBackdrop(kUnderAlphaReference);
}

void DrawBackdropOver() {
  vdk::guest::Enter<"DrawBackdropOver">();
  DrawBackdrop(kOverAlphaReference);
}

void DrawCurrentPage() {
  vdk::guest::Enter<"DrawCurrentPage">();
  switch (CurrentPageId()) {
    case 0: DrawNameEntryPage(); return;
    case 1: DrawSavedGamesPage(); return;
    case 2: DrawRingLevelPage(); return;
    case 3: DrawTopMenuPage(); return;
    case 5: DrawTextSheetPage(); return;
    case 6: DrawChoiceListPage(); return;
    case 8: DrawSoundVolumePage(); return;
    case 9: DrawSpacedListPage(); return;
    case 11: DrawUnlockListPage(); return;
    case 12: DrawUnlockGridPage(); return;
    case 13: DrawPicturePage(); return;
    case 14: DrawSaveSlotPage(); return;
    case 15: DrawCodePage(); return;
    case 17:
    case 18:
    case 19:
    case 21:
    case 22: DrawFirstItemPage(); return;
    case 20:
    case 23: DrawItemChoicePage(); return;
    case 24: DrawLeaderboardPage(); return;
    case 25: DrawTextSetPage(); return;
    case 27: DrawCodeLinePage(); return;
    default: DrawMenuListPage(); return;
  }
}

void RunUiFrame(uint32_t view) {
  vdk::guest::Enter(kRunUiFrame);
  *kCurrentTextView = view;
  UpdateHighlightPulse();
  menus::DispatchMenuInput();

  const uint32_t page = CurrentPageId();
  if (page == kCodeLinePage) {
    *menus::kMenuMode = kModeNormal;
    DrawBlankScreen(view);
  } else {
    if (page == kTextSheetPage) {
      DrawTextSheetBackdrop();
    } else if (page == kLeaderboardPage) {
      DrawLeaderboardBackdrop();
    } else if (page == kTextSetPage) {
      DrawTextSetBackdrop();
    } else if (page == kPicturePage) {
      DrawPicturePageBackground();
    } else {
      DrawBackdropUnder();
    }
    StepMenuAnimation(*menus::kMenuMode);
  }

  DrawCurrentPage();
  if (!FillsTheScreen(CurrentPageId())) DrawMenuElements();
  if (*menus::kMenuMode == kModeSixPanel) DrawModeSixPanel();
}
VDK_GUEST_FUNCTION(kRunUiFrame, RunUiFrame);

}  // namespace tavo::frontend::ui
