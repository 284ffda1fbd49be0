// View-volume culling: the view-test block built from a view's camera, the box and sphere tests
// against the view's pyramid (four side planes through the camera, a near and a far distance),
// and the fade factor of the band that ends at the far distance.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::spatial {

namespace {

using context::Camera;
using engine::transform::Transform;
using engine::transform::Vector3;

// Decides whether boxes and spheres lie outside, across or inside a view's volume, and how far
// they have faded. UpdateViewCullingState must fill the shared test block before boxes are tested,
// since they are measured against its world-space camera position and normals. Spheres are moved
// into camera space and use the camera's own planes, taking just the far distance from the block.
// A result of 0 means outside; otherwise its bits record tests that need no repeating, and can be
// passed back in as flags. Both tests leave their fade in one shared value, which the next test
// may overwrite.
struct Vec {
  float x, y, z;
};
Vec Read(const Vector3& v) {
  return {v.x, v.y, v.z};
}

vdk::GuestPtr<Camera> CameraOf(ViewPtr view) {
  const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view->camera_cell;
  return *cell;
}

// Kinds that keep a scale (the camera's is dropped by the rigid inverse; a sphere's radius grows).
bool KeepsScale(uint32_t kind) {
  return kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 8;
}

float Smaller(float a, float b) {
  // If either argument is NaN the comparison fails and b is returned; Larger does the same.
  return a < b ? a : b;
}
float Larger(float a, float b) {
  return a > b ? a : b;
}

// The least and greatest of n . (p - camera) over the box, the per-axis products formed once and
// summed (z + y) + x.
struct Range {
  float least, greatest;
};
// Taking the smaller and larger product on each axis finds the extreme corners without testing all
// eight. For n = (0,-1,0) and y from 2 to 5 the products are -2 and -5, so the range is -5 to -2.
Range BoxRange(const Vec& n, const Vec& lo, const Vec& hi) {
  const float ax = n.x * lo.x, bx = n.x * hi.x;
  const float ay = n.y * lo.y, by = n.y * hi.y;
  const float az = n.z * lo.z, bz = n.z * hi.z;
  return {(Smaller(az, bz) + Smaller(ay, by)) + Smaller(ax, bx),
          (Larger(az, bz) + Larger(ay, by)) + Larger(ax, bx)};
}

// Inside the band, 1 - (excess * reciprocal) as one fused step: -(excess * reciprocal - 1).
float FadeInBand(float excess) {
  // The excess is the depth past the band's start, and the scale is the reciprocal of its width:
  // at width 20, an excess of 5 gives 1 - 5 * 0.05 = 0.75.
  return static_cast<float>(
      vdk::ppc::NegativeMultiplySubtractSingle(excess, *kDistanceFadeScale, *image::kOne));
}

// One plane in both spaces: boxes use the world normal and spheres the camera one. A single
// threshold serves both because positions are taken relative to the camera and a rotation keeps
// dot products.
struct SidePlane {
  uint32_t bit;
  const Vector3* world_normal;  // in the block
  const Vector3* camera_normal;
  float threshold;
};
// The side planes in testing order: the bits 0x1, 0x2, 0x4, 0x8 name the second, first, third
// and fourth plane.
void SidePlanes(const Camera& camera, const ViewTestBlock& block, SidePlane (&planes)[4]) {
  planes[0] = {kInsideSecondPlane, &block.second_plane_normal,
               &camera.clip_planes[core::kPlaneLeft].normal,
               camera.clip_planes[core::kPlaneRight].distance};
  planes[1] = {kInsideFirstPlane, &block.first_plane_normal,
               &camera.clip_planes[core::kPlaneRight].normal,
               camera.clip_planes[core::kPlaneLeft].distance};
  planes[2] = {kInsideThirdPlane, &block.third_plane_normal,
               &camera.clip_planes[core::kPlaneTop].normal,
               camera.clip_planes[core::kPlaneTop].distance};
  planes[3] = {kInsideFourthPlane, &block.fourth_plane_normal,
               &camera.clip_planes[core::kPlaneBottom].normal,
               camera.clip_planes[core::kPlaneBottom].distance};
}

}  // namespace

void UpdateViewCullingState(ViewPtr view, float far_distance) {
  vdk::guest::Enter(kUpdateViewCullingState);
  const vdk::GuestPtr<Camera> camera = CameraOf(view);
  const TransformPtr camera_transform(camera.address() + offsetof(Camera, transform));
  // The rigid inverse would drop a scale and give a wrong position and wrong normals, so a scaled
  // camera transform stops here.
  if (KeepsScale(camera->transform.kind)) vdk::guest::Trap(vdk::trap::kDebugBreak);

  vdk::guest::StackLocal<Transform> inverse;
  vdk::guest::StackLocal<Vector3> backward;
  engine::transform::kInvertRigidTransform(inverse.ptr(), camera_transform);

  ViewTestBlock& block = *kViewTestBlock;
  // The inverse leads from camera to world space, so its translation is the camera's world
  // position.
  const auto* translation = &inverse->matrix.m[12];
  block.camera_position.x = translation[0];
  block.camera_position.y = translation[1];
  block.camera_position.z = translation[2];
  // The camera looks along +Z. Projections on the backward axis are therefore negated depths,
  // which the box test has to allow for.
  backward->z = -1.0f;
  // Rotates a camera-space direction into world space and stores it in the block, so the box test
  // need not transform any corners.
  const auto turn = [&](const Vector3& to, uint32_t from) {
    engine::transform::kTransformDirection(Vec3Ptr(vdk::guest::AddressOf(&to)), inverse.ptr(),
                                           Vec3Ptr(from));
  };
  turn(block.backward_axis, backward.address());
  turn(block.second_plane_normal,
       vdk::guest::AddressOf(&camera->clip_planes[core::kPlaneLeft].normal));
  turn(block.first_plane_normal,
       vdk::guest::AddressOf(&camera->clip_planes[core::kPlaneRight].normal));
  turn(block.third_plane_normal,
       vdk::guest::AddressOf(&camera->clip_planes[core::kPlaneTop].normal));
  turn(block.fourth_plane_normal,
       vdk::guest::AddressOf(&camera->clip_planes[core::kPlaneBottom].normal));
  block.far_distance = far_distance;
}
VDK_GUEST_FUNCTION(kUpdateViewCullingState, UpdateViewCullingState);

uint32_t ClassifyAgainstViewVolume(ViewPtr view, Vec3Ptr box_min, Vec3Ptr box_max, uint32_t flags) {
  vdk::guest::Enter(kClassifyAgainstViewVolume);
  const ViewTestBlock& block = *kViewTestBlock;
  const Camera& camera = *CameraOf(view);
  const Vec eye = Read(block.camera_position);
  const Vec bmin = Read(*box_min), bmax = Read(*box_max);
  // Corners are made relative to the camera once, as every plane's range is measured from there.
  const Vec lo{bmin.x - eye.x, bmin.y - eye.y, bmin.z - eye.z};
  const Vec hi{bmax.x - eye.x, bmax.y - eye.y, bmax.z - eye.z};

  uint32_t result = flags | kViewInside;
  const Vec backward = Read(block.backward_axis);
  Range depth_range{};
  bool have_range = false;
  // A caller's flag skips the near test, and with it the range; the far test then computes the
  // range itself.
  if ((flags & kBeyondNear) == 0) {
    depth_range = BoxRange(backward, lo, hi);
    have_range = true;
    const float near = -static_cast<float>(camera.near_distance);
    // Signs are reversed here: least is the negated greatest depth. With near at 1 and depths 3 to
    // 8 the range is -8 to -3, compared with -1: -8 is not above it, and -3 is below it, so the
    // box is wholly beyond near.
    if (depth_range.least > near) return 0;
    if (depth_range.greatest < near) result |= kBeyondNear;
  }

  if ((result & kUnfaded) != 0) {
    *kDistanceFadeValue = *image::kOne;
  } else {
    const float far = block.far_distance;
    // A far distance of zero means no far limit and no fade.
    if (far == 0.0f) {
      result |= kUnfaded;
      *kDistanceFadeValue = *image::kOne;
    } else {
      if (!have_range) depth_range = BoxRange(backward, lo, hi);
      const float least_depth = -depth_range.greatest;
      // Fade goes by the nearest depth. With far 100 and band 20 the band starts at 80: a nearest
      // depth of 85 gives 0.75, while a box from 70 to 130 stays at full strength and gets the
      // unfaded bit, which makes later tests given that flag skip the far distance.
      const float band_start = far - *kDistanceFadeBand;
      if (least_depth > far) return 0;
      if (least_depth > band_start) {
        *kDistanceFadeValue = FadeInBand(least_depth - band_start);
      } else {
        result |= kUnfaded;
        *kDistanceFadeValue = *image::kOne;
      }
    }
  }

  SidePlane planes[4];
  SidePlanes(camera, block, planes);
  for (const SidePlane& plane : planes) {
    if ((result & plane.bit) != 0) continue;
    const Range range = BoxRange(Read(*plane.world_normal), lo, hi);
    // Normals point out of the volume: a least value above the threshold puts the whole box
    // outside, a greatest value below it puts the box inside this plane. A box across the plane
    // sets no bit, so it is tested again next time.
    if (range.least > plane.threshold) return 0;
    if (range.greatest < plane.threshold) result |= plane.bit;
  }
  return result;
}
VDK_GUEST_FUNCTION(kClassifyAgainstViewVolume, ClassifyAgainstViewVolume);

uint32_t ClassifySphereAgainstViewVolume(ViewPtr view, Vec3Ptr centre, uint32_t /*unused*/,
                                         TransformPtr to_camera, uint32_t flags, float radius) {
  vdk::guest::Enter(kClassifySphereAgainstViewVolume);
  float r = radius;
  // The greatest axis scale keeps the sphere large enough to enclose its contents after an uneven
  // scaling.
  if (KeepsScale(to_camera->kind)) r = r * engine::transform::kGetTransformMaxScale(to_camera);
  vdk::guest::StackLocal<Vector3> in_camera;
  engine::transform::kTransformPoint(in_camera.ptr(), to_camera, centre);
  const Vec c = Read(*in_camera);
  const Camera& camera = *CameraOf(view);

  uint32_t result = flags | kViewInside;
  if ((flags & kBeyondNear) == 0) {
    const float near = camera.near_distance;
    // In camera space depth is plain z, so no signs are reversed as they are for boxes.
    if (near > c.z + r) return 0;
    if (near < c.z - r) result |= kBeyondNear;
  }

  if ((result & kUnfaded) != 0) {
    *kDistanceFadeValue = *image::kOne;
  } else {
    const float far = kViewTestBlock->far_distance;
    if (far == 0.0f) {
      result |= kUnfaded;
      *kDistanceFadeValue = *image::kOne;
    } else {
      const float least_depth = c.z - r;
      if (least_depth > far) {
        *kDistanceFadeValue = *image::kZero;
        // A sphere past far leaves a fade of zero, whereas the box test returns with the shared
        // value untouched.
        return 0;
      }
      if (least_depth > far - *kDistanceFadeBand) {
        *kDistanceFadeValue = FadeInBand((least_depth - far) + *kDistanceFadeBand);
      } else {
        result |= kUnfaded;
        *kDistanceFadeValue = *image::kOne;
      }
    }
  }

  SidePlane planes[4];
  SidePlanes(camera, *kViewTestBlock, planes);
  for (const SidePlane& plane : planes) {
    if ((result & plane.bit) != 0) continue;
    const Vec n = Read(*plane.camera_normal);
    const float s = vdk::ppc::Fmadd(n.z, c.z, vdk::ppc::Fmadd(n.y, c.y, n.x * c.x));
    // Moving the threshold by the radius replaces the box's range. With threshold 0 and radius 2,
    // s = 3 is outside, s = -3 sets the bit and s = 1 does neither.
    if (s > plane.threshold + r) return 0;
    if (s < plane.threshold - r) result |= plane.bit;
  }
  return result;
}
VDK_GUEST_FUNCTION(kClassifySphereAgainstViewVolume, ClassifySphereAgainstViewVolume);

uint32_t ClassifySphereInCurrentSpace(ViewPtr view, Vec3Ptr centre, uint32_t flags, float radius) {
  vdk::guest::Enter<"ClassifySphereInCurrentSpace">();
  // The centre must be in the space that the current scene transform takes to camera space.
  return ClassifySphereAgainstViewVolume(view, centre, 0, *engine::scene::kCurrentSceneTransform,
                                         flags, radius);
}

void SetViewCullFloat(float far_distance) {
  vdk::guest::Enter(kSetViewCullFloat);
  // Holds until the next UpdateViewCullingState, which writes its own far distance; zero turns the
  // far limit off.
  kViewTestBlock->far_distance = far_distance;
}
VDK_GUEST_FUNCTION(kSetViewCullFloat, SetViewCullFloat);

float GetViewCullFloat() {
  vdk::guest::Enter(kGetViewCullFloat);
  return kViewTestBlock->far_distance;
}
VDK_GUEST_FUNCTION(kGetViewCullFloat, GetViewCullFloat);

void SetDistanceScale(float width) {
  vdk::guest::Enter(kSetDistanceScale);
  *kDistanceFadeBand = width;
  // Zero width skips the division and keeps the old reciprocal. It is not used then: with an empty
  // band, a depth past its start is also past far, and both tests return first.
  if (width != 0.0f) *kDistanceFadeScale = *image::kOne / width;
}
VDK_GUEST_FUNCTION(kSetDistanceScale, SetDistanceScale);

float GetDistanceScale() {
  vdk::guest::Enter(kGetDistanceScale);
  return *kDistanceFadeBand;
}
VDK_GUEST_FUNCTION(kGetDistanceScale, GetDistanceScale);

float GetDistanceValue() {
  vdk::guest::Enter(kGetDistanceValue);
  // The fade left by the last box or sphere test to write it, so read it before testing another
  // volume.
  return *kDistanceFadeValue;
}
VDK_GUEST_FUNCTION(kGetDistanceValue, GetDistanceValue);

void ResetDistanceValue() {
  vdk::guest::Enter<"ResetDistanceValue">();
  *kDistanceFadeValue = *image::kOne;
}

}  // namespace tavo::render::spatial
