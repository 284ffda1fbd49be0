// A sphere set of mesh A through mesh B's octree: per sphere, the leaves near its sweep bound, and
// each triangle and sphere they list tested once (an element stamp per sphere), a triangle's edges
// only when its face gave no contact.
//
// The leaves, their lists and the per-part first stamp slots come from the data: a pair naming a
// part or element outside the mesh, or a slot outside the tree's items, is passed over. The
// stamps are the collision tree walks' (item_stamps.h): nothing is written past the stamp array
// whatever the tree's item count, and a wrapping counter meets no old stamp.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "render/collision/collision_api.h"
#include "render/collision/tree/item_stamps.h"

namespace tavo::engine::helpers::mesh_pair {

namespace collision = render::collision;
using render::collision::CollisionTree;
using render::collision::CollisionTreeNode;

namespace {

int32_t ReadPacked(uint32_t& at) {
  const uint8_t first = vdk::guest::At<vdk::be_u8>(at++);
  if ((first & 0x80) == 0) return first;
  const uint8_t second = vdk::guest::At<vdk::be_u8>(at++);
  return ((first * 256) + second) & 0x7FFF;
}

// The number of elements a part of mesh B holds, 0 for kinds the road does not test.
int32_t ElementsOf(uint16_t kind, uint32_t part) {
  if (kind == render::collision::kPartTriangles)
    return vdk::GuestPtr<TrianglePart>(part)->triangleCount;
  if (kind == render::collision::kPartSpheres) return vdk::GuestPtr<ElementPart>(part)->elementCount;
  return 0;
}

void TestTriangle(QueryPtr qp, const MeshView& mesh_b, uint32_t part_at, int32_t e,
                  uint32_t mask, uint32_t surface) {
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<TrianglePart> part(part_at);
  const Corners corners = TriangleCorners(mesh_b, part, e);
  if (!corners.ok()) return;
  if ((mask & kPairMaskTriangles) != 0) {
    q.triangle_index = static_cast<int16_t>(e);
    q.triangle_part = part_at;
    q.sphere_surface = surface;
    q.target_surface = part->surface;
    if (SweepSphereAgainstTriangleFace(qp, 0) != 0) return;
  }
  if ((mask & kPairMaskEdges) != 0) {
    for (int32_t k = 0; k < 3; ++k) {
      q.sphere_surface = surface;
      q.target_surface = part->surface;
      TestTriangleSide(qp, part, corners, e, k);
    }
  }
}

}  // namespace

void CollideSphereSetThroughOctree(QueryPtr qp) {
  vdk::guest::Enter(kCollideSphereSetThroughOctree);
  MeshPairQuery& q = *qp;
  const vdk::GuestPtr<ElementPart> set(q.sphere_set_a);
  const MeshView mesh_b(q.mesh_b);
  const vdk::GuestPtr<CollisionTree> tree(q.octree);
  const uint32_t tree_items = tree->itemCount;
  const uint32_t first_item = P(tree->firstItem).address();
  const uint32_t base = qp.address();
  for (int32_t i = 0; i < set->elementCount; ++i) {
    if (!PlaceSphere(qp, i)) continue;
    const Cell lo, hi;
    collision::kBoxAroundSphere(lo.address(), hi.address(),
                                base + offsetof(MeshPairQuery, slot1_center), q.slot1_radius);
    collision::kCollectLeavesInBox(q.octree, lo.address(), hi.address(),
                                   base + offsetof(MeshPairQuery, leaves),
                                   base + offsetof(MeshPairQuery, leaf_count));
    collision::ItemVisits stamps;
    const uint32_t surface = vdk::GuestPtr<SphereElement>(q.sphere_entry)->surface;
    int32_t leaves = static_cast<int16_t>(q.leaf_count);
    if (leaves > static_cast<int32_t>(kMeshPairLeafCapacity)) leaves = kMeshPairLeafCapacity;
    for (int32_t k = 0; k < leaves; ++k) {
      const vdk::GuestPtr<CollisionTreeNode> leaf(q.leaves[k]);
      if (leaf.address() == 0) continue;
      uint32_t at = leaf->items;
      if (at == 0 || first_item == 0) continue;
      uint32_t pairs = vdk::guest::At<vdk::be_u16>(at);
      if (pairs > tree_items) pairs = tree_items;  // a leaf lists each item at most once
      at += 2;
      const uint32_t mask = q.part_kind_mask;
      for (uint32_t m = 0; m < pairs; ++m) {
        const int32_t p = ReadPacked(at);
        const int32_t e = ReadPacked(at);
        q.part_index = static_cast<uint16_t>(p);
        if (p >= mesh_b.part_count()) continue;
        const uint16_t kind = mesh_b.Kind(p);
        const uint32_t part_at = mesh_b.Part(p);
        if (part_at == 0 || e >= ElementsOf(kind, part_at)) continue;
        const uint32_t slot =
            static_cast<uint32_t>(vdk::GuestPtr<vdk::be_u16>(first_item)[p]) + static_cast<uint32_t>(e);
        if (slot >= tree_items || stamps.Seen(static_cast<int32_t>(slot))) continue;
        stamps.Mark(static_cast<int32_t>(slot));
        if (kind == render::collision::kPartTriangles) {
          TestTriangle(qp, mesh_b, part_at, e, mask, surface);
        } else if ((mask & kPairMaskSpheres) != 0) {
          const vdk::GuestPtr<ElementPart> spheres(part_at);
          const uint32_t entry = spheres->elements + 12u * static_cast<uint32_t>(e);
          q.sphere_set_b = part_at;
          q.target_entry = entry;
          q.sphere_surface = surface;
          q.target_surface = vdk::GuestPtr<SphereElement>(entry)->surface;
          SweepSphereAgainstSphere(qp);
        }
      }
    }
  }
}
VDK_GUEST_FUNCTION(kCollideSphereSetThroughOctree, CollideSphereSetThroughOctree);

}  // namespace tavo::engine::helpers::mesh_pair
