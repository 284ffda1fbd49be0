// A camera's values for the view it is applied to (screen centre, projection scales, screen
// divisors and side planes), the current camera, and the binding of cameras to views.
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"

namespace tavo::render::core {

namespace {

using vdk::ppc::Fmadd;

struct Lens {
  float scale_x, scale_y;  // projection scales
  float angle_x, angle_y;  // half angles of the planes
};

// The reference shape is kept: a view wider than the reference widens the horizontal angle, a
// narrower one (or a NaN ratio) the vertical angle.
Lens LensFor(float fov_x, float fov_y, float q) {
  const float cot_x = static_cast<float>(kCotNumerator / std::tan(double{fov_x * kCameraHalf}));
  const float cot_y = static_cast<float>(kCotNumerator / std::tan(double{fov_y * kCameraHalf}));
  if (q < kReferenceInverseAspect) {
    return {(cot_x * q) * kWideViewFactor, cot_y,
            ((fov_x / q) * kReferenceInverseAspect) * kCameraHalf, fov_y * kCameraHalf};
  }
  return {cot_x, static_cast<float>(double{cot_y / q} * double{kReferenceInverseAspect}),
          fov_x * kCameraHalf, ((fov_y * q) * kWideViewFactor) * kCameraHalf};
}

// A side plane through the eye for the edge offset e (pixels) at the focal distance d: with
// inv = 1 / |(e, d)|, the normal has d * inv (negated when outward is set) on the plane's axis
// (x or y), zero on the other and -e * inv in z; the distance is zero.
enum class Axis { kX, kY };
void SetPlane(CameraPlane& plane, int32_t offset, float d, Axis axis, bool negate) {
  const float e = static_cast<float>(offset);
  const float len = std::sqrt(Fmadd(e, e, d * d));
  const float inv = kCameraUnit / len;
  const float along = negate ? -(d * inv) : d * inv;
  const vdk::be_f32 zero = *kCameraZero;
  plane.normal.x = zero;
  plane.normal.y = zero;
  (axis == Axis::kX ? plane.normal.x : plane.normal.y) = along;
  plane.normal.z = -e * inv;
  plane.distance = zero;
}

// a - b in 32-bit wrapping arithmetic.
int32_t Difference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

CameraPtr CurrentCameraOf() {
  const vdk::GuestPtr<RenderContext> context = *kRenderContextPointer;
  if (context.address() == 0) return CameraPtr(0);
  return CameraPtr(context->current_camera);
}

void ComputeViewProjection(vdk::GuestPtr<RenderViewGroupHeader> group,
                           vdk::GuestPtr<RenderView> view, CameraPtr camera) {
  vdk::guest::Enter<"ComputeViewProjection">();
  const uint32_t width = view->width, height = view->height;
  const int32_t origin_x = view->origin_x, origin_y = view->origin_y;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // originX converts as an unsigned word, originY as a signed one.
  const float x0 = static_cast<float>(static_cast<uint32_t>(origin_x));
  const float y0 = static_cast<float>(origin_y);
  camera->screen_mid_x = Fmadd(w, kCameraHalf, x0);
  camera->screen_mid_y = Fmadd(h, kCameraHalf, y0);
  const float factor_x = group->pixel_factor_x, factor_y = group->pixel_factor_y;
  const float q = (h * factor_y) / (w * factor_x);
  if (camera->kind != kCameraPerspective) return;

  const float fov_x = camera->fov_x, fov_y = camera->fov_y;
  const Lens lens = LensFor(fov_x, fov_y, q);
  camera->proj_scale_x = lens.scale_x;
  camera->proj_scale_y = lens.scale_y;
  const float focal = ((w * factor_x) * kCameraHalf) * lens.scale_x;
  camera->focal_x = focal;
  camera->screen_div_x = -(kCameraUnit / factor_x);
  camera->screen_div_y = -(h / ((focal * kCameraSpan) / lens.scale_y));

  const uint32_t half_w = width >> 1, half_h = height >> 1;
  const int32_t cx = static_cast<int32_t>(static_cast<uint32_t>(origin_x) + half_w);
  const int32_t cy = static_cast<int32_t>(static_cast<uint32_t>(origin_y) + half_h);
  const float dx = static_cast<float>(half_w) / static_cast<float>(std::tan(double{lens.angle_x}));
  const float dy = static_cast<float>(half_h) / static_cast<float>(std::tan(double{lens.angle_y}));
  CameraPlane* planes = camera->clip_planes;
  SetPlane(planes[kPlaneRight], Difference(view->inner_right, cx), dx, Axis::kX, true);
  SetPlane(planes[kPlaneLeft], Difference(cx, view->inner_left), dx, Axis::kX, false);
  SetPlane(planes[kPlaneTop], Difference(cy, view->inner_top), dy, Axis::kY, false);
  SetPlane(planes[kPlaneBottom], Difference(view->inner_bottom, cy), dy, Axis::kY, true);
}

void ApplyCameraToView(int16_t group, int16_t view_id, CameraPtr camera) {
  vdk::guest::Enter(kApplyCameraToView);
  vdk::guest::StackLocal<RenderViewGroupHeader> group_copy;
  vdk::guest::StackLocal<RenderView> view_copy;
  if (kCopyRenderViewGroup(group, group_copy.address()) == 0) return;
  if (kCopyRenderView(group, view_id, view_copy.address()) == 0) return;
  const vdk::GuestPtr<RenderContext> context = *kRenderContextPointer;
  if (camera.address() != 0) {
    if (context.address() != 0) context->current_camera = camera.address();
  } else {
    camera = CurrentCameraOf();
  }
  // No camera given and none applied yet: nothing to compute.
  if (camera.address() == 0) return;
  ComputeViewProjection(group_copy.ptr(), view_copy.ptr(), camera);
}
VDK_GUEST_FUNCTION(kApplyCameraToView, ApplyCameraToView);

void SetRenderViewCamera(int16_t group, int16_t view_id, CameraPtr camera) {
  vdk::guest::Enter(kSetRenderViewCamera);
  vdk::guest::StackLocal<RenderView> view_copy;
  if (kCopyRenderView(group, view_id, view_copy.address()) == 0) return;
  const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view_copy->camera_cell;
  // A view without a camera cell has nowhere to hold one.
  if (cell.address() == 0) return;
  if (CameraPtr(*cell).address() == camera.address()) return;
  *cell = camera;
  ApplyCameraToView(group, view_id, camera);
}
VDK_GUEST_FUNCTION(kSetRenderViewCamera, SetRenderViewCamera);

void GetRenderViewCamera(int16_t group, int16_t view_id, vdk::GuestPtr<vdk::be_ptr<Camera>> out) {
  vdk::guest::Enter(kGetRenderViewCamera);
  vdk::guest::StackLocal<RenderView> view_copy;
  if (kCopyRenderView(group, view_id, view_copy.address()) == 0) return;
  const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view_copy->camera_cell;
  *out = cell.address() == 0 ? CameraPtr(0) : CameraPtr(*cell);
}
VDK_GUEST_FUNCTION(kGetRenderViewCamera, GetRenderViewCamera);

}  // namespace tavo::render::core
