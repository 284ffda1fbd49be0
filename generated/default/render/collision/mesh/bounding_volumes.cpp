// Bounding boxes and spheres: their constructors and accessors, a sphere grown to hold a point or
// another sphere, the sphere of a collision mesh's vertices and sphere elements, and the box of its
// vertices under a transform or under every rotation.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/transform_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

namespace {

using geometry::Point;
using vdk::GuestPtr;

// A record of size bytes from the zero-filled channel, its address (0 when none came) to the cell.
uint32_t NewRecord(uint32_t cell, uint32_t size) {
  const uint32_t record = engine::memory::kEngineAlloc(size, 0);
  vdk::guest::At<vdk::be_u32>(cell) = record;
  return record;
}

// The zero constant moved as its word into count floats from at.
void FillZero(uint32_t at, int count) {
  const uint32_t zero = image::kZero.As<vdk::be_u32>()->get();
  for (int k = 0; k < count; ++k)
    vdk::guest::At<vdk::be_u32>(at + 4 * k) = zero;
}

// |p - q|: the x square, then y and z added fused, and the single square root.
float Distance(const Point& p, const Point& q) {
  const Point d = geometry::Sub(p, q);
  float s = d.c[0] * d.c[0];
  s = geometry::Fmadd(d.c[1], d.c[1], s);
  s = geometry::Fmadd(d.c[2], d.c[2], s);
  return std::sqrt(s);
}

// c + (p - c) * k per axis, into out (each coordinate read before it is written).
void MoveCenter(uint32_t out, const Point& c, const Point& p, float k) {
  for (uint32_t i = 0; i < 3; ++i)
    geometry::StoreFloat(out + 4 * i, geometry::Fmadd(p.c[i] - c.c[i], k, c.c[i]));
}

// The sphere (center, radius) written to the split output unchanged.
void CopySphere(uint32_t out_center, uint32_t out_radius, uint32_t center, float radius) {
  geometry::CopyWords(out_center, center);
  geometry::StoreFloat(out_radius, radius);
}

}  // namespace

void CreateBoundingBox(uint32_t cell) {
  vdk::guest::Enter(kCreateBoundingBox);
  const uint32_t box = NewRecord(cell, sizeof(BoundingBox));
  if (box == 0) return;
  FillZero(box + offsetof(BoundingBox, max), 3);
  FillZero(box + offsetof(BoundingBox, min), 3);
}
VDK_GUEST_FUNCTION(kCreateBoundingBox, CreateBoundingBox);

uint32_t GetBoxMin(uint32_t box) {
  vdk::guest::Enter(kGetBoxMin);
  return box + offsetof(BoundingBox, min);
}
VDK_GUEST_FUNCTION(kGetBoxMin, GetBoxMin);

uint32_t GetBoxMax(uint32_t box) {
  vdk::guest::Enter(kGetBoxMax);
  return box + offsetof(BoundingBox, max);
}
VDK_GUEST_FUNCTION(kGetBoxMax, GetBoxMax);

void SetBoxMin(uint32_t box, uint32_t point) {
  vdk::guest::Enter(kSetBoxMin);
  geometry::CopyWords(box + offsetof(BoundingBox, min), point);
}
VDK_GUEST_FUNCTION(kSetBoxMin, SetBoxMin);

void SetBoxMax(uint32_t box, uint32_t point) {
  vdk::guest::Enter(kSetBoxMax);
  geometry::CopyWords(box + offsetof(BoundingBox, max), point);
}
VDK_GUEST_FUNCTION(kSetBoxMax, SetBoxMax);

void CreateBoundingSphere(uint32_t cell) {
  vdk::guest::Enter(kCreateBoundingSphere);
  const uint32_t sphere = NewRecord(cell, sizeof(BoundingSphere));
  if (sphere == 0) return;
  FillZero(sphere + offsetof(BoundingSphere, radius), 1);
  FillZero(sphere + offsetof(BoundingSphere, center), 3);
}
VDK_GUEST_FUNCTION(kCreateBoundingSphere, CreateBoundingSphere);

void SetBoundingSphere(uint32_t sphere, uint32_t center, float radius) {
  vdk::guest::Enter(kSetBoundingSphere);
  geometry::StoreFloat(sphere + offsetof(BoundingSphere, radius), radius);
  geometry::CopyWords(sphere + offsetof(BoundingSphere, center), center);
}
VDK_GUEST_FUNCTION(kSetBoundingSphere, SetBoundingSphere);

uint32_t GetSphereCenter(uint32_t sphere) {
  vdk::guest::Enter(kGetSphereCenter);
  return sphere + offsetof(BoundingSphere, center);
}
VDK_GUEST_FUNCTION(kGetSphereCenter, GetSphereCenter);

float GetSphereRadius(uint32_t sphere) {
  vdk::guest::Enter(kGetSphereRadius);
  return vdk::guest::At<BoundingSphere>(sphere).radius;
}
VDK_GUEST_FUNCTION(kGetSphereRadius, GetSphereRadius);

void GrowSphereToPoint(uint32_t out_center, uint32_t out_radius, uint32_t center, float radius,
                       uint32_t point) {
  vdk::guest::Enter(kGrowSphereToPoint);
  const Point c = geometry::Load(center);
  const Point p = geometry::Load(point);
  const float d = Distance(c, p);
  if (!(d > radius)) {  // inside or on the sphere, or a NaN
    CopySphere(out_center, out_radius, center, radius);
    return;
  }
  const float k = *image::kHalf * (*image::kOne - radius / d);
  MoveCenter(out_center, c, p, k);
  geometry::StoreFloat(out_radius, *image::kHalf * (d + radius));
}
VDK_GUEST_FUNCTION(kGrowSphereToPoint, GrowSphereToPoint);

void MergeSpheres(uint32_t out_center, uint32_t out_radius, uint32_t center_a, float radius_a,
                  uint32_t center_b, float radius_b) {
  vdk::guest::Enter(kMergeSpheres);
  const Point a = geometry::Load(center_a);
  const Point b = geometry::Load(center_b);
  const float d = Distance(a, b);
  const float reach_a = d + radius_a;
  if (!(radius_b < reach_a)) {  // B holds A (ties and NaNs included)
    CopySphere(out_center, out_radius, center_b, radius_b);
    return;
  }
  if (radius_a > d + radius_b) {  // A holds B
    CopySphere(out_center, out_radius, center_a, radius_a);
    return;
  }
  // d is not 0 here: equal centres end in one of the two tests above.
  const float k = *image::kHalf * (*image::kOne - (radius_a - radius_b) / d);
  MoveCenter(out_center, a, b, k);
  geometry::StoreFloat(out_radius, *image::kHalf * (radius_b + reach_a));
}
VDK_GUEST_FUNCTION(kMergeSpheres, MergeSpheres);

void BoundingSphereFromPoints(uint32_t mesh_address, uint32_t center, uint32_t radius) {
  vdk::guest::Enter(kBoundingSphereFromPoints);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const GuestPtr<vdk::be_f32> radius_cell(radius);
  const int32_t vertex_count = VertexCountOf(*mesh);
  const GuestPtr<Vector3> vertices = mesh->vertices;
  for (int32_t i = 0; i < vertex_count; ++i)
    GrowSphereToPoint(center, radius, center, *radius_cell, (vertices + i).address());

  vdk::guest::StackLocal<Vector3> element_center;
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t p = 0; p < part_count; ++p) {
    if (PartKindAt(mesh, p) != kPartSpheres) continue;
    const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, p);
    const GuestPtr<SphereElement> elements(part->elements);
    const int32_t element_count = ElementCountOf(*part);
    for (int32_t e = 0; e < element_count; ++e) {
      const uint16_t vertex = elements[e].center;
      if (!VertexInside(vertex, vertex_count)) continue;
      *element_center = vertices[static_cast<int16_t>(vertex)];
      MergeSpheres(center, radius, center, *radius_cell, element_center.address(),
                   elements[e].radius);
    }
  }
}
VDK_GUEST_FUNCTION(kBoundingSphereFromPoints, BoundingSphereFromPoints);

void ComputeMeshVertexBox(uint32_t mesh_address, uint32_t transform, uint32_t max_at,
                          uint32_t min_at, uint32_t mode, uint32_t reset) {
  vdk::guest::Enter(kComputeMeshVertexBox);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const GuestPtr<vdk::be_f32> min(min_at);
  const GuestPtr<vdk::be_f32> max(max_at);
  const int32_t vertex_count = VertexCountOf(*mesh);
  const GuestPtr<Vector3> vertices = mesh->vertices;
  vdk::guest::StackLocal<Vector3> carried;
  const Point origin{{0.0f, 0.0f, 0.0f}};
  for (int32_t i = 0; i < vertex_count; ++i) {
    const bool start = i == 0 && reset != 0;
    if (mode == 0) {
      engine::transform::kTransformPoint(
          carried.ptr(), GuestPtr<engine::transform::Transform>(transform), vertices + i);
      if (start) {
        geometry::CopyWords(min_at, carried.address());
        geometry::CopyWords(max_at, carried.address());
        continue;
      }
      const Point p = geometry::Load(carried.address());
      for (int k = 0; k < 3; ++k) {
        if (p.c[k] < min[k]) min[k] = p.c[k];
        if (p.c[k] > max[k]) max[k] = p.c[k];
      }
      continue;
    }
    // Every rotation about the origin: the cube of the vertex's distance from it.
    const float length = Distance(geometry::Load((vertices + i).address()), origin);
    for (int k = 0; k < 3; ++k) {
      if (start || min[k] > -length) min[k] = -length;
      if (start || max[k] < length) max[k] = length;
    }
  }
}
VDK_GUEST_FUNCTION(kComputeMeshVertexBox, ComputeMeshVertexBox);

}  // namespace tavo::render::collision
