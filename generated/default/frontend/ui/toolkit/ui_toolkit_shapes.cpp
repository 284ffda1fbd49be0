// The toolkit's shapes: the filled rectangle, the nine-piece frame of the icon atlas and the list
// scroll markers.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

void DrawScrollMarkerSprite(const UiSpriteRect& r) {
  render::passes::kDrawScreenSprite(*kCurrentTextView, r.left, r.top, r.right, r.bottom, r.u_left,
                                    r.u_right, r.v_top, r.v_bottom, *menus::kIconMaterial);
}

}  // namespace

// The edges come as left, right, top, bottom, unlike DrawUiFrame's left, top, right, bottom.
void FillUiRect(float left, float right, float top, float bottom, uint32_t colour) {
  vdk::guest::Enter<"FillUiRect">();
  // The colour's top byte becomes the render alpha, so 0x80FFFFFF sets 128.
  render::passes::kSetRenderAlpha(static_cast<double>(static_cast<float>(colour >> 24)));
  const uint32_t view = *kCurrentTextView;
  const TextViewSize size = CurrentTextViewSize();
  const double w = static_cast<double>(size.width);
  const double h = static_cast<double>(size.height);
  const double k = kUiToolkit->screen_to_pixel;
  // Each edge is scaled by the current view's size: on a view 1280 wide, with a factor of 0.01, a
  // left of 50 becomes pixel 640.
  render::passes::kDrawScreenColorRect(view, static_cast<float>(static_cast<double>(left) * w * k),
                                       static_cast<float>(static_cast<double>(right) * w * k),
                                       static_cast<float>(static_cast<double>(top) * h * k),
                                       static_cast<float>(static_cast<double>(bottom) * h * k),
                                       *menus::kFillMaterial, colour);
  // The alpha is render state that outlasts this call. It goes back to the full value, not to
  // whatever the caller had set before.
  render::passes::kSetRenderAlpha(static_cast<double>(static_cast<float>(*kFullAlpha)));
}

// Corners keep the border's size while the edges and the middle stretch. With a border of 2, a
// frame from 10 to 90 is cut at 10, 12, 88 and 90; a side shorter than two borders would make the
// inner cuts cross.
void DrawUiFrame(float left, float top, float right, float bottom) {
  vdk::guest::Enter<"DrawUiFrame">();
  const UiToolkitBlock& k = *kUiToolkit;
  const float b = k.frame_border;
  // The cuts of the rectangle and of the atlas cell, left to right and top to bottom.
  const float xs[4] = {left, left + b, right - b, right};
  const float ys[4] = {top, top + b, bottom - b, bottom};
  const uint32_t view = *kCurrentTextView;
  const uint32_t material = *menus::kIconMaterial;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Rectangle and atlas cuts share the same indices, so frame_u and frame_v must list their
      // four cuts in the same left to right and top to bottom order.
      render::passes::kDrawScreenSprite(view, xs[column], ys[row], xs[column + 1], ys[row + 1],
                                        k.frame_u[column], k.frame_u[column + 1], k.frame_v[row],
                                        k.frame_v[row + 1], material);
    }
  }
}

void DrawListScrollMarkers() {
  vdk::guest::Enter<"DrawListScrollMarkers">();
  const vdk::GuestPtr<menus::FrontEndPage> page = menus::CurrentPage();
  if (page->itemCount < page->visibleRows) return;
  if (page->firstVisible != 0) DrawScrollMarkerSprite(kUiToolkit->more_above);
  const vdk::GuestPtr<menus::FrontEndPage> again = menus::CurrentPage();
  // With 15 items and 10 visible rows, a first row of 4 shows both markers, since 14 is below 15,
  // and 5 shows only the upper one. A list that exactly fills its rows and starts at 0 gets
  // neither.
  if (again->firstVisible + again->visibleRows < again->itemCount)
    DrawScrollMarkerSprite(kUiToolkit->more_below);
}

}  // namespace tavo::frontend::ui
