// The screen sprite: a rectangle in layout units mapped through the metrics into the screen
// shader's 0..1 space, in the colour the material preparation leaves, drawn at once from the
// screen vertex ring.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

void DrawScreenSprite(uint32_t metrics, float left, float top, float right, float bottom,
                      float u_left, float u_right, float v_top, float v_bottom, uint32_t material) {
  vdk::guest::Enter(kDrawScreenSprite);
  // Without a material there is nothing to make current; without a size nothing to map into.
  const ScreenSize size = ReadScreenMetrics(metrics);
  if (material == 0 || !size.valid) return;
  const ScreenEdges mapped = MapLayoutRect(size, {left, top, right, bottom});
  const float unit = *image::kOne;
  const float rw = unit / size.w;
  const float rh = unit / size.h;
  const float x0 = mapped.left * rw;
  const float x1 = mapped.right * rw;
  const float y0 = mapped.top * rh;
  const float y1 = mapped.bottom * rh;

  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  MakeScreenMaterialCurrent(material, kScreenFlagsNoCullTinted);
  const uint32_t record = context->scene;
  context->scene = 0;
  kPrepareImmediateMaterial();
  context->translucent_texture_flag = 1;
  geometry::kApplyImmediateMaterialStates();
  BindScreenShaders();

  if (LockScreenRingForQuad() != 0) {
    const uint32_t colour = context->packed_colour;
    for (uint32_t i = 0; i < 4; ++i)
      ScreenRingVertex(i)->colour = colour;
    const float v_first = unit - v_top;
    const float v_second = unit - v_bottom;
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u_left, u_right, u_right, u_left};
    const float vs[4] = {v_first, v_first, v_second, v_second};
    WriteScreenQuadCorners(xs, ys, us, vs);
  }
  UnlockScreenRing();
  const uint32_t remembered = SuspendObjectShaderParams();
  const uint32_t n = *kScreenRingCount;
  DrawScreenRingQuads(n, 4);
  *kScreenRingCount = n + 4;
  ResumeObjectShaderParams(remembered);
  context->scene = record;
}
VDK_GUEST_FUNCTION(kDrawScreenSprite, DrawScreenSprite);

}  // namespace tavo::render::passes
