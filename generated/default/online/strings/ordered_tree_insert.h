// Insertion into the framework's ordered trees (strings_container_records.h): links a new node
// at a place a search found and rebalances (red-black), keeping the head node's root, smallest
// and largest links. Walks and rebalancing are bounded, so a damaged tree ends them instead of
// looping. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Where a new element goes: the node to hang it under (the head node for an empty tree) and on
// which side.
struct TreeInsertPlace {
  uint32_t parent;
  bool left;
};

// The place for an element that `key_before_element(element_address)` says the new key comes
// before (a new equal key goes after its equals). Bounded by the tree's count.
template <typename KeyBeforeElement>
TreeInsertPlace TreeFindInsertPlace(uint32_t tree, KeyBeforeElement key_before_element);

// Links `node` (its element already written from +16) under place.parent on place.left's side,
// colours it, rebalances and counts it.
void TreeLinkNode(uint32_t tree, TreeInsertPlace place, uint32_t node);

}  // namespace tavo::online::strings

#include "online/strings/ordered_tree_insert_inl.h"
