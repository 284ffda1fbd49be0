// The leaves of a collision tree that a ray reaches, listed nearest first, and the sorted
// insertion into a leaf list that the segment walk uses as well.
//
// A tree reached from the data is walked within the tree walks' bound (tree_internal.h);
// a node past it (a child that names an ancestor) is pruned like a node the ray misses.
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

using vdk::GuestPtr;

namespace {}  // namespace

void InsertLeafByDistance(uint32_t leaf, float key, uint32_t leaves_at, uint32_t keys_at,
                          uint32_t count_at) {
  vdk::guest::Enter(kInsertLeafByDistance);
  const GuestPtr<vdk::be_u32> leaves(leaves_at);
  const GuestPtr<vdk::be_f32> keys(keys_at);
  const GuestPtr<vdk::be_u32> key_words(keys_at);
  const GuestPtr<vdk::be_s16> count(count_at);
  // A count outside the list's room (a caller's broken list) is taken at the nearer end of it, so
  // that nothing past the last entry is read or written.
  int32_t n = *count;
  if (n < 0) n = 0;
  if (n > kTreeLeafListCapacity) n = kTreeLeafListCapacity;
  int32_t i = n;
  while (i > 0 && keys[i - 1] > key) {
    if (i < kTreeLeafListCapacity) {
      leaves[i] = leaves[i - 1];
      key_words[i] = key_words[i - 1];  // moved as its word
    }
    i -= 1;
  }
  if (i < kTreeLeafListCapacity) {
    leaves[i] = leaf;
    keys[i] = key;
  }
  if (n < kTreeLeafListCapacity) *count = static_cast<int16_t>(n + 1);
}
VDK_GUEST_FUNCTION(kInsertLeafByDistance, InsertLeafByDistance);

void CollectLeavesAlongRayInNode(uint32_t node_at, uint32_t start, uint32_t far_point,
                                 uint32_t direction, uint32_t leaves, uint32_t keys,
                                 uint32_t count) {
  vdk::guest::Enter(kCollectLeavesAlongRayInNode);
  const TreeWalkLevel level(node_at);
  if (!level.entered()) return;
  *kTreeDepth += 1;
  const GuestPtr<CollisionTreeNode> node(node_at);
  vdk::guest::StackLocal<vdk::be_u8> inside;
  vdk::guest::StackLocal<vdk::be_f32> t;
  const uint32_t min = node_at + offsetof(CollisionTreeNode, box.min);
  const uint32_t max = node_at + offsetof(CollisionTreeNode, box.max);
  if (IntersectRayBox(start, far_point, direction, min, max, inside.address(), t.address()) != 0) {
    const uint32_t children = node->children;
    if (children != 0) {
      for (int32_t k = 0; k < 8; ++k)
        CollectLeavesAlongRayInNode(GuestPtr<vdk::be_u32>(children)[k], start, far_point, direction,
                                    leaves, keys, count);
    } else if (node->items != 0u) {
      const float key = inside->get() == 1 ? *image::kZero : t->get();
      InsertLeafByDistance(node_at, key, leaves, keys, count);
    }
  }
  *kTreeDepth -= 1;
}
VDK_GUEST_FUNCTION(kCollectLeavesAlongRayInNode, CollectLeavesAlongRayInNode);

void CollectLeavesAlongRay(uint32_t tree, uint32_t start, uint32_t far_point, uint32_t direction,
                           uint32_t leaves, uint32_t keys, uint32_t count) {
  vdk::guest::Enter(kCollectLeavesAlongRay);
  *GuestPtr<vdk::be_s16>(count) = 0;
  if (tree == 0) return;
  *kTreeDepth = 0;
  const TreeWalk walk(tree);
  CollectLeavesAlongRayInNode(GuestPtr<CollisionTree>(tree)->root.get().address(), start, far_point,
                              direction, leaves, keys, count);
}
VDK_GUEST_FUNCTION(kCollectLeavesAlongRay, CollectLeavesAlongRay);

}  // namespace tavo::render::collision
