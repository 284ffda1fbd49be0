// Screen points back to world points through the camera of a view's cell: a camera-space point
// built from the camera's per-view values, carried by the inverse of the camera's transform.
#include "engine/transform/transform_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"

namespace tavo::render::core {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;

// The camera in the view's cell; 0 when the view has no cell or the cell holds none.
CameraPtr CameraOfView(vdk::GuestPtr<RenderView> view) {
  const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view->camera_cell;
  if (cell.address() == 0) return CameraPtr(0);
  return CameraPtr(*cell);
}

void WriteZeroPoint(vdk::GuestPtr<Vector3> out) {
  out->x = *kCameraZero;
  out->y = *kCameraZero;
  out->z = *kCameraZero;
}

// The work area on the guest stack: the inverse transform and the camera-space point.
struct InverseWork {
  Transform inverse;
  Vector3 v;
};

// out = the camera-space point v carried by the inverse of transform.
void ToWorld(vdk::GuestPtr<Vector3> out, TransformPtr transform, float x, float y, float z) {
  // Not cleared: the point is written here and the inversion writes the whole inverse.
  vdk::guest::StackFrame frame(sizeof(InverseWork));
  const uint32_t locals = frame.locals();
  Vector3& v = vdk::guest::At<InverseWork>(locals).v;
  v.x = x;
  v.y = y;
  v.z = z;
  const TransformPtr inverse(locals + offsetof(InverseWork, inverse));
  engine::transform::kInvertTransform(inverse, transform);
  engine::transform::kTransformPoint(out, inverse,
                                     vdk::GuestPtr<Vector3>(locals + offsetof(InverseWork, v)));
}

}  // namespace

void ScreenPointToWorld(uint32_t view_address, uint32_t result, float x, float y, float depth) {
  vdk::guest::Enter(kScreenPointToWorld);
  // The view and its camera are reached once; their fields are read where the steps need them.
  const RenderView& view = *vdk::GuestPtr<RenderView>(view_address);
  const vdk::GuestPtr<Vector3> out(result);
  const CameraPtr camera_ptr = CameraOfView(vdk::GuestPtr<RenderView>(view_address));
  // Without a camera there is nothing to carry the point: the zero point, as for an unknown kind.
  if (camera_ptr.address() == 0 || camera_ptr->kind - kCameraFlatA > 3) {
    WriteZeroPoint(out);
    return;
  }
  const Camera& camera = *camera_ptr;
  const uint32_t kind = camera.kind;
  const float zero = *kCameraZero;
  const float w = static_cast<float>(static_cast<uint32_t>(view.width));
  const float sx = x * kScreenInputScaleX;
  const float sy = y * kScreenInputScaleY;
  const float a = kScreenWidthFactor;
  const float s = (kind == kCameraFlatA || kind == kCameraFlatB)
                      ? kFlatDepthFactor
                      : (static_cast<float>(camera.focal_x) * w) * a;
  const float qx = (sx - kScreenMidX) / static_cast<float>(camera.screen_div_x);
  const float qy = (sy - kScreenMidY) / static_cast<float>(camera.screen_div_y);
  float vx, vy, vz;
  if (depth == zero) {
    vx = qx;
    vy = qy;
    vz = zero;
  } else {
    const float r = kCameraUnit / depth;
    const float aw = a * w;
    vx = r * qx;
    vy = qy * r;
    vz = (((depth + kCameraUnit) * r) * s) / (aw * aw);
  }
  // The inverse is taken of the camera's transform in place: the copy the inversion would read
  // holds the same bytes.
  ToWorld(out, TransformPtr(camera_ptr.address() + offsetof(Camera, transform)), vx, vy, vz);
}
VDK_GUEST_FUNCTION(kScreenPointToWorld, ScreenPointToWorld);

void UnprojectScreenPoint(vdk::GuestPtr<RenderView> view, vdk::GuestPtr<Vector3> out,
                          vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"UnprojectScreenPoint">();
  const CameraPtr camera = CameraOfView(view);
  if (camera.address() == 0 || camera->kind != kCameraPerspective) {
    WriteZeroPoint(out);
    return;
  }
  const float px = point->x, py = point->y, depth = point->z;
  const float w = static_cast<float>(static_cast<uint32_t>(view->width));
  const float h = static_cast<float>(static_cast<uint32_t>(view->height));
  const float n = camera->near_distance;
  const float span = kCameraSpan * n;
  const float vx = ((span / (depth * static_cast<float>(camera->proj_scale_x))) *
                    (static_cast<float>(camera->screen_mid_x) - px)) /
                   w;
  const float ky =
      static_cast<float>(double{span} / double{static_cast<float>(camera->proj_scale_y) * depth});
  const float vy = ((static_cast<float>(camera->screen_mid_y) - py) * ky) / h;
  const float vz = n / depth;
  ToWorld(out, TransformPtr(vdk::guest::AddressOf(&camera->transform)), vx, vy, vz);
}

}  // namespace tavo::render::core
