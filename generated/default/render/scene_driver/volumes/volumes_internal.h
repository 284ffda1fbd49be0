// What the volume files share: the box test, and the bounded walks over level data (children of
// a node, the cells of a volume list, a volume's seam-link chain).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <immintrin.h>

#include <vdk/ppc/word_swap.h>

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

// A point as the lanes x, y, z (and 0) of a vector.
inline __m128 PointLanes(const PointValue& p) {
  return _mm_setr_ps(p.x, p.y, p.z, 0.0f);
}

// Outside when below the minimum or above the maximum on an axis; a NaN compares false and keeps
// the point inside. The six comparisons have no effects, so they are made at once on the two
// corners (each loaded with the word after it, which lies inside the record, and its lane left
// out): the result is that of testing x, then y, then z and stopping at the first failure.
inline bool BoxHolds(const Volume& volume, __m128 point) {
  const __m128 lo = vdk::ppc::LoadGuestFloats4(&volume.min_corner);
  const __m128 hi = vdk::ppc::LoadGuestFloats4(&volume.max_corner);
  const __m128 outside = _mm_or_ps(_mm_cmplt_ps(point, lo), _mm_cmpgt_ps(point, hi));
  return (_mm_movemask_ps(outside) & 0x7) == 0;
}
static_assert(offsetof(Volume, max_corner) + 16 <= sizeof(Volume));

// Calls visit(child) for each child of node in order (first child, then next siblings). A chain
// that comes back on itself ends soon after: the walk keeps the node it passed at each power of
// two of steps and stops on meeting it again, so it takes at most about three times as many steps
// as the chain has nodes (and never more than kMaxWalkSteps). A null node has no children.
template <typename Visit>
void ForEachChild(SceneNodePtr node, Visit&& visit) {
  if (node.address() == 0) return;  // no parent (a level without a volume root): no children
  SceneNodePtr child = node->first_child.get();
  uint32_t kept = 0;
  for (int32_t step = 0; child.address() != 0 && step < kMaxWalkSteps; ++step) {
    // The next sibling is read first: no visit changes the sibling links.
    const SceneNodePtr next = child->next_sibling.get();
    visit(child);
    if ((step & (step + 1)) == 0) kept = child.address();  // steps 0, 1, 3, 7 ...
    if (next.address() == kept) return;
    child = next;
  }
}

// The items of the first count cells of a volume list, either kind of cell.
template <typename Visit>
void ForEachListItem(const NodeList& list, Visit&& visit) {
  const uint32_t count = list.count;
  vdk::GuestPtr<ListCell> cell(list.head.get().address());
  for (uint32_t k = 0; k < count && k < kMaxWalkSteps && cell.address() != 0; ++k) {
    if (!visit(SceneNodePtr(cell->item))) return;
    cell = cell->next.get();
  }
}

// The linked volume nodes of a volume's seam chain, in order. The chain ends at a null link or a
// link that points to itself (not visited); a chain that comes back to an earlier link ends
// there too, so each link is visited once.
std::vector<SceneNodePtr> SeamLinkTargets(const Volume& volume);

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
