// The tree's shared pieces: the item numbering, the bound on the tree's size and the walks' bound.
#pragma once

#include <cstdint>

namespace tavo::render::collision {

// Item numbers are signed 16-bit.
inline constexpr int32_t kMaxTreeItems = 32767;

// The leaf lists the tree walks fill (the callers' leaf and key arrays) hold this many leaves.
inline constexpr int32_t kTreeLeafListCapacity = 100;

// The build's bound, whatever its parameters say: no node below this depth is divided, and a node
// is divided only while the tree stays within a number of nodes and of leaf item references
// proportional to the mesh's items, and its children's item-box tests within a number
// proportional to the items times the depth. A division takes eight nodes and reserves room for
// each of its eight children to list all of the node's items; each child gives its share back
// before it is built and then takes what it uses (a leaf its item count, a division its own
// reservation), so the leaves together list at most the reference bound (passed only by the items
// a child box reaching past its parent's, from a split point rounded outside it, meets there). A
// division takes its children's tests before they are made, so the build makes no more than the
// root's tests and the test bound. A node refused division becomes a leaf listing all its items,
// so queries find the same items; a well-formed tree of ordinary parameters never meets the
// bound.
inline constexpr int32_t kTreeDepthLimit = 24;
inline constexpr int64_t kTreeNodesPerItem = 16;
inline constexpr int64_t kTreeReferencesPerItem = 64;
inline constexpr int64_t kTreeTestsPerItemLevel = 16;
inline constexpr int64_t kTreeBudgetFloor = 4096;

// A division of a node of n items, at least kTreeThinningItems, thins nothing when every child
// that holds items holds at least n - n / kTreeNearlyAllDivisor of them (and two or more do); it
// is not made, unless a vertex in the node lies on a split plane and its parent's division
// thinned.
inline constexpr int32_t kTreeThinningItems = 64;
inline constexpr int32_t kTreeNearlyAllDivisor = 16;

// The most nodes the build makes for a tree of item_count items: the root and eight children per
// division its budget allows.
constexpr int64_t MostTreeNodes(int32_t item_count) {
  const int64_t items = item_count < 0 ? 0 : item_count;
  return 1 + (items * kTreeNodesPerItem > kTreeBudgetFloor ? items * kTreeNodesPerItem
                                                           : kTreeBudgetFloor);
}

// The most item-box tests the divisions of a tree of item_count items and the given largest
// depth make (the root's own tests come on top): proportional to the items and to the depth the
// build reaches (at most kTreeDepthLimit).
constexpr int64_t MostTreeDivisionTests(int32_t item_count, int32_t max_depth) {
  const int64_t items = item_count < 0 ? 0 : item_count;
  const int64_t depth = max_depth < 1                 ? 1
                        : max_depth > kTreeDepthLimit ? kTreeDepthLimit
                                                      : max_depth;
  const int64_t tests = kTreeTestsPerItemLevel * items * depth;
  return tests > kTreeBudgetFloor ? tests : kTreeBudgetFloor;
}

// Restarts the bound for a tree of item_count items and the given largest depth: MostTreeNodes
// nodes, MostTreeDivisionTests tests.
void StartTreeBudget(int32_t item_count, int32_t max_depth);
// The item-box tests made since the last StartTreeBudget.
int64_t TreeItemTestsMade();

// The bound of the walks over a tree from the data (the box, segment and ray leaf walks): no
// deeper than the build's depth limit, and no more node visits than the build makes nodes for the
// tree's itemCount (read as the extent reads a count), so a tree whose child pointers lead back to
// an ancestor ends after about as many visits as a tree of its items can have nodes. One walk at
// a time, as the depth counter.
//
// A TreeWalk starts the walk of a tree at its entry. A TreeWalkLevel enters one node: a node
// entry reached with no walk running (called at its own address) starts a walk of the largest
// bound and ends it when it returns. A node past the bound (or address 0) is not entered; the
// first such node of a walk is logged.
class TreeWalk {
 public:
  explicit TreeWalk(uint32_t tree);
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;
};

class TreeWalkLevel {
 public:
  explicit TreeWalkLevel(uint32_t node);
  ~TreeWalkLevel();
  TreeWalkLevel(const TreeWalkLevel&) = delete;
  TreeWalkLevel& operator=(const TreeWalkLevel&) = delete;
  bool entered() const { return entered_; }

 private:
  bool outer_;
  bool entered_;
};

// The item numbering of the mesh into the tree's firstItem and itemCount; the total (which may
// pass what itemCount holds).
int32_t NumberTreeItems(uint32_t mesh, uint32_t tree);
// PrepareTreeItems: whether the mesh gets a tree (firstItem kept) or not (firstItem freed).
bool PrepareItems(uint32_t mesh, uint32_t tree);

}  // namespace tavo::render::collision
