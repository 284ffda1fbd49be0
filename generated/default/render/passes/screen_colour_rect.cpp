// The colour rectangle (a pixel rectangle in one colour word, textured when a material is given,
// drawn with depth compare "always") and the free screen quad of four given corners.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;

// Compare function values for the device: the rectangle is drawn with the first, and the second is
// set again afterwards.
constexpr uint32_t kDepthAlways = 7;
constexpr uint32_t kDepthLessEqual = 3;

// Depth writes on, the compare function, and the depth test on through its cache word.
void SetScreenDepth(uint32_t function) {
  const uint32_t device = *core::kRenderDevice;
  geometry::ForceRenderState(geometry::kRenderStateCache->depth_write_enable,
                             g::rs::kDepthWriteEnable, 1);
  // Goes straight to the device with no cache word, so a caller that changes the function has to
  // set it back itself.
  g::SetRenderState(device, g::rs::kDepthFunction, function);
  geometry::SetCachedRenderState(geometry::kRenderStateCache->depth_enable, g::rs::kDepthEnable, 1);
}

}  // namespace

// The edges are in pixels. Without valid metrics the call returns before it touches the ring or
// the context.
void DrawScreenColorRect(uint32_t metrics, float left, float right, float top, float bottom,
                         uint32_t material, uint32_t colour) {
  vdk::guest::Enter(kDrawScreenColorRect);
  const ScreenSize size = ReadScreenMetrics(metrics);
  if (!size.valid) return;
  const float unit = *image::kOne;
  const float zero = *image::kZero;
  // Scales from pixels to fractions of the view. On a width of 1280 with an offset of 64, a left
  // edge of 256 becomes (256 + 64) / 1280 = 0.25.
  const float rh = unit / size.h;
  const float rw = unit / size.w;
  if (LockScreenRingForQuad() != 0) {
    for (uint32_t i = 4; i-- > 0;)
      ScreenRingVertex(i)->colour = colour;
    const float x0 = (left + size.ox) * rw;
    const float x1 = (size.ox + right) * rw;
    const float y0 = (top + size.oy) * rh;
    const float y1 = (size.oy + bottom) * rh;
    // Corners run left top, right top, right bottom, left bottom. The u values go from unit on the
    // left to zero on the right, against the direction of x, while v grows downwards with y.
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    const float us[4] = {unit, zero, zero, unit};
    const float vs[4] = {zero, zero, unit, unit};
    WriteScreenQuadCorners(xs, ys, us, vs);
  }
  UnlockScreenRing();

  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  context->draw_material = material;
  // The scene is set to 0 for the draw and restored on the last line.
  const uint32_t record = context->scene;
  context->scene = 0;
  // Read before the material and shader calls, since ResumeObjectShaderParams needs the value from
  // before the draw.
  const uint32_t remembered = context->object_params_flag;
  context->translucent_texture_flag = 1;
  if (material == 0) {
    geometry::BindCachedTexture(0, 0);
  } else {
    // The order matters: the material is made current, then classified, and only then are its
    // states applied.
    MakeScreenMaterialCurrent(material, kScreenFlagsNoCull);
    kClassifyImmediateMaterial();
    geometry::kApplyImmediateMaterialStates();
  }
  BindScreenShaders();
  // Set after the material's states so that the rectangle's depth settings have the last word.
  SetScreenDepth(kDepthAlways);
  // The count is also the index of the quad's first vertex: with 8 in the ring, vertices 8 to 11
  // are drawn and the count becomes 12.
  const uint32_t n = *kScreenRingCount;
  DrawScreenRingQuads(n, 4);
  *kScreenRingCount = n + 4;
  SetScreenDepth(kDepthLessEqual);
  ResumeObjectShaderParams(remembered);
  context->scene = record;
}
VDK_GUEST_FUNCTION(kDrawScreenColorRect, DrawScreenColorRect);

// Draws four given corners in white. The positions are copied without scaling or offset, so they
// must already be in the ring's own units, not pixels. If either array is missing, nothing is
// drawn.
void DrawScreenQuadUV(uint32_t points, uint32_t pairs) {
  vdk::guest::Enter(kDrawScreenQuadUV);
  if (points == 0 || pairs == 0) return;
  const vdk::GuestPtr<ScreenPoint> corner{points};
  const vdk::GuestPtr<TexturePair> pair{pairs};
  if (LockScreenRingForQuad() != 0) {
    for (uint32_t i = 4; i-- > 0;)
      ScreenRingVertex(i)->colour = 0xFFFFFFFF;
    const vdk::be_f32 depth = *image::kOne;
    // The pairs reach the corners turned by two: pair 0 on corner 2.
    const uint32_t pair_of[4] = {2, 3, 0, 1};
    for (uint32_t i = 0; i < 4; ++i) {
      ScreenVertex& vertex = *ScreenRingVertex(i);
      vertex.x = corner[i].x;
      vertex.y = corner[i].y;
      vertex.z = depth;
      // Corner 0 takes pair 2, corner 1 pair 3, corner 2 pair 0 and corner 3 pair 1.
      vertex.u = pair[pair_of[i]].u;
      vertex.v = pair[pair_of[i]].v;
    }
  }
  UnlockScreenRing();
  // Depth writes are off for this one draw and forced on again right after it.
  geometry::ForceRenderState(geometry::kRenderStateCache->depth_write_enable,
                             g::rs::kDepthWriteEnable, 0);
  const uint32_t n = *kScreenRingCount;
  DrawScreenRingQuads(n, 4);
  *kScreenRingCount = n + 4;
  geometry::ForceRenderState(geometry::kRenderStateCache->depth_write_enable,
                             g::rs::kDepthWriteEnable, 1);
  // The four slots after the quad get their depth back for the users that do not write it.
  if (RelockScreenRing() != 0) {
    const vdk::be_f32 zero = *image::kZero;
    for (uint32_t i = 0; i < 4; ++i)
      ScreenRingVertex(i)->z = zero;
  }
  UnlockScreenRing();
}
VDK_GUEST_FUNCTION(kDrawScreenQuadUV, DrawScreenQuadUV);

}  // namespace tavo::render::passes
