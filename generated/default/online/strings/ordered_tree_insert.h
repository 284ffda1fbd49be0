// Building the framework's ordered trees (strings_container_records.h): an empty tree's head
// node, the unique-key insertion the maps' subscripts and inserts make (a node from container
// storage, category 7, linked under the key order and rebalanced red-black), and the release of
// every node. Searches are ordered_tree_search.h's.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace tavo::online::strings {

// An empty tree at `tree`: a new head node linked to itself, count 0. False (head 0) when the
// storage is refused.
bool TreeInit(uint32_t tree);

// Inserts a node holding an element of `element_size` bytes unless an element of the same key is
// there: {node, true} with `construct(element_address)` having written the new element, or
// {the existing element's node, false}. {end, false} when the node's storage is refused or the
// tree already holds the most elements a count can say.
// `element_before_key` / `key_before_element` compare an element with the key being inserted.
std::pair<uint32_t, bool> TreeInsertUnique(
    uint32_t tree, uint32_t element_size, const std::function<bool(uint32_t)>& element_before_key,
    const std::function<bool(uint32_t)>& key_before_element,
    const std::function<void(uint32_t)>& construct);

// Releases every node (after `destroy(element_address)` when given) and the head node; the tree
// record is cleared. The walk is bounded by the tree's count.
void TreeDestroy(uint32_t tree, const std::function<void(uint32_t)>& destroy = {});

}  // namespace tavo::online::strings
