// The screen gauges' shared set-up, quad batches and bar.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/gauge_drawing_internal.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

// Call EndGauge only after a true result: on false the saved words in setup have not been filled.
bool BeginGauge(uint32_t material, GaugeSetup& setup) {
  if (material == 0) return false;
  vdk::guest::StackLocal<core::RenderViewGroupHeader> group;
  // The group number is narrowed to 16 bits and then read as signed, so 0xFFFF selects -1.
  core::kCopyRenderViewGroup(static_cast<int16_t>(uint16_t{*engine::game::kGaugeViewGroup}),
                             group.address());
  const int32_t a = static_cast<int32_t>(uint32_t{group->height});
  const int32_t b = static_cast<int32_t>(uint32_t{group->width});
  // Without a size there is nothing to lay the gauge out on.
  if (a == 0 || b == 0) return false;
  GaugeScales& s = setup.scales;
  const float unit = *image::kOne;
  const float fa = static_cast<float>(a);
  const float fb = static_cast<float>(b);
  const float c0 = *image::kImageFloat92EC;
  s.px = unit / fb;
  s.py = unit / fa;
  s.ux = fb * c0;
  s.uy = fa * c0;
  s.group_width = fb;
  const GaugeRect r = *kGaugeReference;
  const float height = *kGaugeHeight;
  s.w = float{r.x1} - float{r.x0};
  // Height is y0 minus y1, so the reference rectangle has its larger y in y0, unlike x, where x1
  // is the larger.
  s.h = float{r.y0} - float{r.y1};
  // py * fb is the group's width over its height, so the gauge keeps the reference proportions
  // corrected for that aspect. For a 1280 x 720 group, a 200 x 50 reference and height 10, this is
  // 10 * 112.5 / 50 = 22.5.
  s.gauge_width = (height * (s.w / (s.py * fb))) / s.h;
  s.sx = (s.gauge_width / s.w) * s.ux;
  s.sy = height * (s.uy / s.h);

  setup.object_params = SuspendObjectShaderParams();
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  // Saved before it is cleared, so that EndGauge can put it back.
  setup.record = context->scene;
  context->scene = 0;
  MakeScreenMaterialCurrent(material, kScreenFlagsNoCull);
  geometry::kApplyImmediateMaterialStates();
  BindScreenShaders();
  return true;
}

void EndGauge(const GaugeSetup& setup) {
  ResumeObjectShaderParams(setup.object_params);
  (*core::kRenderContextPointer)->scene = setup.record;
}

// reserve must cover 4 * count vertices, since the loops write that many without a further check.
void DrawGaugeQuads(const GaugeQuad* quads, uint32_t count, uint32_t reserve, uint32_t advance,
                    uint32_t colour, const GaugeScales& scales) {
  if (LockScreenRingFor(reserve) != 0) {
    for (uint32_t i = 0; i < 4 * count; ++i)
      ScreenRingVertex(i)->colour = colour;
    for (uint32_t q = 0; q < count; ++q) {
      const GaugeQuad& quad = quads[q];
      const float xs[4] = {quad.x0, quad.x0, quad.x1, quad.x1};
      const float ys[4] = {quad.y0, quad.y1, quad.y1, quad.y0};
      const float us[4] = {quad.u0, quad.u0, quad.u1, quad.u1};
      const float vs[4] = {quad.v0, quad.v1, quad.v1, quad.v0};
      for (uint32_t k = 0; k < 4; ++k) {
        ScreenVertex& vertex = *ScreenRingVertex(4 * q + k);
        vertex.x = xs[k] * scales.px;
        vertex.y = ys[k] * scales.py;
        vertex.u = us[k];
        vertex.v = vs[k];
      }
    }
  }
  UnlockScreenRing();
  // The ring count is the first vertex of this draw, so it may grow only afterwards: at 16, two
  // quads draw 8 vertices from 16 on.
  DrawScreenRingQuads(*kScreenRingCount, 4 * count);
  *kScreenRingCount = *kScreenRingCount + advance;
}

// The edges run from e4 on the left to e1 on the right. With e4 to e1 at 0, 10, 90, 100 and fill
// 40, the right segment is whole, the middle one runs from 40 to 90 and the left one is skipped.
// For a middle texture from 0 to 1, its u starts at 1 - 50 / 80 = 0.375.
void DrawGaugeBar(const GaugeBar& bar, uint32_t colour, const GaugeScales& scales) {
  struct Segment {
    float left, right;
    const GaugeRect* texture;
    bool always_cut;
  };
  const Segment segments[3] = {{bar.e2, bar.e1, &bar.right, false},
                               {bar.e3, bar.e2, &bar.middle, false},
                               {bar.e4, bar.e3, &bar.left, true}};
  GaugeQuad quads[3];
  uint32_t drawn = 0;
  const float f = bar.fill;
  for (const Segment& segment : segments) {
    // Written as a negated comparison so that a NaN fill skips the segment too; a fill exactly on
    // the right end gives no zero-width quad.
    if (!(f < segment.right)) continue;
    const GaugeRect& t = *segment.texture;
    const float tx0 = t.x0;
    const float tx1 = t.x1;
    float left = segment.left;
    float u0 = tx0;
    if (segment.always_cut || f >= segment.left) {
      left = f;
      u0 = tx1 - ((segment.right - f) * (tx1 - tx0)) / (segment.right - segment.left);
    }
    quads[drawn++] = {left, bar.top, segment.right, bar.bottom, u0, t.y0, tx1, t.y1};
  }
  DrawGaugeQuads(quads, drawn, 4 * drawn, 4 * drawn, colour, scales);
}

// A value of -2.7 gives -2. Going through 64 bits makes large values wrap instead of saturating at
// 32 bits: 4294967296 gives 0.
int32_t GaugeIconNumber(float value) {
  return static_cast<int32_t>(static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value)));
}

}  // namespace tavo::render::passes
