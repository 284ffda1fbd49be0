// The per-frame fitting of the shadow map's four cascades to the camera: each depth slice's
// world-space corners and bounds, the fixed light's view and each cascade's orthographic box, and
// the test of an object's box against a slice.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

#include "render/context/context_records.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/shadow_math_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;
using engine::transform::Vector3;

// The clip-space cube's corners: x and y from kShadowConstantC to kShadowConstantB, depth from
// kShadowConstantA at the near plane to kShadowConstantB at the far plane.
constexpr g::Vec3 kClipCorners[8] = {
    {kShadowConstantC, kShadowConstantC, kShadowConstantA},
    {kShadowConstantC, kShadowConstantC, kShadowConstantB},
    {kShadowConstantC, kShadowConstantB, kShadowConstantA},
    {kShadowConstantC, kShadowConstantB, kShadowConstantB},
    {kShadowConstantB, kShadowConstantC, kShadowConstantA},
    {kShadowConstantB, kShadowConstantC, kShadowConstantB},
    {kShadowConstantB, kShadowConstantB, kShadowConstantA},
    {kShadowConstantB, kShadowConstantB, kShadowConstantB},
};

g::Matrix4 GuestMatrix(const engine::transform::Matrix4& m) {
  return g::LoadMatrix(g::MatrixPtr(vdk::guest::AddressOf(&m)));
}

vdk::GuestPtr<ShadowCascade> Cascade(vdk::GuestPtr<CascadedShadowMap> map, uint32_t c) {
  return map.Field(&CascadedShadowMap::cascades).As<ShadowCascade>() + static_cast<int32_t>(c);
}

// Grows the bounds by a host point through a guest copy, as the bounds routines take it.
void GrowBy(vdk::GuestPtr<PointBounds> bounds, const g::Vec3& p) {
  vdk::guest::StackLocal<Vector3> point;
  point->x = p.x;
  point->y = p.y;
  point->z = p.z;
  AddPointToBounds(bounds, point.ptr());
}

g::Vec3 LightSpace(const g::Vec3& p, const g::Matrix4& light_view) {
  const g::Vec4 q = g::Vec3Transform(p, light_view);
  return {q.x, q.y, q.z};
}

float Larger(float a, float b) {
  return a > b ? a : b;
}
float Smaller(float a, float b) {
  return a < b ? a : b;
}

}  // namespace

uint32_t UpdateCascadedShadowMap(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"UpdateCascadedShadowMap">();
  if (!map) return 1;  // no shadow map was made: nothing to fit
  ApplyShadowMapSize(map);
  UpdateShadowCascades(map);
  return 1;
}

void UpdateShadowCascades(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"UpdateShadowCascades">();
  ComputeCascadeSlices(map);
  g::Vec3 up{kShadowConstantA, kShadowConstantB, kShadowConstantA};
  const g::Vec3 direction =
      g::Vec3Normalize({kShadowConstantA, kShadowConstantA, kShadowConstantC});
  const g::Vec3 right = g::Vec3Cross(up, direction);
  up = g::Vec3Cross(direction, right);
  const g::Vec3 eye{kShadowConstantA, kShadowConstantA, kShadowConstantA};
  const g::Matrix4 light_view = g::MatrixLookAtLH(eye, direction, up);
  for (uint32_t c = 0; c < kShadowCascades; ++c)
    FitCascadeProjection(Cascade(map, c), light_view);
}

void ComputeCascadeSlices(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"ComputeCascadeSlices">();
  const context::ViewCameraGlobals& camera = *context::kViewCameraGlobals;
  const g::Matrix4 view = GuestMatrix(camera.view_matrix);
  for (uint32_t c = 0; c < kShadowCascades; ++c) {
    const vdk::GuestPtr<ShadowCascade> cascade = Cascade(map, c);
    g::Matrix4 projection = GuestMatrix(camera.projection_matrix);
    const float n = cascade->near_distance;
    const float f = cascade->far_distance;
    const float depth = f - n;
    projection.m[2][2] = f / depth;
    projection.m[3][2] = -(n * f) / depth;
    const std::optional<g::Matrix4> inverse = g::MatrixInverse(g::MatrixMultiply(view, projection));
    // A singular camera leaves the slice of the last frame that had one.
    if (inverse) ComputeSliceCorners(cascade, *inverse);
  }
}

void ComputeSliceCorners(vdk::GuestPtr<ShadowCascade> cascade, const g::Matrix4& inverse) {
  vdk::guest::Enter<"ComputeSliceCorners">();
  vdk::guest::StackLocal<PointBounds> bounds;
  ResetPointBounds(bounds.ptr());
  for (uint32_t k = 0; k < 8; ++k) {
    const g::Vec4 q = g::Vec3Transform(kClipCorners[k], inverse);
    // The reciprocal of w refined by one Newton-Raphson step.
    float r = 1.0f / q.w;
    r = vdk::ppc::Fmadd(r, vdk::ppc::Fnmsub(q.w, r, 1.0f), r);
    vdk::be_f32* corner = cascade->corners[k];
    corner[0] = q.x * r;
    corner[1] = q.y * r;
    corner[2] = q.z * r;
    corner[3] = q.w * r;
    AddPointToBoundsB(bounds.ptr(),
                      vdk::GuestPtr<Vector3>(vdk::guest::AddressOf(&cascade->corners[k][0])));
  }
  CopyPointBounds(cascade.Field(&ShadowCascade::slice_bounds), bounds.ptr());
}

void FitCascadeProjection(vdk::GuestPtr<ShadowCascade> cascade, const g::Matrix4& light_view) {
  vdk::guest::Enter<"FitCascadeProjection">();
  // The slice's box in light space.
  vdk::guest::StackLocal<PointBounds> slice;
  ResetPointBounds(slice.ptr());
  for (uint32_t k = 0; k < 8; ++k) {
    const vdk::be_f32* corner = cascade->corners[k];
    GrowBy(slice.ptr(), LightSpace({corner[0], corner[1], corner[2]}, light_view));
  }
  // The casters' box in light space, from the eight corners of their world box.
  vdk::guest::StackLocal<PointBounds> casters;
  ResetPointBounds(casters.ptr());
  vdk::guest::StackLocal<vdk::be_f32[24]> corners;
  GetPointBoundsCorners(cascade.Field(&ShadowCascade::caster_bounds),
                        corners.ptr().As<vdk::be_f32>());
  for (uint32_t k = 0; k < 8; ++k) {
    const vdk::be_f32* p = &(*corners)[3 * k];
    GrowBy(casters.ptr(), LightSpace({p[0], p[1], p[2]}, light_view));
  }
  // Across the light: the slice cut to the casters; along it: all of the casters.
  const PointBounds& l = *slice;
  const PointBounds& c = *casters;
  const g::Vec3 lo{Larger(l.min[0], c.min[0]), Larger(l.min[1], c.min[1]), c.min[2]};
  const g::Vec3 hi{Smaller(l.max[0], c.max[0]), Smaller(l.max[1], c.max[1]), c.max[2]};
  // Reordered per axis, so an empty intersection never inverts the projection.
  vdk::guest::StackLocal<PointBounds> box;
  ResetPointBounds(box.ptr());
  GrowBy(box.ptr(), lo);
  GrowBy(box.ptr(), hi);
  const PointBounds& b = *box;
  const g::Matrix4 ortho =
      g::MatrixOrthoOffCenterLH(b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]);
  g::StoreMatrix(g::MatrixPtr(vdk::guest::AddressOf(&cascade->light_matrix[0])),
                 g::MatrixMultiply(light_view, ortho));
}

uint32_t BoundsOverlapCascade(vdk::GuestPtr<ShadowCascade> cascade,
                              vdk::GuestPtr<vdk::be_f32> box) {
  vdk::guest::Enter<"BoundsOverlapCascade">();
  const PointBounds& s = cascade->slice_bounds;
  const vdk::be_f32* b = box.get();
  for (uint32_t a = 0; a < 3; ++a) {
    if (b[a] > s.max[a]) return 0;
    if (s.min[a] > b[3 + a]) return 0;
  }
  return 1;
}

}  // namespace tavo::render::resources
