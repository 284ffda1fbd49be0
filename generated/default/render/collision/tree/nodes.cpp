// The collision tree's nodes: a node divided into eight octants at the mean of the mesh's
// vertices inside it while it overlaps more items than the build allows, else a leaf with a copy
// of its item list.
#include <cstdint>
#include <memory>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/tree/candidates.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

namespace {

using engine::memory::kEngineAlloc;
using geometry::Point;
using vdk::GuestPtr;

struct TreeBudget {
  int64_t nodes = 0;
  int64_t references = 0;
  int64_t tests = 0;          // item-box tests the divisions may still make
  int64_t tests_made = 0;     // item-box tests made since the build started
  int32_t scratch_items = 0;  // the most items the scratch list holds
};
TreeBudget budget;  // one build at a time, as the build's guest globals

// The leaf's copy of the scratch list, 2n + counter + 1 bytes; 0 when the list's own count or
// length disagrees with what the scratch list can hold (nothing past it is read).
uint32_t CopyLeafItems(uint16_t count, uint16_t counter) {
  const int32_t n = count;
  const int32_t length = 2 * n + counter + 1;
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

void StartTreeBudget(int32_t item_count, int32_t max_depth) {
  const int64_t items = item_count;
  budget.nodes = MostTreeNodes(item_count) - 1;  // the root is not taken from it
  budget.references = items * kTreeReferencesPerItem > kTreeBudgetFloor
                          ? items * kTreeReferencesPerItem
                          : kTreeBudgetFloor;
  budget.tests = MostTreeDivisionTests(item_count, max_depth);
  budget.tests_made = 0;
  budget.scratch_items = item_count;
}

int64_t TreeItemTestsMade() {
  return budget.tests_made;
}

namespace {

bool TakeDivisionBudget(int32_t item_count) {
  const int64_t references = 8 * static_cast<int64_t>(item_count);
  if (budget.nodes < 8 || budget.references < references) return false;
  budget.nodes -= 8;
  budget.references -= references;
  return true;
}

// A division taken and then not made.
void GiveBackDivisionBudget(int32_t item_count) {
  budget.nodes += 8;
  budget.references += 8 * static_cast<int64_t>(item_count);
}

// The item-box tests of a division's children, taken before they are made.
bool TakeTestBudget(int64_t tests) {
  if (budget.tests < tests) return false;
  budget.tests -= tests;
  return true;
}

// A child's share of its parent's reservation, given back before the child takes what it uses.
void ReturnChildShare(int32_t parent_items) {
  budget.references += parent_items;
}

// A leaf's references. A child box that does not nest in its parent's may list more items than
// its share held: the pool then runs short by the difference and later divisions are refused
// sooner.
void ChargeLeaf(int32_t item_count) {
  budget.references -= item_count;
}

}  // namespace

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

namespace {

// The mean of the listed vertices (every vertex of the mesh when listed is null) that lie in the
// box, summed in vertex order; those vertices to inside.
void SplitPointOf(const TreeItems& items, const std::vector<int32_t>* listed, uint32_t min,
                  uint32_t max, uint32_t out, std::vector<int32_t>& inside) {
  const float zero = *tavo::image::kZero;
  float sum[3] = {zero, zero, zero};
  inside.clear();
  inside.reserve(listed != nullptr ? listed->size() : items.vertices.size());
  // PointInBox on the vertices read once from the mesh (nothing is written while they are
  // tested).
  const Point box_min = geometry::Load(min);
  const Point box_max = geometry::Load(max);
  ForEachListed(items.vertices.size(), listed, [&](int32_t v) {
    const Point& p = items.vertices[static_cast<size_t>(v)];
    if (!geometry::InBox(p, box_min, box_max)) return;
    sum[0] = sum[0] + p.c[0];
    sum[1] = sum[1] + p.c[1];
    sum[2] = sum[2] + p.c[2];
    inside.push_back(v);
  });
  const auto count = static_cast<int32_t>(inside.size());
  if (count < 2) {
    BoxCenter(min, max, out);
    return;
  }
  const float divisor = static_cast<float>(count);
  const GuestPtr<vdk::be_f32> point(out);
  for (int k = 0; k < 3; ++k)
    point[k] = sum[k] / divisor;
}

// What a node may hold: the items not rejected for its box and the vertices that may lie in it
// (null: the whole mesh's); the items its parent found to meet it (null: not yet tested); and
// whether its parent's division thinned nothing.
struct NodeLists {
  const std::vector<int32_t>* items;
  const std::vector<int32_t>* vertices;
  const std::vector<int32_t>* meets;
  bool parent_thinned_nothing;
};

// A division planned before it is made: the split point, the vertices in the node, and each
// child's lists (the items not rejected for its box and those that meet it).
struct Division {
  vdk::guest::StackLocal<Vector3> split;
  std::vector<int32_t> inside;
  std::vector<int32_t> candidates[8];
  std::vector<int32_t> meets[8];
  bool nests[8] = {};
  bool thins_nothing = false;
};

// Whether the children's lists thin nothing: the node holds many items, two or more children hold
// items, and each that does holds (nearly) all n of the node's. (A node of few items is divided
// as the parameters say: its children's tests are few.)
bool ThinsNothing(const Division& division, int32_t n) {
  if (n < kTreeThinningItems) return false;
  const auto nearly_all = static_cast<size_t>(n - n / kTreeNearlyAllDivisor);
  int32_t holding = 0;
  for (const std::vector<int32_t>& meets : division.meets) {
    if (meets.empty()) continue;
    if (meets.size() < nearly_all) return false;
    ++holding;
  }
  return holding >= 2;
}

// Whether a vertex in the node shares a coordinate with the split point.
bool VertexOnSplitPlanes(const TreeItems& items, const Division& division) {
  const Point split = geometry::Load(division.split.address());
  for (const int32_t v : division.inside) {
    const Point& p = items.vertices[static_cast<size_t>(v)];
    if (p.c[0] == split.c[0] || p.c[1] == split.c[1] || p.c[2] == split.c[2]) return true;
  }
  return false;
}

// Plans the division of the node of n items: its split point, its children's boxes and lists. No
// division when its children's item-box tests pass what the budget has left, or when it would
// thin nothing. One such division is let through where a vertex in the node lies on a split plane
// (its items then fall in the children on both sides, and the next level, whose planes pass
// elsewhere, thins them), but not a second in a row.
bool PlanDivision(const TreeItems& items, uint32_t min, uint32_t max, const NodeLists& lists,
                  int32_t n, Division& division) {
  vdk::guest::Enter(kComputeSplitPoint);
  SplitPointOf(items, lists.vertices, min, max, division.split.address(), division.inside);
  vdk::guest::StackLocal<BoundingBox> octant;
  const uint32_t octant_min = octant.address();
  const uint32_t octant_max = octant_min + offsetof(BoundingBox, max);
  const Point box_min = geometry::Load(min);
  const Point box_max = geometry::Load(max);
  // The children that nest in this box are narrowed from its list in one pass; a child that
  // does not looks at the whole mesh again.
  NarrowedBox nesting[8];
  size_t nesting_count = 0;
  for (int16_t k = 0; k < 8; ++k) {
    OctantBox(octant_min, octant_max, min, max, division.split.address(), k);
    const Point child_min = geometry::Load(octant_min);
    const Point child_max = geometry::Load(octant_max);
    division.nests[k] = BoxNests(box_min, box_max, child_min, child_max);
    if (division.nests[k]) {
      nesting[nesting_count++] = {child_min, child_max, &division.candidates[k]};
    } else {
      NarrowTreeItems(items, nullptr, child_min, child_max, division.candidates[k]);
    }
  }
  NarrowTreeItems(items, lists.items, nesting, nesting_count);
  int64_t tests = 0;
  for (const std::vector<int32_t>& candidates : division.candidates)
    tests += static_cast<int64_t>(candidates.size());
  if (!TakeTestBudget(tests)) return false;
  for (int16_t k = 0; k < 8; ++k) {
    OctantBox(octant_min, octant_max, min, max, division.split.address(), k);
    vdk::guest::Enter(kCollectItemsInBox);
    MeetingItems(items, &division.candidates[k], octant_min, octant_max, division.meets[k],
                 budget.tests_made);
  }
  division.thins_nothing = ThinsNothing(division, n);
  if (!division.thins_nothing) return true;
  return !lists.parent_thinned_nothing && VertexOnSplitPlanes(items, division);
}

uint32_t BuildNode(const TreeItems& items, uint32_t min, uint32_t max, const NodeLists& lists);

// BuildTreeNode's work once it has been entered.
uint32_t BuildNodeEntered(const TreeItems& items, uint32_t min, uint32_t max,
                          const NodeLists& lists) {
  *kTreeDepth += 1;
  const int32_t depth = static_cast<int16_t>(kTreeDepth->get());
  const GuestPtr<CollisionTreeNode> node(kEngineAlloc(sizeof(CollisionTreeNode), 0));
  if (!node) {
    *kTreeDepth -= 1;
    return 0;
  }
  geometry::CopyWords(node.address(), min);
  geometry::CopyWords(node.address() + offsetof(CollisionTreeNode, box.max), max);

  vdk::guest::StackLocal<vdk::be_u16> counter;
  vdk::guest::Enter(kCollectItemsInBox);
  const uint16_t count =
      lists.meets != nullptr
          ? WriteScratchItems(items, *lists.meets, counter.address())
          : CollectListedItems(items, lists.items, min, max, counter.address(), budget.tests_made);
  const int32_t n = static_cast<int16_t>(count);
  // Children are planned from held items only: a mesh of more items than item numbers hold gets
  // no tree from the build, and at the node entry it gets one leaf (one pass over its items).
  bool divide = n > static_cast<int16_t>(kTreeMaxNodeItems->get()) &&
                depth < static_cast<int16_t>(kTreeMaxDepth->get()) && depth < kTreeDepthLimit &&
                !items.streamed && TakeDivisionBudget(n);
  std::unique_ptr<Division> division;
  if (divide) {
    division = std::make_unique<Division>();
    if (!PlanDivision(items, min, max, lists, n, *division)) {
      GiveBackDivisionBudget(n);
      divide = false;
    }
  }
  if (divide) {
    node->items = 0;
    const GuestPtr<vdk::be_u32> children(kEngineAlloc(32, 0));
    node->children = children.address();
    vdk::guest::StackLocal<BoundingBox> octant;
    const uint32_t octant_min = octant.address();
    const uint32_t octant_max = octant_min + offsetof(BoundingBox, max);
    for (int16_t k = 0; k < 8; ++k) {
      OctantBox(octant_min, octant_max, min, max, division->split.address(), k);
      const NodeLists child_lists{&division->candidates[k],
                                  division->nests[k] ? &division->inside : nullptr,
                                  &division->meets[k], division->thins_nothing};
      ReturnChildShare(n);
      const uint32_t child = BuildNode(items, octant_min, octant_max, child_lists);
      if (children) children[k] = child;
    }
  } else {
    node->children = 0;
    ChargeLeaf(n);
    node->items = n == 0 ? 0u : CopyLeafItems(count, counter->get());
  }
  *kTreeDepth -= 1;
  return node.address();
}

uint32_t BuildNode(const TreeItems& items, uint32_t min, uint32_t max, const NodeLists& lists) {
  vdk::guest::Enter(kBuildTreeNode);
  return BuildNodeEntered(items, min, max, lists);
}

}  // namespace

bool BoxNests(const Point& parent_min, const Point& parent_max, const Point& child_min,
              const Point& child_max) {
  for (int k = 0; k < 3; ++k)
    if (!(parent_min.c[k] <= child_min.c[k] && child_min.c[k] <= child_max.c[k] &&
          child_max.c[k] <= parent_max.c[k]))
      return false;
  return true;
}

void ComputeSplitPoint(uint32_t mesh_address, uint32_t min, uint32_t max, uint32_t out) {
  vdk::guest::Enter(kComputeSplitPoint);
  std::vector<int32_t> inside;
  SplitPointOf(ListTreeItems(mesh_address, false), nullptr, min, max, out, inside);
}
VDK_GUEST_FUNCTION(kComputeSplitPoint, ComputeSplitPoint);

// The node's lists start from the whole mesh; each child's are narrowed from its parent's.
uint32_t BuildTreeNode(uint32_t mesh_address, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kBuildTreeNode);
  return BuildNodeEntered(ListTreeItems(mesh_address), min, max,
                          {nullptr, nullptr, nullptr, false});
}
VDK_GUEST_FUNCTION(kBuildTreeNode, BuildTreeNode);

}  // namespace tavo::render::collision
