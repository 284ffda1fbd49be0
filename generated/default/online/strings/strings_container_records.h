// The layouts of the framework's standard containers in guest memory (big-endian, 32-bit guest
// pointers), which its layers read: ordered trees (maps and sets), linked lists and vectors, and
// the element records of the containers the strings layer searches.
//
// Ordered tree: a head node and the element count. The head node is the end position (is_nil 1):
// its parent is the root, its left the smallest element's node, its right the largest's; the
// root's parent and every missing child are the head. Elements lie in their node from +16.
// Linked list: a head node (the end position, linked to itself when empty) and the count; nodes
// hold next, prev, then the element. Vector: first, last, end of storage.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/sockets/sockets_records.h"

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

// --- Elements ------------------------------------------------------------------------------

// A 32-bit key and its 32-bit value (pointer and value maps).
struct WordMapElement {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(WordMapElement, 8);

// A sequence number and its 32-bit value (the sequence-keyed maps).
struct SequenceMapElement {
  vdk::be_u16 key;
  vdk::Pad<2> pad;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SequenceMapElement, 8);

// The socket-address block the address-keyed maps hold (foundation::AddressBlock's storage):
// family, port, IPv4 address, the rest. Copies of a key or a mapped address take its first 32
// bytes (foundation::CopyAddressBlock).
inline constexpr uint32_t kSocketAddressBlockSize = foundation::kAddressBlockStorage;

// A 16-bit id and the address block it stands for.
struct IdAddressElement {
  vdk::be_u16 id;
  vdk::Pad<2> pad;
  vdk::be_u8 address[kSocketAddressBlockSize];
};
VDK_RECORD_SIZE(IdAddressElement, 132);
VDK_RECORD_OFFSET(IdAddressElement, address, 4);

// An address, the address it translates to and the table's stamp at its latest lookup.
struct AddressTranslationElement {
  vdk::be_u8 key[kSocketAddressBlockSize];
  vdk::be_u8 mapped_address[kSocketAddressBlockSize];
  vdk::be_u32 last_used_stamp;
};
VDK_RECORD_SIZE(AddressTranslationElement, 260);

// The address translation map, two words the lookups do not use, the owner's current stamp.
struct AddressTranslationTable {
  OrderedTree map;
  vdk::be_u32 unused[2];
  vdk::be_u32 current_stamp;
};
VDK_RECORD_SIZE(AddressTranslationTable, 20);
VDK_RECORD_OFFSET(AddressTranslationTable, current_stamp, 16);

// An entry of a sorted id table: a 16-bit (or 8-bit) id first, a 32-bit value.
struct SortedIdEntry {
  vdk::be_u16 id;
  vdk::Pad<2> pad;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SortedIdEntry, 8);

// A sorted id table as its owner holds it: first and last entry pointers.
struct SortedIdTable {
  vdk::be_u32 first;
  vdk::be_u32 last;
};
VDK_RECORD_SIZE(SortedIdTable, 8);

}  // namespace tavo::online::strings
