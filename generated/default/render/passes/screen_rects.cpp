// The screen rectangles: the shared begin (mapping, material, shaders, four ring vertices with
// their colour) and the two drawers on it, the plain one without the depth test and the one
// rotated about its centre.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/passes/colour_bytes.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;

// Draws screen rectangles in two halves joined by a locked vertex ring. BeginScreenRect maps the
// edges, applies the material and writes the four colours; the drawer then adds positions and
// texture coordinates, unlocks, draws at the ring count and moves the count on by 4. Colours must
// be in place first because the drawers leave them alone. BeginScreenQuad offers the first half to
// guest callers through four memory cells.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kColourAlpha = 0xFF000000;

// The colour of the rectangle: white (or black without a stage-0 texture) above the opaque
// threshold of the render alpha, else the render alpha and the material's colour as bytes.
uint32_t RectColour(vdk::GuestPtr<geometry::Material> material, float render_alpha) {
  if (render_alpha > *image::kOpaqueRenderAlpha)
    return material->stages[0].texture.get().address() != 0 ? kOpaqueWhite : kOpaqueBlack;
  // The alpha is the render alpha alone; the material's fourth colour value plays no part.
  return PackColour(render_alpha, material->colour_a[0], material->colour_a[1],
                    material->colour_a[2]);
}

}  // namespace

// On false, nothing has been changed and rect keeps its input. On true, rect holds the mapped
// edges and the caller has to call UnlockScreenRing before drawing. True is also returned when the
// ring lock gave 0, which is why the drawers test kScreenRingData before writing.
bool BeginScreenRect(uint32_t metrics, ScreenEdges& rect, uint32_t material) {
  const ScreenSize size = ReadScreenMetrics(metrics);
  if (material == 0 || !size.valid) return false;
  rect = MapLayoutRect(size, rect);
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  MakeScreenMaterialCurrent(material, kScreenFlagsNoCullTinted);
  context::kOpenInstanceLightList();
  // The scene word is 0 while the states are applied and is put back before returning, so the
  // drawers already run with the old value.
  const uint32_t record = context->scene;
  context->scene = 0;
  geometry::kApplyImmediateMaterialStates();
  BindScreenShaders();
  context->translucent_texture_flag = 1;
  const uint32_t colour =
      RectColour(vdk::GuestPtr<geometry::Material>(material), context->render_alpha);
  if (LockScreenRingForQuad() != 0) {
    if (*kScreenGradientOn == 0) {
      for (uint32_t i = 0; i < 4; ++i)
        ScreenRingVertex(i)->colour = colour;
    } else {
      // The gradient takes its alpha from the packed colour and ignores the colour computed above.
      // With alpha 0x80 and bytes 0x10, 0x20, 0x30 the lower word is 0x80102030. In DrawScreenRect
      // vertices 0 and 1 are the top edge.
      const uint32_t alpha = context->packed_colour & kColourAlpha;
      const GradientColour& gradient = *kScreenGradientColour;
      const uint32_t lower = alpha | uint32_t{gradient.red} << 16 | uint32_t{gradient.green} << 8 |
                             uint32_t{gradient.blue};
      ScreenRingVertex(0)->colour = alpha | 0x00FFFFFF;
      ScreenRingVertex(1)->colour = alpha | 0x00FFFFFF;
      ScreenRingVertex(2)->colour = lower;
      ScreenRingVertex(3)->colour = lower;
    }
  }
  context->scene = record;
  return true;
}

// The four cells are both input and output. They are rewritten with the mapped edges on success
// and left alone on failure; there is no return value to tell the two apart.
void BeginScreenQuad(uint32_t metrics, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                     uint32_t material) {
  vdk::guest::Enter(kBeginScreenQuad);
  const uint32_t cells[4] = {left, top, right, bottom};
  for (const uint32_t cell : cells)
    if (cell == 0) return;
  ScreenEdges rect{vdk::guest::At<vdk::be_f32>(left), vdk::guest::At<vdk::be_f32>(top),
                   vdk::guest::At<vdk::be_f32>(right), vdk::guest::At<vdk::be_f32>(bottom)};
  if (!BeginScreenRect(metrics, rect, material)) return;
  vdk::guest::At<vdk::be_f32>(left) = rect.left;
  vdk::guest::At<vdk::be_f32>(top) = rect.top;
  vdk::guest::At<vdk::be_f32>(right) = rect.right;
  vdk::guest::At<vdk::be_f32>(bottom) = rect.bottom;
}
VDK_GUEST_FUNCTION(kBeginScreenQuad, BeginScreenQuad);

// Draws the whole texture over the rectangle. If the ring has no data the corner writes are
// skipped, but the unlock, the draw and the count still follow.
void DrawScreenRect(uint32_t metrics, float left, float top, float right, float bottom,
                    uint32_t material) {
  vdk::guest::Enter(kDrawScreenRect);
  ScreenEdges rect{left, top, right, bottom};
  if (!BeginScreenRect(metrics, rect, material)) return;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  if (*kScreenRingData != 0) {
    const float xs[4] = {rect.left, rect.right, rect.right, rect.left};
    const float ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    const float us[4] = {zero, one, one, zero};
    // The texture runs upwards: the top edge takes v 1 and the bottom edge v 0.
    const float vs[4] = {one, one, zero, zero};
    WriteScreenQuadCorners(xs, ys, us, vs);
  }
  UnlockScreenRing();
  const uint32_t remembered = SuspendObjectShaderParams();
  BindScreenRingStream();
  const uint32_t device = *core::kRenderDevice;
  // A reference into the state cache, so each device call is paired with a cache write; changing
  // one without the other would make later comparisons skip a needed call.
  vdk::be_u32& depth = geometry::kRenderStateCache->depth_enable;
  if (depth != 0) {
    g::SetRenderState(device, g::rs::kDepthEnable, 0);
    depth = 0;
  }
  const uint32_t n = *kScreenRingCount;
  g::DrawIndexedVertices(device, 4, static_cast<int32_t>(n), 0, 6);
  // The cached value is 0 at this point, so the depth test is on after the draw even if it was off
  // before.
  if (depth != 1) {
    g::SetRenderState(device, g::rs::kDepthEnable, 1);
    depth = 1;
  }
  *kScreenRingCount = n + 4;
  ResumeObjectShaderParams(remembered);
}
VDK_GUEST_FUNCTION(kDrawScreenRect, DrawScreenRect);

// Rotates the mapped rectangle about its centre by placing each corner at an angle on a circle
// through all four. No depth state is set here, unlike in DrawScreenRect.
void DrawRotatedScreenRect(uint32_t metrics, float left, float top, float right, float bottom,
                           float u0, float u1, float v0, float v1, float angle, uint32_t material) {
  vdk::guest::Enter(kDrawRotatedScreenRect);
  ScreenEdges rect{left, top, right, bottom};
  if (!BeginScreenRect(metrics, rect, material)) return;
  // Read again because BeginScreenRect does not hand the size back; it has already refused metrics
  // without a valid size.
  const ScreenSize size = ReadScreenMetrics(metrics);
  const float half = *image::kHalf;
  const float dx = rect.right - rect.left;
  const float dy = rect.bottom - rect.top;
  const float cx = vdk::ppc::MultiplyAddSingle(dx, half, rect.left);
  const float cy = vdk::ppc::MultiplyAddSingle(dy, half, rect.top);
  const float radius = std::sqrt(vdk::ppc::MultiplyAddSingle(dy, dy, dx * dx)) * half;
  const float theta = vdk::crt::Atanf(dy / dx);
  const float rho = -angle;
  const float quarter = *kRotatedCornerAngle;
  const float a1 = theta + rho;
  // Corners 1 and 2 lie at plus and minus theta, and corners 0 and 3 add the constant. For an 80
  // by 60 rectangle at angle 0 the radius is 50, and corners 1 and 2 are the centre plus (40, 30)
  // and (40, -30).
  const float angles[4] = {(quarter + rho) - theta, a1, rho - theta, a1 + quarter};
  const float unit = *image::kOne;
  const float us[4] = {u0, u1, u1, u0};
  // Both v values are flipped: v0 0.25 and v1 1 give 0 for vertices 0 and 1 and 0.75 for the other
  // two.
  const float vs[4] = {unit - v1, unit - v1, unit - v0, unit - v0};
  if (*kScreenRingData != 0) {
    for (uint32_t k = 0; k < 4; ++k) {
      const float c = static_cast<float>(vdk::crt::Cos(angles[k]));
      const float s = static_cast<float>(vdk::crt::Sin(angles[k]));
      ScreenVertex& vertex = *ScreenRingVertex(k);
      // The division comes after the rotation; done before it, unequal width and height would skew
      // the rectangle.
      vertex.x = vdk::ppc::MultiplyAddSingle(c, radius, cx) / size.w;
      vertex.y = vdk::ppc::MultiplyAddSingle(s, radius, cy) / size.h;
      vertex.u = us[k];
      vertex.v = vs[k];
    }
  }
  UnlockScreenRing();
  const uint32_t remembered = SuspendObjectShaderParams();
  // The count is read for the draw and moved on afterwards: a quad at 8 uses vertices 8 to 11 and
  // leaves 12 for the next.
  const uint32_t n = *kScreenRingCount;
  DrawScreenRingQuads(n, 4);
  *kScreenRingCount = n + 4;
  ResumeObjectShaderParams(remembered);
}
VDK_GUEST_FUNCTION(kDrawRotatedScreenRect, DrawRotatedScreenRect);

}  // namespace tavo::render::passes
