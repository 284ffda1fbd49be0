// The second screen gauge: a frame from its own anchor leftwards to the anchor mirrored from the
// first gauge's position, one of five numbered icons and the bar filled from its right end.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/passes/gauge_drawing_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_records.h"

namespace tavo::render::passes {

// Draws the second gauge between two independent anchors: its own right edge, and a left edge
// computed from the first gauge's state, which is read even if that gauge is not being drawn. The
// frame's right piece, the icon and the bar's right end hang on the first anchor, the bar's left
// end on the second, and the middle piece fills the space between. The maximum therefore affects
// the fill alone and not the length. BeginGauge must succeed before any drawing, and EndGauge
// follows the quads and the bar.
void DrawScreenGaugeB() {
  vdk::guest::Enter(kDrawScreenGaugeB);
  const uint32_t alpha = *kGaugeAlphaB;
  if (alpha == 0) return;
  const GaugeStateB state = *kGaugeStateB;
  GaugeSetup setup{};
  if (!BeginGauge(state.material, setup)) return;
  const int32_t icon = GaugeIconNumber(state.icon);
  const GaugeScales& s = setup.scales;
  const uint32_t colour = alpha | 0x00FFFFFF;
  const float height = *kGaugeHeight;

  const float xr = float{state.right} * s.ux;
  const float yb = float{state.bottom} * s.uy;
  const GaugeRect q = *kGaugeBFrameRight;
  const float wq = float{q.x1} - float{q.x0};
  const float hq = float{q.y0} - float{q.y1};
  const float x0 = xr - wq * s.sx;
  const float y0 = yb - hq * s.sy;
  // X and Y carry the right piece's texture rectangle onto its screen rectangle: q.x0 gives x0 and
  // q.x1 gives xr, q.y0 gives y0 and q.y1 gives yb.
  const auto X = [&](float x) { return (x - float{q.x0}) * s.sx + x0; };
  const auto Y = [&](float y) { return (float{q.y0} - y) * s.sy + y0; };
  const float xl = (*image::kImageFloat5DC0 - float{kGaugeStateA->right}) * s.ux;

  const GaugeRect frame_left = *kGaugeBFrameLeft;
  const GaugeRect frame_middle = *kGaugeBFrameMiddle;
  const GaugeRect r = *kGaugeReference;
  const float wl = float{frame_left.x1} - float{frame_left.x0};
  // This puts the joint one left-piece width to the right of xl: with x0 300, xl 100 and a scaled
  // width of 20 it is 120.
  const float x2 = x0 - ((x0 - xl) - wl * s.sx);
  const float left_edge = x2 - ((wl * s.gauge_width) / wq) * s.ux;
  const float piece_top = yb - (((float{frame_middle.y1} - float{frame_middle.y0}) * height) /
                                (float{r.y1} - float{r.y0})) *
                                   s.uy;
  // The unsigned compare covers both ends: icon 0 becomes 0xFFFFFFFF and fails like a number above
  // the count, so the table index below stays in range.
  const bool has_icon = static_cast<uint32_t>(icon - 1) < kGaugeBIconCount;

  const GaugeRect bar_right = *kGaugeBBarRightBox;
  const GaugeRect bar_left_texture = *kGaugeBBarLeft;
  GaugeBar bar{};
  bar.e1 = X(bar_right.x1);
  bar.e2 = X(bar_right.x0);
  bar.e4 = xl + (float{kGaugeBBarLeftEnd->x0} - float{frame_left.x0}) * s.sx;
  bar.e3 = bar.e4 + (float{bar_left_texture.x1} - float{bar_left_texture.x0}) * s.sx;
  bar.top = Y(bar_right.y0);
  bar.bottom = Y(bar_right.y1);
  bar.fill = bar.e1 - (float{state.value} / float{state.maximum}) * (bar.e1 - bar.e4);
  bar.right = *kGaugeBBarRight;
  bar.middle = *kGaugeBBarMiddle;
  bar.left = bar_left_texture;

  GaugeQuad quads[4];
  uint32_t count = 0;
  quads[count++] = QuadOf(x0, y0, xr, yb, q);
  quads[count++] = QuadOf(x2, piece_top, x0, yb, frame_middle);
  quads[count++] = QuadOf(left_edge, piece_top, x2, yb, frame_left);
  if (has_icon) {
    const GaugeRect box = *kGaugeBIconBox;
    quads[count++] = QuadOf(X(box.x0), Y(box.y0), X(box.x1), Y(box.y1), kGaugeBIcons[icon - 1]);
  }
  // Reserved and drawn vertices are equal here, 12 without an icon and 16 with one.
  DrawGaugeQuads(quads, count, 4 * count, 4 * count, colour, s);
  DrawGaugeBar(bar, colour, s);
  EndGauge(setup);
}
VDK_GUEST_FUNCTION(kDrawScreenGaugeB, DrawScreenGaugeB);

}  // namespace tavo::render::passes
