// The screen overlay (a rectangle in the default material at an opacity, the stored render alpha
// put back exactly) and the scrolled texture rectangle (an object's material over a pixel
// rectangle, its texture shifted by a heading).
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

// Draws a rectangle at a given opacity, and a textured rectangle whose texture moves with a
// direction. The overlay tests its two points before it touches the render alpha, so each path
// after the save reaches the restore; a material of 0 is refused inside DrawScreenRect. It sets
// the default material's red, green and blue to zero and leaves them so. The scrolled rectangle
// instead builds four corners and four texture pairs on the guest stack and draws them under a
// temporary object parameter flag.
void DrawScreenOverlay(uint32_t a, uint32_t b, uint32_t unused, uint32_t metrics, float opacity) {
  vdk::guest::Enter(kDrawScreenOverlay);
  (void)unused;
  if (a == 0 || b == 0) return;
  const float saved = kSaveRenderAlpha();
  kSetRenderAlpha(opacity);
  const uint32_t material = *kDefaultImmediateMaterial;
  if (material != 0) {
    const vdk::GuestPtr<geometry::Material> m{material};
    const vdk::be_f32 zero = *image::kZero;
    m->colour_a[2] = zero;
    m->colour_a[1] = zero;
    m->colour_a[0] = zero;
  }
  const vdk::GuestPtr<ScreenPoint> first{a};
  const vdk::GuestPtr<ScreenPoint> second{b};
  DrawScreenRect(metrics, first->x, first->y, second->x, second->y, material);
  kRestoreRenderAlpha(saved);
}
VDK_GUEST_FUNCTION(kDrawScreenOverlay, DrawScreenOverlay);

// Returns 1 once the quad has been handed over and 0 when a link from object to material, the
// direction or the rectangle is 0. The checks come before any state is changed.
uint32_t DrawScrolledTextureRect(uint32_t object, uint32_t direction, uint32_t rectangle) {
  vdk::guest::Enter(kDrawScrolledTextureRect);
  if (object == 0) return 0;
  const uint32_t record = vdk::GuestPtr<ScrollOwner>(object)->record;
  if (record == 0) return 0;
  const uint32_t material = vdk::GuestPtr<ScrollRecord>(record)->material;
  if (material == 0 || direction == 0 || rectangle == 0) return 0;
  const vdk::GuestPtr<ScrollDirection> d{direction};
  const vdk::GuestPtr<ScrollRectangle> r{rectangle};
  const float unit = *image::kOne;
  float s = *image::kZero;
  // Above the limit the heading is ignored and the horizontal shift stays 0.
  if (float{d->limit_value} <= *image::kImageFloatF40C) {
    const float heading = static_cast<float>(vdk::crt::Atan2(float{d->y}, float{d->x}));
    s = -(*kScrollHeadingFactor * heading);
  }
  const float t = d->v_shift;
  vdk::guest::StackLocal<QuadTexturePairs> pairs;
  vdk::guest::StackLocal<ScreenQuadCorners> points;
  // Each axis spans exactly one texture width, so the shift slides the picture without scaling it:
  // an s of -0.25 runs from -0.25 to 0.75. All four arrays share the corner order left top, right
  // top, right bottom, left bottom.
  const float us[4] = {s, s + unit, s + unit, s};
  const float vs[4] = {t, t, t + unit, t + unit};
  const float left = static_cast<float>(int32_t{r->left});
  const float right = static_cast<float>(int32_t{r->right});
  const float top = static_cast<float>(int32_t{r->top});
  const float bottom = static_cast<float>(int32_t{r->bottom});
  const float xs[4] = {left, right, right, left};
  const float ys[4] = {top, top, bottom, bottom};
  for (uint32_t i = 0; i < 4; ++i) {
    pairs->pair[i].u = us[i];
    pairs->pair[i].v = vs[i];
    points->corner[i].x = xs[i];
    points->corner[i].y = ys[i];
  }
  // The render alpha becomes 1.0 for this draw and is not put back here, unlike in the overlay.
  kRestoreRenderAlpha(unit);
  MakeScreenMaterialCurrent(material, kScreenFlagsNoCull);
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  // The flag is put back after the draw, so the value 2 covers both the material preparation and
  // the quad.
  const uint32_t remembered = context->object_params_flag;
  context->object_params_flag = 2;
  kPrepareImmediateMaterial();
  DrawScreenQuadUV(points.address(), pairs.address());
  context->object_params_flag = remembered;
  return 1;
}
VDK_GUEST_FUNCTION(kDrawScrolledTextureRect, DrawScrolledTextureRect);

}  // namespace tavo::render::passes
