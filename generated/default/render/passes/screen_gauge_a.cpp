// The first screen gauge: a pie sector on its own fan buffer, a three-piece frame whose middle
// stretches with the bar's maximum, an optional icon, and the bar filled from its right end.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource_locks.h>

#include "image_constants.h"
#include "render/core/device/device_records.h"
#include "render/passes/gauge_drawing_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_records.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;

// Draws the first gauge in three layers while its alpha word is not 0. DrawScreenGaugeA copies the
// state, lets BeginGauge fill the scales, and derives one LayoutMap that the sector, icon and bar
// share, so they keep their places relative to the reference rectangle. DrawSector goes first and
// uses its own vertex buffer and counter; the frame quads and then the bar follow through the
// shared gauge helpers. The bar's maximum sets how far the left parts move left, while value over
// maximum sets the fill. EndGauge closes what a successful BeginGauge opened.
constexpr uint32_t kTriangleFan = 5;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The layout map of gauge A: x from the reference's left edge, y from its top edge.
struct LayoutMap {
  float rx0, ry0, sx, sy, x0, y0;
  float X(float x) const { return (x - rx0) * sx + x0; }
  // The subtraction is reversed against X, so a smaller source y gives a larger result: with ry0
  // 0.5, sy 200 and y0 40, a y of 0.3 maps to 80.
  float Y(float y) const { return (ry0 - y) * sy + y0; }
};

// The sector: a fan from its centre over the rim from the first rim angle to the sweep's end, at
// most 12 steps, in the gauge's colour.
void DrawSector(const LayoutMap& map, float sector, uint32_t colour, const GaugeScales& s) {
  const GaugeRect box = *kGaugeASectorBox;
  const float xl = map.X(box.x0);
  const float xr = map.X(box.x1);
  const float yt = map.Y(box.y0);
  const float yb = map.Y(box.y1);
  const float centre = *image::kHalf;
  const float cx = (xr + xl) * centre;
  const float cy = (yt + yb) * centre;
  const float rx = xr - cx;
  const float ry = yb - cy;
  const GaugeRect texture_centre = *kGaugeASectorCentre;
  const GaugeRect extent = *kGaugeASectorExtent;
  const float uc = texture_centre.x0;
  const float vc = texture_centre.y0;
  // Both texture radii are signed. At cosine 1 the rim lies on xr with u at extent.x1, and at sine
  // -1 it lies on yb with v at extent.y1, which keeps the texture upright against the position.
  const float ur = float{extent.x1} - uc;
  const float vr = vc - float{extent.y1};
  const float end = sector * *kGaugeSectorSweep + *kGaugeSectorStart;

  const uint32_t buffer = *kGaugeFanBuffer;
  if (buffer == 0) return;
  uint32_t data = 0;
  // A positive counter means an earlier draw has used the buffer: it is locked without flags, z
  // and w are written again and the counter restarts. Otherwise the no-overwrite lock is taken and
  // z and w stay as the buffer holds them, since the vertex writes below leave both alone.
  if (static_cast<int32_t>(uint32_t{*kGaugeFanCounter}) > 0) {
    data = g::LockVertexBuffer(buffer, 0, 0, 0);
    *kGaugeFanData = data;
    if (data != 0) {
      const vdk::be_f32 zero = *image::kZero;
      const vdk::be_f32 w = *kScreenVertexW;
      for (uint32_t i = 0; i < kGaugeFanRefill; ++i) {
        vdk::GuestPtr<ScreenVertex>(data)[i].z = zero;
        vdk::GuestPtr<ScreenVertex>(data)[i].w = w;
      }
    }
    *kGaugeFanCounter = 0;
  } else {
    data = g::LockVertexBuffer(buffer, 0, 0, g::lock_flag::kNoOverwrite);
    *kGaugeFanData = data;
  }
  const vdk::GuestPtr<ScreenVertex> fan{data};
  // The cosine and sine stay double; each product with them is rounded to single once.
  const auto rim = [&](uint32_t i, double angle) {
    const double c = vdk::crt::Cos(angle);
    const double sn = vdk::crt::Sin(angle);
    const auto product = [](double a, float b) {
      return static_cast<float>(vdk::ppc::RoundToSingle(a * b));
    };
    ScreenVertex& vertex = fan[i];
    vertex.x = (cx + product(c, rx)) * s.px;
    vertex.y = (cy - product(sn, ry)) * s.py;
    vertex.u = uc + product(c, ur);
    vertex.v = vc + product(sn, vr);
    vertex.colour = colour;
  };
  uint32_t steps = 0;
  if (data != 0) {
    ScreenVertex& middle = fan[0];
    middle.x = cx * s.px;
    // The middle vertex sits one unit further along y than the point the rim is measured from; its
    // texture coordinates are not shifted with it.
    middle.y = (cy + float{*image::kOne}) * s.py;
    middle.u = uc;
    middle.v = vc;
    middle.colour = colour;
    rim(1, *kGaugeSectorFirstAngle);
    float angle = *kGaugeSectorStart;
    const float step = *kGaugeSectorStep;
    // The last rim vertex is clamped to the end angle. With a start of 0, a step of 30 and an end
    // of 70, the angles are 30, 60 and 70, so steps is 3 and the fan has 5 vertices. The step
    // bound also ends the loop if the end is never reached.
    while (steps < kGaugeSectorSteps) {
      angle = angle + step;
      const bool last = end <= angle;
      rim(2 + steps, last ? end : angle);
      ++steps;
      if (last) break;
    }
  }
  // This part also runs when the lock gave 0: steps is then 0, and a fan of two vertices holds no
  // triangle.
  g::UnlockVertexBuffer(buffer);
  const uint32_t device = *core::kRenderDevice;
  g::SetStreamSource(device, 0, buffer, 0, kScreenVertexStride, 1);
  g::DrawVertices(device, kTriangleFan, 0, steps + 2);
  *kGaugeFanCounter = *kGaugeFanCounter + kGaugeFanRefill;
}

}  // namespace

void DrawScreenGaugeA() {
  vdk::guest::Enter(kDrawScreenGaugeA);
  const uint32_t alpha = *kGaugeAlphaA;
  if (alpha == 0) return;
  const GaugeStateA state = *kGaugeStateA;
  GaugeSetup setup{};
  // A false result leaves before anything is drawn and without EndGauge, which is reserved for a
  // gauge that was begun.
  if (!BeginGauge(state.material, setup)) return;
  const int32_t icon = GaugeIconNumber(state.icon);
  const GaugeScales& s = setup.scales;
  const uint32_t colour = alpha | kWhite;
  const float zero = *image::kZero;
  const float height = *kGaugeHeight;

  const GaugeRect r = *kGaugeReference;
  const float right = state.right;
  const float bottom = state.bottom;
  const LayoutMap map{
      r.x0, r.y0, s.sx, s.sy, (right - s.gauge_width) * s.ux, (bottom - height) * s.uy};
  const float xr = right * s.ux;
  const float yb = bottom * s.uy;

  // The stretch of the middle piece with the bar's maximum.
  const GaugeRect bar_right = *kGaugeABarRightBox;
  const GaugeRect bar_left = *kGaugeABarLeftBox;
  const GaugeRect frame_left = *kGaugeAFrameLeft;
  const GaugeRect frame_middle = *kGaugeAFrameMiddle;
  const float p = float{bar_right.x1} - float{r.x0};
  const float q = (float{bar_left.x0} - float{frame_left.x0}) + (float{r.x1} - float{bar_right.x1});
  const float mid = ((s.group_width * *image::kImageFloat9388 - q * s.sx) * float{state.maximum}) *
                        *kGaugeStretchFactor -
                    p * s.sy;
  // The test is on mid before the overlap of the left piece is taken off. It decides both whether
  // the middle piece is drawn and where the left piece joins.
  const bool stretched = mid > zero;
  const float stretch = stretched ? mid - (float{frame_left.x1} - float{bar_left.x1}) * s.sx : zero;

  GaugeBar bar{};
  bar.e1 = map.X(bar_right.x1);
  bar.e2 = map.X(bar_right.x0);
  // The two left edges move by the stretch and the two right edges stay, so the bar grows
  // leftwards.
  bar.e3 = map.X(bar_left.x1) - stretch;
  bar.e4 = map.X(bar_left.x0) - stretch;
  bar.top = map.Y(bar_right.y0);
  bar.bottom = map.Y(bar_right.y1);
  // The fill edge is measured back from the right end: with e1 200, e4 100, value 30 and maximum
  // 40 it is 125.
  bar.fill = bar.e1 - (bar.e1 - bar.e4) * (float{state.value} / float{state.maximum});
  bar.right = *kGaugeABarRight;
  bar.middle = *kGaugeABarMiddle;
  bar.left = *kGaugeABarLeft;

  if (float{state.sector} > zero) DrawSector(map, state.sector, colour, s);

  // Four is the most this can hold: the reference piece, the middle, the left piece and the icon.
  // A new piece needs a larger array and a larger vertex reservation below.
  GaugeQuad quads[4];
  uint32_t count = 0;
  quads[count++] = QuadOf(map.x0, map.y0, xr, yb, r);
  // The piece's height comes from the ratio of texture heights: 0.25 against a reference of 0.5 at
  // a height of 80 gives 40 units above the bottom.
  const float piece_top = yb - (((float{frame_middle.y1} - float{frame_middle.y0}) * height) /
                                (float{r.y1} - float{r.y0})) *
                                   s.uy;
  if (stretched) quads[count++] = QuadOf(map.x0 - stretch, piece_top, map.x0, yb, frame_middle);
  // Without a stretch the left piece joins the reference piece directly, so no gap is left where
  // the middle would be.
  const float left_right = stretched ? map.x0 - stretch : map.x0;
  const float left_width =
      (((float{frame_left.x1} - float{frame_left.x0}) * s.gauge_width) / s.w) * s.ux;
  quads[count++] = QuadOf(left_right - left_width, piece_top, left_right, yb, frame_left);
  if (icon != 0) {
    const GaugeRect box = *kGaugeAIconBox;
    quads[count++] =
        QuadOf(map.X(box.x0), map.Y(box.y0), map.X(box.x1), map.Y(box.y1), *kGaugeAIcon);
  }
  // The frame reserves and advances 16 vertices whatever it draws.
  DrawGaugeQuads(quads, count, 4 * count, 16, colour, s);
  DrawGaugeBar(bar, colour, s);
  EndGauge(setup);
}
VDK_GUEST_FUNCTION(kDrawScreenGaugeA, DrawScreenGaugeA);

}  // namespace tavo::render::passes
