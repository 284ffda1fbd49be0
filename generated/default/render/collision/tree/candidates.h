// The tree build's short lists. Every node of the build asks which items of the mesh overlap its
// box and which vertices lie in it; asking the whole mesh at every node makes the build quadratic.
// A child's box nests in its parent's, so a list narrowed from the parent's answers the same:
// - a vertex in the child's box lies in the parent's (the comparisons are transitive), so the
//   child's vertices are found among the parent's;
// - a triangle whose three corners lie beyond one face of a box is rejected by the triangle-box
//   test before anything else, and lies beyond that face of every box nested in it; an item that
//   is not rejected that way is still given to the full test, in part and element order.
// When a child's box does not nest (a split point rounded outside its box, a NaN), or another
// function answers at the triangle-box test's entry, the child's lists start again from the whole
// mesh, so the result is the whole-mesh answer in every case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/collision/geometry.h"

namespace tavo::render::collision {

// One item of the mesh that the item collection tests (its vertices inside the mesh).
struct TreeItem {
  uint16_t kind;
  int16_t part;
  int16_t element;
  uint16_t v[3];    // triangle: its corners; sphere: v[0] its centre; box: v[0] min, v[1] max
  uint32_t normal;  // triangle: its face normal's address
  float radius;     // sphere: its radius
};

// The mesh's items in part and element order, its vertices as host floats, and whether the
// triangle-box entry holds the test whose first rejection the narrowing relies on. Streamed: the
// items are not held but read from the mesh at every use (every item is then tested at every
// node), for a mesh of more items than item numbers hold and for the entries that look once.
struct TreeItems {
  std::vector<TreeItem> items;
  std::vector<geometry::Point> vertices;
  uint32_t mesh = 0;
  uint32_t vertex_base = 0;
  bool triangle_rejection = false;
  bool streamed = false;
};
TreeItems ListTreeItems(uint32_t mesh, bool list_items = true);

// Calls fn with each index of listed in order, or with 0 to count - 1 when listed is null.
template <typename Fn>
void ForEachListed(size_t count, const std::vector<int32_t>* listed, Fn&& fn) {
  if (listed == nullptr) {
    for (size_t i = 0; i < count; ++i)
      fn(static_cast<int32_t>(i));
  } else {
    for (const int32_t i : *listed)
      fn(i);
  }
}

// The scratch list of the listed items (indices into items.items, ascending; every item when
// listed is null) that overlap the box; the counter as CollectItemsInBox leaves it; the count.
// Each item-box test made is added to tests.
uint16_t CollectListedItems(const TreeItems& items, const std::vector<int32_t>* listed,
                            uint32_t min, uint32_t max, uint32_t counter, int64_t& tests);
// The same in two steps, for items that are held (not streamed): the listed items that overlap
// the box, in order, to out (tests counted as above); then the scratch list of those items.
void MeetingItems(const TreeItems& items, const std::vector<int32_t>* listed, uint32_t min,
                  uint32_t max, std::vector<int32_t>& out, int64_t& tests);
uint16_t WriteScratchItems(const TreeItems& items, const std::vector<int32_t>& meets,
                           uint32_t counter);

// Whether the child's box nests in the parent's on every axis (no NaN).
bool BoxNests(const geometry::Point& parent_min, const geometry::Point& parent_max,
              const geometry::Point& child_min, const geometry::Point& child_max);
// The items of from (every item when from is null) that the triangle-box test's first stage does
// not reject for the box; from must hold every item that stage does not reject for the parent's
// box and the box must nest in it.
void NarrowTreeItems(const TreeItems& items, const std::vector<int32_t>* from,
                     const geometry::Point& min, const geometry::Point& max,
                     std::vector<int32_t>& out);
// The same for several boxes (at most kMostNarrowedBoxes, the rest left alone) in one pass over
// from, each nesting in the parent's box: box k's items to *boxes[k].out.
inline constexpr size_t kMostNarrowedBoxes = 8;
struct NarrowedBox {
  geometry::Point min, max;
  std::vector<int32_t>* out;
};
void NarrowTreeItems(const TreeItems& items, const std::vector<int32_t>* from, NarrowedBox* boxes,
                     size_t count);

}  // namespace tavo::render::collision
