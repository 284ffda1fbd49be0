// The box around a dynamic mesh's vertices and vertex spheres under a transform: carried point by
// point (mode 0), or, for a box that holds under any rotation, the cube of each point's distance
// from the mesh origin.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/collision/geometry.h"
#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

namespace {

using collision::CountOf;
using collision::Holds;
using collision::geometry::Fmadd;
using collision::geometry::Load;
using collision::geometry::Point;

float Length(const Point& v) {
  return std::sqrt(Fmadd(v.c[2], v.c[2], Fmadd(v.c[1], v.c[1], v.c[0] * v.c[0])));
}

// Grows (or, on start, sets) the box to hold centre +- extent on every axis.
void Grow(vdk::GuestPtr<vdk::be_f32> max, vdk::GuestPtr<vdk::be_f32> min, const Point& centre,
          float extent, bool start) {
  for (int k = 0; k < 3; ++k) {
    const float low = centre.c[k] - extent;
    const float high = centre.c[k] + extent;
    if (start || low < min[k]) min[k] = low;
    if (start || high > max[k]) max[k] = high;
  }
}

}  // namespace

void BoundMeshVertices(MeshPtr mesh, uint32_t transform, Vec3Ptr max_at, Vec3Ptr min_at,
                       uint32_t mode, uint32_t reset) {
  vdk::guest::Enter(kBoundMeshVertices);
  if (!mesh) {
    collision::geometry::RaiseAssertion();
    return;
  }
  const vdk::GuestPtr<vdk::be_f32> max(max_at.address()), min(min_at.address());
  const engine::transform::TransformPtr placement(transform);
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  const Vec3Ptr positions = mesh->positions;
  vdk::guest::StackLocal<engine::transform::Vector3> carried;
  bool start = reset != 0;
  // The point's centre in the box's frame and how far the box must reach around it.
  const auto add = [&](Vec3Ptr point, float radius) {
    if (mode == 0) {
      engine::transform::kTransformPoint(carried.ptr(), placement, point);
      Grow(max, min, Load(carried.address()), radius, start);
    } else {
      Grow(max, min, Point{{0.0f, 0.0f, 0.0f}}, Length(Load(point.address())) + radius, start);
    }
    start = false;
  };
  if (positions) {
    for (int32_t i = 0; i < CountOf(vertices); ++i)
      add(positions + i, 0.0f);
  }
  if (!mesh->kinds || !mesh->parts || !positions) return;
  float scale = -1.0f;  // read once, when the first vertex sphere needs it
  const int32_t slots = mesh->partSlotCount;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto j = static_cast<int16_t>(slot);
    if (*detail::KindCell(mesh, j) != kPartSpheres) continue;
    const vdk::GuestPtr<SpherePart> part = detail::PartAt<SpherePart>(mesh, j);
    if (!part) continue;
    const vdk::GuestPtr<SphereElement> spheres(part->elements);
    for (int32_t e = 0; e < CountOf(part->elementCount); ++e) {
      const int32_t vertex = static_cast<int16_t>(spheres[e].center.get());
      if (!Holds(vertices, vertex)) continue;  // a centre the mesh does not hold adds nothing
      if (scale < 0.0f) scale = engine::transform::kGetTransformMaxScale(placement);
      add(positions + vertex, spheres[e].radius * scale);
    }
  }
}
VDK_GUEST_FUNCTION(kBoundMeshVertices, BoundMeshVertices);

}  // namespace tavo::render::spatial
