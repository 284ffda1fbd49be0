// A sphere against a render view's camera: the near distance, the far distance with its fade
// band, and the four side planes, as an inside/outside code that callers hand down the scene tree
// so that a plane a parent lies fully inside is not tested again. The centre comes in camera space
// (ClassifyCameraSpaceSphere) or with the transform that carries it there, whose scale the radius
// takes.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::spatial {

namespace {

using context::Camera;
using engine::transform::Vector3;

struct Plane {
  uint32_t bit;
  const Vector3* normal;
  float threshold;
};

}  // namespace

uint32_t ClassifyCameraSpaceSphere(ViewPtr view, float x, float y, float z, uint32_t code,
                                   float r) {
  const vdk::GuestPtr<Camera> camera = *vdk::GuestPtr<vdk::be_ptr<Camera>>(view->camera_cell);
  uint32_t result = code | kViewInside;
  const float near_edge = z - r;
  if ((result & kBeyondNear) == 0) {
    const float near = camera->near_distance;
    if (near > z + r) return 0;
    if (near_edge > near) result |= kBeyondNear;
  }
  bool faded = false;
  if ((result & kUnfaded) == 0) {
    const float far = kViewTestBlock->far_distance;
    if (far == 0.0f) {
      result |= kUnfaded;
    } else if (near_edge > far) {
      return 0;
    } else if (near_edge <= far - *kDistanceFadeBand) {
      result |= kUnfaded;
    } else {
      *kDistanceFadeValue = static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(
          (near_edge - far) + *kDistanceFadeBand, *kDistanceFadeScale, *image::kOne));
      faded = true;
    }
  }
  if (!faded) *kDistanceFadeValue = *image::kOne;

  const Plane planes[4] = {{kInsideSecondPlane, &camera->clip_planes[core::kPlaneLeft].normal,
                            camera->clip_planes[core::kPlaneRight].distance},
                           {kInsideFirstPlane, &camera->clip_planes[core::kPlaneRight].normal,
                            camera->clip_planes[core::kPlaneLeft].distance},
                           {kInsideThirdPlane, &camera->clip_planes[core::kPlaneTop].normal,
                            camera->clip_planes[core::kPlaneTop].distance},
                           {kInsideFourthPlane, &camera->clip_planes[core::kPlaneBottom].normal,
                            camera->clip_planes[core::kPlaneBottom].distance}};
  for (const Plane& plane : planes) {
    if ((result & plane.bit) != 0) continue;
    const float s = vdk::ppc::Fmadd(plane.normal->z, z,
                                    vdk::ppc::Fmadd(plane.normal->y, y, plane.normal->x * x));
    if (plane.threshold + r < s) return 0;
    if (plane.threshold - r > s) result |= plane.bit;
  }
  return result;
}

uint32_t ClassifyScaledSphereInView(ViewPtr view, Vec3Ptr centre, uint32_t /*unused*/,
                                    TransformPtr to_camera, TransformPtr /*node*/, uint32_t code,
                                    float radius) {
  vdk::guest::Enter(kClassifyScaledSphereInView);
  float r = radius;
  const uint32_t kind = to_camera->kind;
  if (kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 8)
    r = r * engine::transform::kGetTransformMaxScale(to_camera);
  vdk::guest::StackLocal<Vector3> in_camera;
  engine::transform::kTransformPoint(in_camera.ptr(), to_camera, centre);
  return ClassifyCameraSpaceSphere(view, in_camera->x, in_camera->y, in_camera->z, code, r);
}
VDK_GUEST_FUNCTION(kClassifyScaledSphereInView, ClassifyScaledSphereInView);

}  // namespace tavo::render::spatial
