// The items of a mesh that overlap a box, written to the tree build's scratch list in the leaf
// list format: a big-endian u16 count, then each item's part and element numbers.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/collision/collision_api.h"
#include "render/collision/collision_mesh_internal.h"
#include "render/collision/collision_records.h"

namespace tavo::render::collision {

namespace {

using vdk::GuestPtr;

uint32_t AppendNumber(uint32_t position, int16_t value, GuestPtr<vdk::be_u16> counter) {
  if (value < 128) {
    vdk::guest::At<uint8_t>(position) = static_cast<uint8_t>(value);
    return position + 1;
  }
  vdk::guest::At<vdk::be_u16>(position) = static_cast<uint16_t>(value | 0x8000);
  *counter += 1;
  return position + 2;
}

}  // namespace

uint32_t AppendTreeItem(uint32_t position, int16_t part, int16_t element, uint32_t counter) {
  vdk::guest::Enter(kAppendTreeItem);
  const GuestPtr<vdk::be_u16> longs(counter);
  position = AppendNumber(position, part, longs);
  position = AppendNumber(position, element, longs);
  vdk::guest::At<vdk::be_u16>(*kTreeScratchItems) += 1;
  return position;
}
VDK_GUEST_FUNCTION(kAppendTreeItem, AppendTreeItem);

// Triangles by the triangle-box test, spheres and boxes by their own overlap tests, in part and
// element order. Elements naming vertices past the mesh's are passed over; the list holds at most
// the mesh's item count, which the build sized it for.
uint16_t CollectItemsInBox(uint32_t mesh_address, uint32_t /*tree*/, uint32_t min, uint32_t max,
                           uint32_t counter) {
  vdk::guest::Enter(kCollectItemsInBox);
  const uint32_t list = *kTreeScratchItems;
  vdk::guest::At<vdk::be_u16>(list) = 0;
  vdk::guest::At<vdk::be_u16>(counter) = 1;
  uint32_t position = list + 2;
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t vertex_count = CountOf(mesh->vertexCount);
  const GuestPtr<Vector3> vertices = mesh->vertices;
  const auto vertex = [&](uint16_t index) {
    return (vertices + static_cast<int16_t>(index)).address();
  };
  const int32_t part_count = CountOf(mesh->partCount);
  for (int32_t p = 0; p < part_count; ++p) {
    const uint16_t kind = PartKindAt(mesh, p);
    const auto part_number = static_cast<int16_t>(p);
    if (kind == kPartTriangles) {
      const GuestPtr<TrianglePart> part = PartAt<TrianglePart>(mesh, p);
      const GuestPtr<TriangleCorners> triangles = part->triangles;
      const GuestPtr<Vector3> normals = part->faceNormals;
      const int32_t count = CountOf(part->triangleCount);
      for (int32_t i = 0; i < count; ++i) {
        const TriangleCorners corners = triangles[i];
        if (!CornersInside(corners, vertex_count)) continue;
        if ((kIntersectTriangleBox(vertex(corners.v[0]), vertex(corners.v[1]), vertex(corners.v[2]),
                                   (normals + i).address(), min, max, 0) &
             0xFF) != 0)
          position = AppendTreeItem(position, part_number, static_cast<int16_t>(i), counter);
      }
    } else if (kind == kPartSpheres) {
      const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, p);
      const GuestPtr<SphereElement> spheres(part->elements);
      const int32_t count = CountOf(part->elementCount);
      for (int32_t i = 0; i < count; ++i) {
        const SphereElement sphere = spheres[i];
        if (!VertexInside(sphere.center, vertex_count)) continue;
        if ((SphereOverlapsBox(vertex(sphere.center), sphere.radius, min, max) & 0xFF) != 0)
          position = AppendTreeItem(position, part_number, static_cast<int16_t>(i), counter);
      }
    } else if (kind == kPartBoxes) {
      const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, p);
      const GuestPtr<BoxElement> boxes(part->elements);
      const int32_t count = CountOf(part->elementCount);
      for (int32_t i = 0; i < count; ++i) {
        const BoxElement box = boxes[i];
        if (!VertexInside(box.minVertex, vertex_count) ||
            !VertexInside(box.maxVertex, vertex_count))
          continue;
        if ((BoxesOverlap(vertex(box.minVertex), vertex(box.maxVertex), min, max) & 0xFF) != 0)
          position = AppendTreeItem(position, part_number, static_cast<int16_t>(i), counter);
      }
    }
  }
  return vdk::guest::At<vdk::be_u16>(list);
}
VDK_GUEST_FUNCTION(kCollectItemsInBox, CollectItemsInBox);

}  // namespace tavo::render::collision
