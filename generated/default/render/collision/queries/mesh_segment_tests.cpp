// Yes-or-no segment tests against whole meshes: the collision mesh (through its tree when it has
// one, leaving out elements of excluded materials) and the dynamic mesh (part by part). Both stop
// at the first element the segment meets and compute no hit point.
//
// Every index read from the mesh, its parts or the tree's leaf lists is used only inside the
// counts it indexes; an item that names a part, element, vertex or item number outside them is
// passed over as a miss (and, on the tree path, left unstamped).
#include <vdk/guest/held.h>

#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/queries/materials.h"
#include "render/collision/tree/item_stamps.h"
#include "render/collision/tree/leaf_items.h"
#include "render/collision/tree/tree_internal.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::collision {

using geometry::Point;
using vdk::GuestPtr;

namespace {

// Material flags that leave an element out of the yes-or-no test.
constexpr uint16_t kExcludedMaterialFlags = 0xC000;

// What the element tests read of a mesh, wherever the mesh keeps it.
struct MeshView {
  uint32_t vertices;
  int32_t vertex_count;
};
// A triangle part's arrays.
struct TriangleArrays {
  uint32_t triangles;
  uint32_t normals;
  int32_t count;
};

uint32_t VertexAt(const MeshView& mesh, uint16_t index) {
  return mesh.vertices + 12 * static_cast<uint32_t>(static_cast<int16_t>(index));
}

// Whether the surface element's material carries an excluding flag (a surface or material of 0
// counts as no material, so the element is tested).
bool SurfaceExcluded(uint32_t surface) {
  return (SurfaceMaterialFlags(surface) & kExcludedMaterialFlags) != 0;
}

// Triangle j of the part: w = -(N . V0), the x product rounded and y and z added fused.
bool TriangleHit(uint32_t start, uint32_t delta, const MeshView& mesh, const TriangleArrays& part,
                 int32_t j) {
  const auto& corners = vdk::guest::At<TriangleCorners>(part.triangles + 6 * j);
  if (!CornersInside(corners, mesh.vertex_count)) return false;
  const uint32_t v0 = VertexAt(mesh, corners.v[0]);
  const uint32_t normal = part.normals + 12 * j;
  const Point n = geometry::Load(normal);
  const Point a = geometry::Load(v0);
  const float w = -geometry::Fmadd(n.z(), a.z(), geometry::Fmadd(n.y(), a.y(), a.x() * n.x()));
  return SegmentHitsTriangle(start, delta, v0, VertexAt(mesh, corners.v[1]),
                             VertexAt(mesh, corners.v[2]), normal, w) != 0;
}

bool SphereHit(uint32_t start, uint32_t delta, const MeshView& mesh, uint32_t element) {
  const auto& e = vdk::guest::At<SphereElement>(element);
  if (!VertexInside(e.center, mesh.vertex_count)) return false;
  return SegmentHitsSphere(start, delta, VertexAt(mesh, e.center), e.radius) != 0;
}

bool BoxHit(uint32_t start, uint32_t delta, const MeshView& mesh, uint32_t element) {
  const auto& e = vdk::guest::At<BoxElement>(element);
  if (!VertexInside(e.minVertex, mesh.vertex_count) ||
      !VertexInside(e.maxVertex, mesh.vertex_count))
    return false;
  return IntersectSegmentBox(start, delta, VertexAt(mesh, e.minVertex), VertexAt(mesh, e.maxVertex),
                             0) != 0;
}

TriangleArrays CollisionTriangles(uint32_t part) {
  const auto& p = vdk::guest::At<TrianglePart>(part);
  return {p.triangles.get().address(), p.faceNormals.get().address(), TriangleCountOf(p)};
}

// Whether part p of a collision mesh from level data can be read: its slot's kind and record
// words, the record and its element arrays (or corners and face normals) whole in the game's
// memory. A part count past the arrays, or a word naming nothing, leaves the part out.
bool PartInMemory(GuestPtr<CollisionMesh> mesh, int32_t p) {
  const uint32_t index = static_cast<uint32_t>(p);
  if (!vdk::guest::HoldsBytes(mesh->partKinds.get().address() + 2 * index, 2) ||
      !vdk::guest::HoldsBytes(mesh->parts.get().address() + 4 * index, 4))
    return false;
  const uint16_t kind = PartKindAt(mesh, p);
  const uint32_t part = mesh->parts.get()[p];
  if (kind == kPartTriangles) {
    if (!vdk::guest::Holds<TrianglePart>(part)) return false;
    const TriangleArrays t = CollisionTriangles(part);
    const uint32_t count = t.count > 0 ? static_cast<uint32_t>(t.count) : 0;
    return count == 0 || (vdk::guest::HoldsBytes(t.triangles, count * sizeof(TriangleCorners)) &&
                          vdk::guest::HoldsBytes(t.normals, count * 12));
  }
  if (kind == kPartSpheres || kind == kPartBoxes) {
    if (!vdk::guest::Holds<ElementPart>(part)) return false;
    const auto& elements = vdk::guest::At<ElementPart>(part);
    const int32_t n = ElementCountOf(elements);
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    const uint32_t size = kind == kPartSpheres ? sizeof(SphereElement) : sizeof(BoxElement);
    return count == 0 || vdk::guest::HoldsBytes(elements.elements, count * size);
  }
  return true;
}

// Element j of part p of the collision mesh, when it is inside the part: whether it is left out
// by its material, or else whether the segment meets it. The kinds other than 1, 7 and 8 answer
// nothing.
enum class ItemOutcome { kOutside, kExcluded, kMiss, kHit };

ItemOutcome TestCollisionItem(uint32_t start, uint32_t delta, GuestPtr<CollisionMesh> mesh,
                              const MeshView& view, int32_t p, int32_t j) {
  if (!PartInMemory(mesh, p)) return ItemOutcome::kOutside;
  const uint16_t kind = PartKindAt(mesh, p);
  const uint32_t part = mesh->parts.get()[p];
  if (kind == kPartTriangles) {
    const TriangleArrays triangles = CollisionTriangles(part);
    if (j >= triangles.count) return ItemOutcome::kOutside;
    if (SurfaceExcluded(vdk::guest::At<TrianglePart>(part).surface)) return ItemOutcome::kExcluded;
    return TriangleHit(start, delta, view, triangles, j) ? ItemOutcome::kHit : ItemOutcome::kMiss;
  }
  if (kind == kPartSpheres || kind == kPartBoxes) {
    const auto& elements = vdk::guest::At<ElementPart>(part);
    if (j >= ElementCountOf(elements)) return ItemOutcome::kOutside;
    const uint32_t size = kind == kPartSpheres ? sizeof(SphereElement) : sizeof(BoxElement);
    const uint32_t element = elements.elements + size * j;
    // The surface word sits at +4 of both element records.
    if (SurfaceExcluded(vdk::guest::At<vdk::be_u32>(element + 4))) return ItemOutcome::kExcluded;
    const bool hit = kind == kPartSpheres ? SphereHit(start, delta, view, element)
                                          : BoxHit(start, delta, view, element);
    return hit ? ItemOutcome::kHit : ItemOutcome::kMiss;
  }
  return ItemOutcome::kMiss;
}

uint32_t SegmentHitsTree(uint32_t start, uint32_t delta, GuestPtr<CollisionMesh> mesh,
                         const MeshView& view) {
  struct LeafList {
    vdk::be_u32 leaves[kTreeLeafListCapacity];
    vdk::be_f32 keys[kTreeLeafListCapacity];
    vdk::be_s16 count;
  };
  vdk::guest::StackLocal<LeafList> list;
  const uint32_t tree_at = mesh->tree.get().address();
  CollectLeavesAlongSegment(tree_at, start, delta, list.address(),
                            list.address() + offsetof(LeafList, keys),
                            list.address() + offsetof(LeafList, count));
  int32_t n = list->count;
  if (n < 0) n = 0;
  if (n > kTreeLeafListCapacity) n = kTreeLeafListCapacity;
  ItemVisits visits;
  const auto& tree = vdk::guest::At<CollisionTree>(tree_at);
  const GuestPtr<vdk::be_u16> first_item = tree.firstItem;
  const int32_t item_count = CountOf(tree.itemCount);
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t l = 0; l < n; ++l) {
    const uint32_t items = GuestPtr<CollisionTreeNode>(list->leaves[l])->items;
    const int32_t listed = LeafItemCount(items, item_count);
    uint32_t position = items + 2;
    for (int32_t k = 0; k < listed; ++k) {
      const int32_t p = ReadLeafItemNumber(position);
      const int32_t j = ReadLeafItemNumber(position);
      if (p >= part_count || first_item.address() == 0) continue;
      const int32_t slot = static_cast<int16_t>(first_item[p].get()) + j;
      if (slot < 0 || slot >= item_count) continue;
      if (visits.Seen(slot)) continue;
      const ItemOutcome outcome = TestCollisionItem(start, delta, mesh, view, p, j);
      if (outcome == ItemOutcome::kHit) return 1;
      if (outcome == ItemOutcome::kOutside) continue;
      visits.Mark(slot);
    }
  }
  return 0;
}

}  // namespace

uint32_t SegmentHitsCollisionMesh(uint32_t start, uint32_t delta, uint32_t mesh_at) {
  vdk::guest::Enter(kSegmentHitsCollisionMesh);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_at);
  const MeshView view{mesh->vertices.get().address(), VertexCountOf(*mesh)};
  if (mesh->tree.get().address() != 0) return SegmentHitsTree(start, delta, mesh, view);
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t p = 0; p < part_count; ++p) {
    if (!PartInMemory(mesh, p)) continue;
    const uint16_t kind = PartKindAt(mesh, p);
    const uint32_t part = mesh->parts.get()[p];
    if (kind == kPartTriangles) {
      // An excluded surface leaves the whole part out.
      if (SurfaceExcluded(vdk::guest::At<TrianglePart>(part).surface)) continue;
      const TriangleArrays triangles = CollisionTriangles(part);
      for (int32_t j = 0; j < triangles.count; ++j)
        if (TriangleHit(start, delta, view, triangles, j)) return 1;
    } else if (kind == kPartSpheres || kind == kPartBoxes) {
      const int32_t count = ElementCountOf(vdk::guest::At<ElementPart>(part));
      for (int32_t j = 0; j < count; ++j)
        if (TestCollisionItem(start, delta, mesh, view, p, j) == ItemOutcome::kHit) return 1;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSegmentHitsCollisionMesh, SegmentHitsCollisionMesh);

uint32_t SegmentHitsDynamicMesh(uint32_t start, uint32_t delta, uint32_t mesh_at) {
  vdk::guest::Enter(kSegmentHitsDynamicMesh);
  const auto& mesh = vdk::guest::At<spatial::DynamicMesh>(mesh_at);
  const int32_t part_count = CountOf(static_cast<uint16_t>(mesh.partSlotCount.get()));
  if (part_count == 0) return 0;
  const MeshView view{mesh.positions.get().address(),
                      CountOf(static_cast<uint16_t>(mesh.vertexCount.get()))};
  const GuestPtr<vdk::be_u16> kinds = mesh.kinds;
  const GuestPtr<vdk::be_u32> parts = mesh.parts;
  for (int32_t p = 0; p < part_count; ++p) {
    const uint16_t kind = kinds[p];
    const uint32_t part = parts[p];
    if (part == 0) continue;  // a used slot without a record holds nothing
    if (kind == kPartTriangles) {
      const auto& triangles = vdk::guest::At<spatial::TriangleListPart>(part);
      const TriangleArrays arrays{triangles.triangles.get().address(),
                                  triangles.faceNormals.get().address(),
                                  TriangleCountOf(triangles)};
      for (int32_t j = 0; j < arrays.count; ++j)
        if (TriangleHit(start, delta, view, arrays, j)) return 1;
    } else if (kind == kPartSpheres || kind == kPartBoxes) {
      const auto& elements = vdk::guest::At<ElementPart>(part);
      const int32_t count = ElementCountOf(elements);
      for (int32_t j = 0; j < count; ++j) {
        const bool hit =
            kind == kPartSpheres
                ? SphereHit(start, delta, view, elements.elements + sizeof(SphereElement) * j)
                : BoxHit(start, delta, view, elements.elements + sizeof(BoxElement) * j);
        if (hit) return 1;
      }
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSegmentHitsDynamicMesh, SegmentHitsDynamicMesh);

}  // namespace tavo::render::collision
