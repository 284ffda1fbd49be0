// The screen material quads: a pixel rectangle of a target mapped to 0..1 with a texture
// rectangle, in the material's colour with the render alpha, and a quad of given corners with the
// whole texture, opaque; each drawn at once from the screen vertex ring.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/colour_bytes.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {

struct QuadVertex {
  float x, y, u, v;
};

// The material current and applied with culling off, the screen shaders bound, the four vertices
// written in one colour at the ring count and drawn; the object shader parameters are off for the
// draw and on again after it when they were.
void DrawMaterialQuad(uint32_t material, const QuadVertex (&vertices)[4], uint32_t colour) {
  MakeScreenMaterialCurrent(material, kScreenFlagsNoCull);
  geometry::kApplyImmediateMaterialStates();
  BindScreenShaders();
  if (LockScreenRingFor(4) != 0) {
    for (uint32_t i = 0; i < 4; ++i) {
      ScreenVertex& vertex = *ScreenRingVertex(i);
      vertex.x = vertices[i].x;
      vertex.y = vertices[i].y;
      vertex.colour = colour;
      vertex.u = vertices[i].u;
      vertex.v = vertices[i].v;
    }
  }
  UnlockScreenRing();
  const uint32_t remembered = SuspendObjectShaderParams();
  const uint32_t n = *kScreenRingCount;
  DrawScreenRingQuads(n, 4);
  *kScreenRingCount = n + 4;
  ResumeObjectShaderParams(remembered);
}

}  // namespace

void DrawScreenRectQuad(uint32_t target, float left, float right, float top, float bottom,
                        float u_right, float u_left, float v_bottom, float v_top,
                        uint32_t material) {
  vdk::guest::Enter(kDrawScreenRectQuad);
  // Without a material there are no states to apply; without a size no space to map into.
  const ScreenSize size = ReadScreenMetrics(target);
  if (material == 0 || !size.valid) return;
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  const vdk::GuestPtr<geometry::Material> m{material};
  const float unit = *image::kOne;
  const float rw = unit / size.w;
  const float rh = unit / size.h;
  const float x0 = (left + size.ox) * rw;
  const float x1 = (right + size.ox) * rw;
  const float y0 = (top + size.oy) * rh;
  const float y1 = (bottom + size.oy) * rh;
  const QuadVertex vertices[4] = {{x0, y0, u_left, v_top},
                                  {x1, y0, u_right, v_top},
                                  {x1, y1, u_right, v_bottom},
                                  {x0, y1, u_left, v_bottom}};
  const float alpha = float{m->colour_a[3]} * context->render_alpha;
  const uint32_t colour = PackColour(alpha, m->colour_a[0], m->colour_a[1], m->colour_a[2]);
  const uint32_t record = context->scene;
  context->scene = 0;
  DrawMaterialQuad(material, vertices, colour);
  context->scene = record;
}
VDK_GUEST_FUNCTION(kDrawScreenRectQuad, DrawScreenRectQuad);

void DrawScreenMaterialQuad(float left, float right, float top, float bottom, uint32_t unused,
                            uint32_t material) {
  vdk::guest::Enter(kDrawScreenMaterialQuad);
  (void)unused;
  if (material == 0) return;
  const vdk::GuestPtr<geometry::Material> m{material};
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const QuadVertex vertices[4] = {{left, top, zero, one},
                                  {right, top, one, one},
                                  {right, bottom, one, zero},
                                  {left, bottom, zero, zero}};
  const uint32_t colour =
      0xFF000000u | PackColourRgb(m->colour_a[0], m->colour_a[1], m->colour_a[2]);
  DrawMaterialQuad(material, vertices, colour);
}
VDK_GUEST_FUNCTION(kDrawScreenMaterialQuad, DrawScreenMaterialQuad);

void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material) {
  DrawScreenRectQuad(view, pairs.first[0], pairs.first[1], pairs.second[0], pairs.second[1],
                     pairs.third[0], pairs.third[1], pairs.fourth[0], pairs.fourth[1], material);
}

}  // namespace tavo::render::passes
