// Fitting a camera's near plane to a quad of the scene: the near distance moves forward to the
// quad's nearest corner, and the quad, clipped at the near plane, is tested for a screen extent.
#include "engine/transform/transform_api.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/point_transforms_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::core {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;
using resources::PaddedPoint;

inline constexpr uint32_t kQuadCorners = 4;
// A convex quad clipped by one plane keeps at most five points; room for six.
inline constexpr uint32_t kMaxPolygonPoints = 6;

// The local work areas: the quad's corners as read, carried into camera space, the clipped
// polygon and its projection.
struct QuadWork {
  Vector3 corners[kQuadCorners];
  PaddedPoint carried[kQuadCorners];
  PaddedPoint polygon[kMaxPolygonPoints];
  PaddedPoint projected[kMaxPolygonPoints];
};

// The scene noise displaces the corners for flag 3 on both sides, flag 1 on the side >= 0 and
// flag 2 on the side < 0.
bool DisplacesCorners(uint8_t flag, int32_t side) {
  return flag == 3 || (flag == 1 && side >= 0) || (flag == 2 && side < 0);
}

// The point of segment from -> to at the near plane (its z set to the near distance).
void Crossing(PaddedPoint& out, const PaddedPoint& from, const PaddedPoint& to, float near) {
  const float fx = from.x, fy = from.y, fz = from.z;
  const float t = (near - fz) / (static_cast<float>(to.z) - fz);
  out.x = fx + (static_cast<float>(to.x) - fx) * t;
  out.y = fy + (static_cast<float>(to.y) - fy) * t;
  out.z = near;
}

}  // namespace

uint32_t FitNearPlaneToQuad(uint32_t mesh_address, TransformPtr transform_a,
                            TransformPtr transform_b, CameraPtr camera,
                            vdk::GuestPtr<RenderView> view, int32_t side) {
  vdk::guest::Enter<"FitNearPlaneToQuad">();
  const spatial::MeshPtr mesh(mesh_address);
  const uint32_t count = static_cast<uint16_t>(mesh->vertexCount);
  // Without four vertices there is no quad: nothing changes.
  if (count < kQuadCorners) return 0;

  vdk::guest::StackLocal<QuadWork> work;
  vdk::guest::StackLocal<Transform> combined;
  for (uint32_t i = 0; i < kQuadCorners; ++i) {
    spatial::kGetMeshVertex(mesh, spatial::Vec3Ptr(vdk::guest::AddressOf(&work->corners[i])),
                            static_cast<int16_t>(count - 1 - i));
  }
  engine::transform::kMultiplyTransforms(combined.ptr(), transform_b, transform_a);
  const vdk::GuestPtr<PaddedPoint> carried(vdk::guest::AddressOf(&work->carried[0]));
  resources::TransformPointArray(kQuadCorners,
                                 vdk::GuestPtr<Vector3>(vdk::guest::AddressOf(&work->corners[0])),
                                 carried, combined.ptr());

  const bool displace = DisplacesCorners(geometry::kGetSceneFlagB(), side);
  const float near = camera->near_distance;
  float min_z = camera->far_distance;
  bool clipped[kQuadCorners];
  uint32_t clipped_count = 0;
  for (uint32_t i = 0; i < kQuadCorners; ++i) {
    if (displace) geometry::kAddTableNoiseToVector(vdk::guest::AddressOf(&work->carried[i]));
    const float z = work->carried[i].z;
    if (!(z > min_z)) min_z = z;
    clipped[i] = near > z;
    clipped_count += clipped[i] ? 1 : 0;
  }
  if (near < min_z) camera->near_distance = min_z;
  const float plane = camera->near_distance;

  uint32_t points = 0;
  const vdk::GuestPtr<PaddedPoint> projected(vdk::guest::AddressOf(&work->projected[0]));
  if (clipped_count == 0) {
    resources::ProjectPointArray(camera, kQuadCorners, carried, projected);
    points = kQuadCorners;
  } else {
    if (clipped_count == kQuadCorners) return 0;
    PaddedPoint* corner = work->carried;
    PaddedPoint* polygon = work->polygon;
    for (uint32_t i = 0; i < kQuadCorners; ++i) {
      const uint32_t next = (i + 1) % kQuadCorners, previous = (i + 3) % kQuadCorners;
      if (!clipped[i]) {
        polygon[points++] = corner[i];
        continue;
      }
      if (!clipped[next]) Crossing(polygon[points++], corner[i], corner[next], plane);
      if (!clipped[previous]) Crossing(polygon[points++], corner[i], corner[previous], plane);
    }
    resources::ProjectPointArray(camera, static_cast<int32_t>(points),
                                 vdk::GuestPtr<PaddedPoint>(vdk::guest::AddressOf(polygon)),
                                 projected);
  }

  // The bounds start at the opposite edges of the inner rectangle.
  float min_x = static_cast<float>(static_cast<int32_t>(view->inner_right));
  float max_x = static_cast<float>(static_cast<int32_t>(view->inner_left));
  float min_y = static_cast<float>(static_cast<int32_t>(view->inner_bottom));
  float max_y = static_cast<float>(static_cast<int32_t>(view->inner_top));
  for (uint32_t i = 0; i < points; ++i) {
    const float x = work->projected[i].x, y = work->projected[i].y;
    if (x < min_x) min_x = x;
    if (x > max_x) max_x = x;
    if (y < min_y) min_y = y;
    if (y > max_y) max_y = y;
  }
  if (min_x > max_x) return 0;
  return min_y <= max_y ? 1 : 0;
}

}  // namespace tavo::render::core
