// The picture backdrops of the text sheet (page 5), the leaderboard (page 24) and the text set
// (page 25, one picture of a pair): the page's picture over the whole view, before the page.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

// The blend mode of a page picture's stage 0.
constexpr uint8_t kPictureBlendMode = 2;
// How many pictures page 25 chooses from.
constexpr uint32_t kTextSetPictureCount = 2;

// The material over the full view at full alpha; a page whose picture is not loaded (material
// 0) draws nothing.
void DrawPagePictureOverView(uint32_t material) {
  if (material == 0) return;
  render::geometry::SetMaterialStageBlendMode(material, 0, kPictureBlendMode);
  render::passes::kSetRenderAlpha(static_cast<double>(static_cast<float>(*kFullAlpha)));
  const float extent = *kFullViewExtent;
  const float unit = *kDefaultScale;
  render::passes::kDrawScreenSprite(*kCurrentTextView, 0.0f, 0.0f, extent, extent, 0.0f, unit, 0.0f,
                                    unit, material);
}

}  // namespace

void DrawTextSheetBackdrop() {
  vdk::guest::Enter<"DrawTextSheetBackdrop">();
  DrawPagePictureOverView(*menus::kTextSheetBackdropMaterial);
}

void DrawLeaderboardBackdrop() {
  vdk::guest::Enter<"DrawLeaderboardBackdrop">();
  DrawPagePictureOverView(*menus::kLeaderboardBackdropMaterial);
}

void DrawTextSetBackdrop() {
  vdk::guest::Enter<"DrawTextSetBackdrop">();
  // An unsigned test: a negative index is past the pair too.
  const uint32_t index = static_cast<uint32_t>(static_cast<int32_t>(*menus::kTextSetIndex));
  if (index >= kTextSetPictureCount) return;
  DrawPagePictureOverView(menus::kTextSetBackdropMaterials[index]);
}

}  // namespace tavo::frontend::ui
