// The tree walks that list the leaves a query box overlaps (in walk order) and the leaves a
// segment meets (by entry parameter). Both go depth first in octant order and prune every node
// whose box the query misses; only leaves with an item list are listed.
//
// A tree reached from the data is walked within the tree walks' bound (tree_internal.h):
// a node past it (a cycle of child pointers) is passed over as pruned.
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/segment/box.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

using vdk::GuestPtr;

namespace {

// The node's child in the octant (the children array holds eight node addresses).
uint32_t ChildAt(uint32_t children, int32_t octant) {
  return GuestPtr<vdk::be_u32>(children)[octant];
}

}  // namespace

void CollectLeavesInBoxInNode(uint32_t node_address, uint32_t q_min, uint32_t q_max,
                              uint32_t leaves, uint32_t count_address) {
  vdk::guest::Enter(kCollectLeavesInBoxInNode);
  const TreeWalkLevel level(node_address);
  if (!level.entered()) return;
  *kTreeDepth += 1;
  const GuestPtr<CollisionTreeNode> node(node_address);
  const uint32_t n_min = node_address + offsetof(CollisionTreeNode, box.min);
  const uint32_t n_max = node_address + offsetof(CollisionTreeNode, box.max);
  if (BoxesOverlap(q_min, q_max, n_min, n_max) != 0) {
    const uint32_t children = node->children;
    if (children != 0) {
      for (int32_t k = 0; k < 8; ++k)
        CollectLeavesInBoxInNode(ChildAt(children, k), q_min, q_max, leaves, count_address);
    } else if (node->items != 0) {
      const GuestPtr<vdk::be_s16> count(count_address);
      const int32_t n = *count;
      // A count outside 0..99 (a full list, or one the caller left broken) lists nothing more.
      if (n >= 0 && n < kTreeLeafListCapacity) {
        const GuestPtr<vdk::be_u32> list(leaves);
        list[n] = node_address;
        *count = static_cast<int16_t>(n + 1);
      }
    }
  }
  *kTreeDepth -= 1;
}
VDK_GUEST_FUNCTION(kCollectLeavesInBoxInNode, CollectLeavesInBoxInNode);

void CollectLeavesInBox(uint32_t tree, uint32_t q_min, uint32_t q_max, uint32_t leaves,
                        uint32_t count) {
  vdk::guest::Enter(kCollectLeavesInBox);
  *GuestPtr<vdk::be_s16>(count) = 0;
  *kTreeDepth = 0;
  if (tree == 0) return;
  const TreeWalk walk(tree);
  CollectLeavesInBoxInNode(GuestPtr<CollisionTree>(tree)->root.get().address(), q_min, q_max,
                           leaves, count);
}
VDK_GUEST_FUNCTION(kCollectLeavesInBox, CollectLeavesInBox);

namespace {

// The segment's start and delta as host floats, read again after a leaf is filed (the caller's
// arrays are written), and the walk's cell for a node's entry parameter (each node's test writes
// it before the node reads it).
struct SegmentEnds {
  uint32_t start;
  uint32_t delta;
  geometry::Point s;
  geometry::Point d;
  uint32_t key;
  void Read() {
    s = geometry::Load(start);
    d = geometry::Load(delta);
  }
};

void AlongSegmentInNode(uint32_t node_address, SegmentEnds& seg, uint32_t leaves, uint32_t keys,
                        uint32_t count_address);

// CollectLeavesAlongSegmentInNode once entered.
void AlongSegmentInNodeEntered(uint32_t node_address, SegmentEnds& seg, uint32_t leaves,
                               uint32_t keys, uint32_t count_address) {
  const TreeWalkLevel level(node_address);
  if (!level.entered()) return;
  *kTreeDepth += 1;
  const GuestPtr<CollisionTreeNode> node(node_address);
  const uint32_t n_min = node_address + offsetof(CollisionTreeNode, box.min);
  const uint32_t n_max = node_address + offsetof(CollisionTreeNode, box.max);
  // The segment-box test on the segment read once; its parameter cell is the walk's own.
  vdk::guest::Enter(kIntersectSegmentBox);
  if (geometry::SegmentEntersBox(seg.s, seg.d, geometry::Load(n_min), geometry::Load(n_max),
                                 seg.key) != 0) {
    const uint32_t children = node->children;
    if (children != 0) {
      for (int32_t k = 0; k < 8; ++k)
        AlongSegmentInNode(ChildAt(children, k), seg, leaves, keys, count_address);
    } else if (node->items != 0) {
      InsertLeafByDistance(node_address, vdk::guest::At<vdk::be_f32>(seg.key), leaves, keys,
                           count_address);
      seg.Read();
    }
  }
  *kTreeDepth -= 1;
}

void AlongSegmentInNode(uint32_t node_address, SegmentEnds& seg, uint32_t leaves, uint32_t keys,
                        uint32_t count_address) {
  vdk::guest::Enter(kCollectLeavesAlongSegmentInNode);
  AlongSegmentInNodeEntered(node_address, seg, leaves, keys, count_address);
}

}  // namespace

void CollectLeavesAlongSegmentInNode(uint32_t node_address, uint32_t start, uint32_t delta,
                                     uint32_t leaves, uint32_t keys, uint32_t count_address) {
  vdk::guest::Enter(kCollectLeavesAlongSegmentInNode);
  vdk::guest::StackLocal<vdk::be_f32> key;
  SegmentEnds seg{start, delta, {}, {}, key.address()};
  seg.Read();
  AlongSegmentInNodeEntered(node_address, seg, leaves, keys, count_address);
}
VDK_GUEST_FUNCTION(kCollectLeavesAlongSegmentInNode, CollectLeavesAlongSegmentInNode);

void CollectLeavesAlongSegment(uint32_t tree, uint32_t start, uint32_t delta, uint32_t leaves,
                               uint32_t keys, uint32_t count) {
  vdk::guest::Enter(kCollectLeavesAlongSegment);
  *GuestPtr<vdk::be_s16>(count) = 0;
  *kTreeDepth = 0;
  if (tree == 0) return;
  const TreeWalk walk(tree);
  vdk::guest::StackLocal<vdk::be_f32> key;
  SegmentEnds seg{start, delta, {}, {}, key.address()};
  seg.Read();
  AlongSegmentInNode(GuestPtr<CollisionTree>(tree)->root.get().address(), seg, leaves, keys, count);
}
VDK_GUEST_FUNCTION(kCollectLeavesAlongSegment, CollectLeavesAlongSegment);

}  // namespace tavo::render::collision
