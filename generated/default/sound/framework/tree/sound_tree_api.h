// The sound engine's one red-black tree: nodes, the shared nil node, insertion, erasure, bounds and
// walks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::framework {

// ---- Stepping an iterator (the address of a cell holding a node pointer) in place.

// In-order successor; from the last element it moves to the head node (end).
inline constexpr vdk::guest::Entry<0x82140FB0, void(uint32_t iterator)> kSoundTreeIncrement;
// In-order predecessor; from the head node (end) it moves to the last element.
inline constexpr vdk::guest::Entry<0x82140F10, void(uint32_t iterator)> kSoundTreeDecrement;

// ---- How one tree orders and keeps its elements. An element is the node's bytes from +16 (the
// key first, then the value); every tree of the engine passes its descriptor to the functions
// below. The descriptor lives on the host (usually a constant beside the tree's owner).

enum class SoundTreeKeyKind : uint8_t {
  kId64,        // a SoundId (high word first), ordered as one unsigned 64-bit number
  kSigned32,    // a 32-bit word compared as a signed number
  kUnsigned32,  // a 32-bit word compared unsigned: addresses, handles, unsigned ids
  kName,        // a word holding the address of a zero-terminated text (a SoundString): unsigned
                // bytes, a shorter text before a longer one that starts with it; 0 reads as empty
  kId64SecondWordFirst,  // a SoundId ordered by its second word, then its first (both unsigned)
};

struct SoundTreeDescriptor {
  SoundTreeKeyKind key_kind = SoundTreeKeyKind::kUnsigned32;
  // Bytes of one node: 16 bytes of links and colour, then the element.
  uint32_t node_size = 24;
  // Builds the element at `element` as a copy of the one at `source` (both guest addresses);
  // returns false when it cannot (the node is then freed and nothing is inserted). Null: the
  // element's bytes are copied.
  bool (*copy_element)(uint32_t element, uint32_t source) = nullptr;
  // Releases what the element at the address owns, before its node is freed. Null: nothing.
  void (*destroy_element)(uint32_t element) = nullptr;
  // Where the nodes (and the head node) come from: null for kSoundAlloc and kSoundFree, else a
  // pair taking the tree's address (a tree that embeds its own node pool after its fields).
  uint32_t (*alloc_node)(uint32_t tree, uint32_t size) = nullptr;
  void (*free_node)(uint32_t tree, uint32_t node) = nullptr;
};

// The node holding `element` (element - 16) and the element of a node (node + 16).
constexpr uint32_t SoundTreeElement(uint32_t node) {
  return node + kSoundTreeKeyOffset;
}

// Strict less-than of the keys at two guest addresses, by the kind.
bool SoundTreeKeyLess(SoundTreeKeyKind kind, uint32_t key_a, uint32_t key_b);

// ---- The untyped steps, one copy for every tree. Walks are bounded: a link structure that
// loops (corrupted memory) ends the walk at the head node instead of hanging.

uint32_t SoundTreeNext(uint32_t node);      // successor; the head node after the last element
uint32_t SoundTreePrevious(uint32_t node);  // predecessor; the last element before the head
uint32_t SoundTreeMin(uint32_t node);       // leftmost node under the node
uint32_t SoundTreeMax(uint32_t node);       // rightmost node under the node
void SoundTreeRotateLeft(vdk::GuestPtr<SoundTree> tree, uint32_t node);
void SoundTreeRotateRight(vdk::GuestPtr<SoundTree> tree, uint32_t node);
void SoundTreeInsertFixup(vdk::GuestPtr<SoundTree> tree, uint32_t node);
// Takes the element's node out of the structure and rebalances, under the tree lock; lowers the
// count after the lock is left. Returns the node (the caller destroys and frees it).
uint32_t SoundTreeUnlink(vdk::GuestPtr<SoundTree> tree, uint32_t node);
// Steps from first to last; the number of steps. Bounded by the tree's count + 1.
uint32_t SoundTreeDistance(vdk::GuestPtr<SoundTree> tree, uint32_t first, uint32_t last);

// ---- Per tree (with its descriptor). Keys and elements are passed by guest address.

// An empty tree: head node allocated and coloured red, root the nil node, first and last the
// head itself, count 0. False (and head 0, count 0) when the head node cannot be allocated; every
// other function treats a tree with head 0 as empty and inserts nothing into it.
bool SoundTreeConstruct(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                        bool duplicates_allowed);
// Erases everything, frees the head node, clears the head and the count.
void SoundTreeDestroy(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor);

uint32_t SoundTreeBegin(vdk::GuestPtr<SoundTree> tree);  // first element's node, or end
uint32_t SoundTreeEnd(vdk::GuestPtr<SoundTree> tree);    // the head node

uint32_t SoundTreeLowerBound(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                             uint32_t key);
uint32_t SoundTreeUpperBound(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                             uint32_t key);
struct SoundTreeRange {
  uint32_t first;
  uint32_t last;
};
SoundTreeRange SoundTreeEqualRange(vdk::GuestPtr<SoundTree> tree,
                                   const SoundTreeDescriptor& descriptor, uint32_t key);
// The element's node with an equal key, or end.
uint32_t SoundTreeFind(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                       uint32_t key);

struct SoundTreeInsertResult {
  uint32_t node;  // the new node, the present one with an equal key, or end when it failed
  bool inserted;
};
// Inserts a copy of the element at `element`. A unique tree keeps a present equal key's element
// (inserted false); a tree with duplicates puts the new one after its equal keys. When the node
// cannot be allocated or the element not copied nothing changes: {end, false}, logged once.
SoundTreeInsertResult SoundTreeInsert(vdk::GuestPtr<SoundTree> tree,
                                      const SoundTreeDescriptor& descriptor, uint32_t element);
// Links a new node holding a copy of the element under `parent` (child hint as the descent left
// it); the new node, or end when it cannot be made (0 for a tree without a head node).
uint32_t SoundTreeLink(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                       uint32_t child_hint, uint32_t parent, uint32_t element);

// Erases the node's element; the following node. End, the nil node and 0 erase nothing (end).
uint32_t SoundTreeErase(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                        uint32_t node);
// Erases every element with an equal key; how many.
uint32_t SoundTreeEraseKey(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                           uint32_t key);
// Erases [first, last); returns last. The whole range of a non-empty tree is released at once,
// without rebalancing and without the tree lock.
uint32_t SoundTreeEraseRange(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                             uint32_t first, uint32_t last);
// Releases the subtree under the node without rebalancing.
void SoundTreeEraseSubtree(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                           uint32_t node);
void SoundTreeClear(vdk::GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor);

}  // namespace tavo::sound::framework
