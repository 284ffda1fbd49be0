// A sphere set of mesh A through mesh B's octree: per sphere, the leaves near its sweep bound, and
// each triangle and sphere they list tested once (an element stamp per sphere), a triangle's edges
// only when its face gave no contact.
//
// The leaves, their lists and the per-part first stamp slots come from the data: a pair naming a
// part or element outside the mesh, or a slot outside the tree's items, is passed over. Slots the
// stamp table has no room for are stamped on the host. When the stamp counter wraps, the stamps
// are cleared, so that no old stamp equals a new counter value.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace collision = render::collision;
using render::collision::CollisionTree;
using render::collision::CollisionTreeNode;

namespace {

// Slots past the guest table's room, and the counter value each was last stamped with.
std::vector<uint32_t> host_stamps;

// The stamp slots of the tree that the guest table holds.
uint32_t GuestStampRoom(uint32_t tree_items) {
  if (*kElementStampTable == 0u) return 0;
  const uint32_t largest = *render::collision::kLargestTreeItemCount;
  return tree_items < largest ? tree_items : largest;
}

// Raises the counter; on a wrap to 0 the stamps are cleared and the counter starts again at 1.
uint32_t NextStamp(uint32_t guest_room) {
  uint32_t stamp = *kElementStampCounter + 1;
  if (stamp == 0) {
    const vdk::GuestPtr<vdk::be_u32> table(*kElementStampTable);
    for (uint32_t s = 0; s < guest_room; ++s) table[s] = 0u;
    host_stamps.assign(host_stamps.size(), 0);
    stamp = 1;
  }
  *kElementStampCounter = stamp;
  return stamp;
}

class Stamps {
 public:
  Stamps(uint32_t guest_room, uint32_t stamp)
      : table_(*kElementStampTable), room_(guest_room), stamp_(stamp) {}
  // Whether the slot was tested for this sphere; marks it.
  bool TestAndMark(uint32_t slot) {
    if (slot < room_) {
      if (table_[slot] == stamp_) return true;
      table_[slot] = stamp_;
      return false;
    }
    if (host_stamps.size() <= slot) host_stamps.resize(slot + 1, 0);
    if (host_stamps[slot] == stamp_) return true;
    host_stamps[slot] = stamp_;
    return false;
  }

 private:
  vdk::GuestPtr<vdk::be_u32> table_;
  uint32_t room_;
  uint32_t stamp_;
};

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
    const uint32_t room = GuestStampRoom(tree_items);
    Stamps stamps(room, NextStamp(room));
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
        if (slot >= tree_items || stamps.TestAndMark(slot)) continue;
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
