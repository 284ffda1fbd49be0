// What the volume files share: the box test, and the bounded walks over level data (children of
// a node, the cells of a volume list, a volume's seam-link chain).
#pragma once

#include <cstdint>
#include <vector>

#include "render/scene_driver/volumes/volumes_api.h"

namespace tavo::render::scene_driver::detail {

// The scene tree and the volume lists come from level data, where a chain can loop: no walk takes
// more than this many steps (far more volumes, children or cells than a level holds).
inline constexpr int32_t kMaxWalkSteps = 0x10000;

// A point in host values.
struct PointValue {
  float x, y, z;
};

inline PointValue ReadPoint(const engine::transform::Vector3& v) {
  return {v.x, v.y, v.z};
}

// Outside when below the minimum or above the maximum on an axis (x, then y, then z); a NaN
// compares false and keeps the point inside.
inline bool BoxHolds(const Volume& volume, const PointValue& p) {
  if (p.x < volume.min_corner.x || p.x > volume.max_corner.x) return false;
  if (p.y < volume.min_corner.y || p.y > volume.max_corner.y) return false;
  if (p.z < volume.min_corner.z || p.z > volume.max_corner.z) return false;
  return true;
}

// Calls visit(child) for each child of node in order (first child, then next siblings). A chain
// that comes back on itself ends soon after: the walk keeps the node it passed at each power of
// two of steps and stops on meeting it again, so it takes at most about three times as many steps
// as the chain has nodes (and never more than kMaxWalkSteps).
template <typename Visit>
void ForEachChild(NodePtr node, Visit&& visit) {
  NodePtr child = node->first_child.get();
  uint32_t kept = 0;
  int32_t span = 1, since_kept = 0;
  for (int32_t step = 0; child.address() != 0 && step < kMaxWalkSteps; ++step) {
    visit(child);
    if (++since_kept == span) {
      kept = child.address();
      span *= 2;
      since_kept = 0;
    }
    child = child->next_sibling.get();
    if (child.address() == kept) return;
  }
}

// The items of the first count cells of a volume list, either kind of cell.
template <typename Visit>
void ForEachListItem(const NodeList& list, Visit&& visit) {
  const uint32_t count = list.count;
  vdk::GuestPtr<ListCell> cell(list.head.get().address());
  for (uint32_t k = 0; k < count && k < kMaxWalkSteps && cell.address() != 0; ++k) {
    if (!visit(NodePtr(cell->item))) return;
    cell = cell->next.get();
  }
}

// The linked volume nodes of a volume's seam chain, in order. The chain ends at a null link or a
// link that points to itself (not visited); a chain that comes back to an earlier link ends
// there too, so each link is visited once.
std::vector<NodePtr> SeamLinkTargets(const Volume& volume);

// The geometry kinds found below a volume node (a child's type word) and the mesh each yields.
inline constexpr uint32_t kGeometryLodShallow = 8;  // entry 0 of the table at the payload's word
inline constexpr uint32_t kGeometryLodDeep32 = 32;  // entry 0 of the table one record further
inline constexpr uint32_t kGeometryLodDeep64 = 64;
inline constexpr uint32_t kGeometryPlain = 1024;  // the payload itself

// The mesh of a level-of-detail payload: entry 0 of the keyed table whose address is the first
// word of the payload (shallow) or of the record the payload's first word points to (deep); 0
// when a word on the way is 0 or the table has no entry 0.
spatial::MeshPtr LodMesh(uint32_t payload, bool deep);

// A mesh's vertex count as the walks take it (signed 16-bit; 0 when it has no positions).
int32_t VertexCountOf(const spatial::DynamicMesh& mesh);

}  // namespace tavo::render::scene_driver::detail
