// The check a mesh from the game's data gets when it is prepared: every vertex number its parts
// hold against the mesh's vertices, and every used part slot against a missing record. What it
// finds is logged once per kind of fault; the mesh's walks pass over the same faults themselves.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

namespace {

using vdk::GuestPtr;

struct Faults {
  uint32_t missing_parts = 0;
  uint32_t triangles = 0;
  uint32_t spheres = 0;
  uint32_t boxes = 0;
};

void CheckTriangles(GuestPtr<TrianglePart> part, int32_t vertex_count, Faults& faults) {
  const GuestPtr<TriangleCorners> triangles = part->triangles;
  const int32_t count = TriangleCountOf(*part);
  for (int32_t t = 0; t < count; ++t)
    if (!CornersInside(triangles[t], vertex_count)) ++faults.triangles;
}

void CheckElements(GuestPtr<ElementPart> part, uint16_t kind, int32_t vertex_count,
                   Faults& faults) {
  const int32_t count = ElementCountOf(*part);
  for (int32_t e = 0; e < count; ++e) {
    if (kind == kPartSpheres) {
      const GuestPtr<SphereElement> spheres(part->elements);
      if (!VertexInside(spheres[e].center, vertex_count)) ++faults.spheres;
    } else {
      const GuestPtr<BoxElement> boxes(part->elements);
      if (!VertexInside(boxes[e].minVertex, vertex_count) ||
          !VertexInside(boxes[e].maxVertex, vertex_count))
        ++faults.boxes;
    }
  }
}

}  // namespace

vdk::LogCategoryId CollisionLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("collision");
  return id;
}

uint32_t CheckCollisionMesh(uint32_t mesh_address) {
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t vertex_count = VertexCountOf(*mesh);
  const int32_t part_count = PartCountOf(*mesh);
  Faults faults;
  for (int32_t j = 0; j < part_count; ++j) {
    const uint16_t kind = mesh->partKinds.get()[j];
    if (kind != kPartTriangles && kind != kPartSpheres && kind != kPartBoxes) continue;
    if (mesh->parts.get()[j] == 0u) {
      ++faults.missing_parts;
      continue;
    }
    if (kind == kPartTriangles)
      CheckTriangles(PartAt<TrianglePart>(mesh, j), vertex_count, faults);
    else
      CheckElements(PartAt<ElementPart>(mesh, j), kind, vertex_count, faults);
  }
  if (faults.missing_parts != 0)
    VDK_LOG_WARN(CollisionLog(), "collision mesh {:08X}: {} used part slots without a record",
                 mesh_address, faults.missing_parts);
  if (faults.triangles != 0)
    VDK_LOG_WARN(CollisionLog(),
                 "collision mesh {:08X}: {} triangles with a corner past its {} vertices, passed "
                 "over",
                 mesh_address, faults.triangles, vertex_count);
  if (faults.spheres != 0)
    VDK_LOG_WARN(CollisionLog(),
                 "collision mesh {:08X}: {} spheres centred past its {} vertices, passed over",
                 mesh_address, faults.spheres, vertex_count);
  if (faults.boxes != 0)
    VDK_LOG_WARN(CollisionLog(),
                 "collision mesh {:08X}: {} boxes with a corner past its {} vertices, passed over",
                 mesh_address, faults.boxes, vertex_count);
  return faults.missing_parts + faults.triangles + faults.spheres + faults.boxes;
}

}  // namespace tavo::render::collision
