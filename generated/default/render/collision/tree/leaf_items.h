// Reading a tree leaf's item list (collision_records.h: a big-endian u16 count, then per item its
// part index and element index): the walks over a tree's leaves decode it here.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::collision {

// One number of the list at at, which moves past it: one byte below 128, else two, the first's
// top bit cleared.
inline int32_t ReadLeafItemNumber(uint32_t& at) {
  const uint8_t first = vdk::guest::At<vdk::be_u8>(at++);
  if ((first & 0x80) == 0) return first;
  const uint8_t second = vdk::guest::At<vdk::be_u8>(at++);
  return (first & 0x7F) * 256 + second;
}

// How many items are read from the leaf list at list: its count, cut at the tree's item count (a
// leaf lists each item at most once); a leaf without a list has none.
inline int32_t LeafItemCount(uint32_t list, int32_t tree_items) {
  if (list == 0 || tree_items <= 0) return 0;
  const int32_t count = vdk::guest::At<vdk::be_u16>(list);
  return count < tree_items ? count : tree_items;
}

}  // namespace tavo::render::collision
