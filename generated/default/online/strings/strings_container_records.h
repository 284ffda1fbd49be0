// The layouts of the framework's standard containers in guest memory (big-endian, 32-bit guest
// pointers), which its layers read: ordered trees (maps and sets), linked lists and vectors. The
// elements the strings layer's lookups search are containers/lookup_element_records.h's, the
// sequence-keyed maps' containers/sequence_map_records.h's.
//
// Ordered tree: a head node and the element count. The head node is the end position (is_nil 1):
// its parent is the root, its left the smallest element's node, its right the largest's; the
// root's parent and every missing child are the head. Elements lie in their node from +16.
// Linked list: a head node (the end position, linked to itself when empty) and the count; nodes
// hold next, prev, then the element. Vector: first, last, end of storage.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

struct OrderedTree {
  vdk::be_u32 head;
  vdk::be_u32 size;
};
VDK_RECORD_SIZE(OrderedTree, 8);

struct TreeNode {
  vdk::be_u32 left;
  vdk::be_u32 parent;
  vdk::be_u32 right;
  vdk::be_u8 colour;  // 0 red, 1 black
  vdk::be_u8 is_nil;  // 1 only for the head node
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(TreeNode, 16);
inline constexpr uint32_t kTreeElement = 16;

// The most nodes a path from the root down (or back up) passes in a red-black tree whose count
// fits in 32 bits (2 log2(count + 1)). A walk along the links takes at most this many steps, nor
// more than the tree counts, so a damaged tree (a cycle under a forged count) ends it at once.
inline constexpr uint32_t kTreeMaxDepth = 64;
constexpr uint32_t TreeWalkBound(uint32_t count) {
  return count < kTreeMaxDepth ? count : kTreeMaxDepth;
}

struct LinkedList {
  vdk::be_u32 head;
  vdk::be_u32 size;
};
VDK_RECORD_SIZE(LinkedList, 8);

struct ListNode {
  vdk::be_u32 next;
  vdk::be_u32 prev;
};
VDK_RECORD_SIZE(ListNode, 8);
inline constexpr uint32_t kListElement = 8;

struct Vector {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 storage_end;
};
VDK_RECORD_SIZE(Vector, 12);

// The number of whole `element_size`-byte elements from `first` to `last`; a reversed range holds
// none.
inline uint32_t VectorElementCount(uint32_t first, uint32_t last, uint32_t element_size) {
  return last >= first ? (last - first) / element_size : 0u;
}

}  // namespace tavo::online::strings
