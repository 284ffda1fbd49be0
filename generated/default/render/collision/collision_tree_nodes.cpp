// The collision tree's nodes: a node divided into eight octants at the mean of the mesh's
// vertices inside it while it overlaps more items than the build allows, else a leaf with a copy
// of its item list.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_geometry.h"
#include "render/collision/collision_mesh_internal.h"
#include "render/collision/collision_records.h"
#include "render/collision/collision_tree_internal.h"

namespace tavo::render::collision {

namespace {

using engine::memory::kEngineAlloc;
using vdk::GuestPtr;

// What is left of the current build's bound, counted down as nodes divide. The zero defaults
// refuse any division and any non-empty leaf copy, so StartTreeBudget has to run before the first
// BuildTreeNode.
struct TreeBudget {
  int64_t nodes = 0;
  int64_t references = 0;
  int32_t scratch_items = 0;  // the most items the scratch list holds
};
TreeBudget budget;  // one build at a time, as the build's guest globals

// The leaf's copy of the scratch list, 2n + counter + 1 bytes; 0 when the list's own count or
// length disagrees with what the scratch list can hold (nothing past it is read).
uint32_t CopyLeafItems(uint16_t count, uint16_t counter) {
  const int32_t n = count;
  // The counter starts at 1 and gains one for each number stored in two bytes, so the sum is the
  // two count bytes plus all numbers. Three items with one element number of 200 give a counter of
  // 2 and 6 + 2 + 1 = 9 bytes: 2 for the count, 5 short numbers, 1 long one.
  const int32_t length = 2 * n + counter + 1;
  // An item takes at most four bytes, two for each of its numbers, after the two-byte count.
  if (n > budget.scratch_items || length > 4 * budget.scratch_items + 2) return 0;
  const uint32_t list = kEngineAlloc(static_cast<uint32_t>(length), 0);
  if (list == 0) return 0;
  const GuestPtr<uint8_t> from(*kTreeScratchItems);
  const GuestPtr<uint8_t> to(list);
  for (int32_t i = 0; i < length; ++i)
    to[i] = from[i];
  return list;
}

}  // namespace

void StartTreeBudget(int32_t item_count) {
  const int64_t items = item_count;
  // With 100 items the product is 1600, so the floor of 4096 nodes applies; with 300 items it is
  // 4800 and replaces the floor.
  budget.nodes =
      items * kTreeNodesPerItem > kTreeBudgetFloor ? items * kTreeNodesPerItem : kTreeBudgetFloor;
  budget.references = items * kTreeReferencesPerItem > kTreeBudgetFloor
                          ? items * kTreeReferencesPerItem
                          : kTreeBudgetFloor;
  budget.scratch_items = item_count;
}

// Both limits are checked before either is reduced, so a refusal costs nothing. Dividing a node of
// 100 items takes 8 nodes and 800 references, and what the children leave unused is not given
// back.
bool TakeDivisionBudget(int32_t item_count) {
  const int64_t references = 8 * static_cast<int64_t>(item_count);
  if (budget.nodes < 8 || budget.references < references) return false;
  budget.nodes -= 8;
  budget.references -= references;
  return true;
}

void BoxCenter(uint32_t min_address, uint32_t max_address, uint32_t out_address) {
  vdk::guest::Enter(kBoxCenter);
  const GuestPtr<vdk::be_f32> min(min_address);
  const GuestPtr<vdk::be_f32> max(max_address);
  const GuestPtr<vdk::be_f32> out(out_address);
  const float half = *tavo::image::kHalf;
  for (int k = 0; k < 3; ++k) {
    const float sum = min[k] + max[k];
    out[k] = sum * half;
  }
}
VDK_GUEST_FUNCTION(kBoxCenter, BoxCenter);

// Octant 5 (binary 101) runs from (split.x, min.y, split.z) to (max.x, split.y, max.z).
// Coordinates are copied as raw words, so neighbouring octants share exactly the same dividing
// planes. An octant outside 0 to 7 leaves the outputs untouched.
void OctantBox(uint32_t out_min, uint32_t out_max, uint32_t min, uint32_t max, uint32_t split,
               int16_t octant) {
  vdk::guest::Enter(kOctantBox);
  if (octant < 0 || octant > 7) return;
  // Bit value 4 selects the upper half on x, 2 on y, 1 on z.
  for (uint32_t k = 0; k < 3; ++k) {
    const bool upper = (octant & (4 >> k)) != 0;
    const uint32_t offset = 4 * k;
    vdk::guest::At<vdk::be_u32>(out_min + offset) =
        vdk::guest::At<vdk::be_u32>((upper ? split : min) + offset);
    vdk::guest::At<vdk::be_u32>(out_max + offset) =
        vdk::guest::At<vdk::be_u32>((upper ? max : split) + offset);
  }
}
VDK_GUEST_FUNCTION(kOctantBox, OctantBox);

void ComputeSplitPoint(uint32_t mesh_address, uint32_t min, uint32_t max, uint32_t out) {
  vdk::guest::Enter(kComputeSplitPoint);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const float zero = *tavo::image::kZero;
  float sum[3] = {zero, zero, zero};
  int32_t count = 0;
  const int32_t vertex_count = CountOf(mesh->vertexCount);
  const GuestPtr<Vector3> vertices = mesh->vertices;
  for (int32_t v = 0; v < vertex_count; ++v) {
    const GuestPtr<Vector3> vertex = vertices + v;
    if (!PointInBox(vertex.address(), min, max)) continue;
    sum[0] = sum[0] + vertex->x;
    sum[1] = sum[1] + vertex->y;
    sum[2] = sum[2] + vertex->z;
    ++count;
  }
  // No vertices would mean dividing by zero, and a single one would put the split on that vertex,
  // so the box's middle is used instead.
  if (count < 2) {
    BoxCenter(min, max, out);
    return;
  }
  const float divisor = static_cast<float>(count);
  const GuestPtr<vdk::be_f32> point(out);
  for (int k = 0; k < 3; ++k)
    point[k] = sum[k] / divisor;
}
VDK_GUEST_FUNCTION(kComputeSplitPoint, ComputeSplitPoint);

// Builds the subtree depth first and returns its node, or 0 when the node can't be allocated. The
// shared depth counter goes up on entry and must come down on every return, or later siblings
// would appear deeper than they are.
uint32_t BuildTreeNode(uint32_t mesh_address, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kBuildTreeNode);
  *kTreeDepth += 1;
  const int32_t depth = static_cast<int16_t>(kTreeDepth->get());
  const GuestPtr<CollisionTreeNode> node(kEngineAlloc(sizeof(CollisionTreeNode), 0));
  if (!node) {
    *kTreeDepth -= 1;
    return 0;
  }
  // The box is copied first because the caller reuses the same min and max storage for its next
  // octant.
  geometry::CopyWords(node.address(), min);
  geometry::CopyWords(node.address() + offsetof(CollisionTreeNode, box.max), max);

  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  vdk::guest::StackLocal<vdk::be_u16> counter;
  const uint16_t count =
      CollectItemsInBox(mesh_address, mesh->tree.get().address(), min, max, counter.address());
  const int32_t n = static_cast<int16_t>(count);
  // TakeDivisionBudget comes last since it spends budget on success; the cheaper tests must
  // already have passed.
  const bool divide = n > static_cast<int16_t>(kTreeMaxNodeItems->get()) &&
                      depth < static_cast<int16_t>(kTreeMaxDepth->get()) &&
                      depth < kTreeDepthLimit && TakeDivisionBudget(n);
  if (divide) {
    node->items = 0;
    const GuestPtr<vdk::be_u32> children(kEngineAlloc(32, 0));
    node->children = children.address();
    vdk::guest::StackLocal<Vector3> split;
    ComputeSplitPoint(mesh_address, min, max, split.address());
    vdk::guest::StackLocal<BoundingBox> octant;
    const uint32_t octant_min = octant.address();
    const uint32_t octant_max = octant_min + offsetof(BoundingBox, max);
    for (int16_t k = 0; k < 8; ++k) {
      OctantBox(octant_min, octant_max, min, max, split.address(), k);
      // Each child's collection overwrites the shared scratch list. This node no longer needs it,
      // as a divided node keeps no items.
      const uint32_t child = BuildTreeNode(mesh_address, octant_min, octant_max);
      if (children) children[k] = child;
    }
  } else {
    node->children = 0;
    // The copy must be made before another node collects its items. An empty leaf stores 0 and
    // allocates no list.
    node->items = n == 0 ? 0u : CopyLeafItems(count, counter->get());
  }
  *kTreeDepth -= 1;
  return node.address();
}
VDK_GUEST_FUNCTION(kBuildTreeNode, BuildTreeNode);

}  // namespace tavo::render::collision
