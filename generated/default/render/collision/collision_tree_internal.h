// The tree build's shared pieces: the item numbering and the bound on the tree's size.
#pragma once

#include <cstdint>

namespace tavo::render::collision {

// Item numbers are signed 16-bit.
inline constexpr int32_t kMaxTreeItems = 32767;

// The build's bound, whatever its parameters say: no node below this depth is divided, and a node
// is divided only while the tree stays within a number of nodes and of leaf item references
// proportional to the mesh's items (a division reserves room for each of its eight children to
// list all of the node's items). A node refused division becomes a leaf listing all its items, so
// queries find the same items; a well-formed tree of ordinary parameters never meets the bound.
inline constexpr int32_t kTreeDepthLimit = 24;
inline constexpr int64_t kTreeNodesPerItem = 16;
inline constexpr int64_t kTreeReferencesPerItem = 64;
inline constexpr int64_t kTreeBudgetFloor = 4096;

// Restarts the bound for a tree of item_count items.
void StartTreeBudget(int32_t item_count);
// Whether a node of item_count items may be divided; if so, its children's room is taken.
bool TakeDivisionBudget(int32_t item_count);

// The item numbering of the mesh into the tree's firstItem and itemCount; the total (which may
// pass what itemCount holds).
int32_t NumberTreeItems(uint32_t mesh, uint32_t tree);
// PrepareTreeItems: whether the mesh gets a tree (firstItem kept) or not (firstItem freed).
bool PrepareItems(uint32_t mesh, uint32_t tree);

}  // namespace tavo::render::collision
