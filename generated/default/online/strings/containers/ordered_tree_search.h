// Searches of the framework's ordered trees (strings_container_records.h) under a key order:
// lower bound, upper bound, equal range and the equality search the lookups use. Read-only: no
// search inserts or allocates. `element_before_key(element_address)` and
// `key_before_element(element_address)` compare an element with the key sought; positions are
// node addresses, the head node is the end.
#pragma once

#include <cstdint>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// The element stored in a node.
inline uint32_t TreeElement(uint32_t node) {
  return node + kTreeElement;
}

inline uint32_t TreeEnd(uint32_t tree) {
  return vdk::guest::At<OrderedTree>(tree).head;
}

// The first node in order whose element satisfies `at_or_after` (the end when none), for a
// predicate that is false for a leading run of the elements and true for the rest. The walk is
// bounded by the tree's count and depth (TreeWalkBound), so a damaged tree (a cycle) ends it; a
// link that names no readable node (0 among them) ends it too, and a tree without a readable
// head node (0, a destroyed tree) finds nothing.
template <typename Predicate>
uint32_t TreeFirstWhere(uint32_t tree, Predicate at_or_after) {
  const OrderedTree& record = vdk::guest::At<OrderedTree>(tree);
  const uint32_t head = record.head;
  uint32_t result = head;
  if (!vdk::guest::Holds<TreeNode>(head)) return result;
  uint32_t node = vdk::guest::At<TreeNode>(head).parent;
  const uint32_t bound = TreeWalkBound(record.size);
  for (uint32_t steps = 0; steps <= bound && vdk::guest::Holds<TreeNode>(node) &&
                           !vdk::guest::At<TreeNode>(node).is_nil;
       ++steps) {
    const TreeNode& n = vdk::guest::At<TreeNode>(node);
    if (at_or_after(TreeElement(node))) {
      result = node;
      node = n.left;
    } else {
      node = n.right;
    }
  }
  return result;
}

// The first node whose element is not ordered before the key (the end when none).
template <typename ElementBeforeKey>
uint32_t TreeLowerBound(uint32_t tree, ElementBeforeKey element_before_key) {
  return TreeFirstWhere(tree, [&](uint32_t element) { return !element_before_key(element); });
}

// The first node whose element the key is ordered before (the end when none).
template <typename KeyBeforeElement>
uint32_t TreeUpperBound(uint32_t tree, KeyBeforeElement key_before_element) {
  return TreeFirstWhere(tree, key_before_element);
}

// {lower bound, upper bound}: equal positions when the key is absent.
template <typename ElementBeforeKey, typename KeyBeforeElement>
std::pair<uint32_t, uint32_t> TreeEqualRange(uint32_t tree, ElementBeforeKey element_before_key,
                                             KeyBeforeElement key_before_element) {
  return {TreeLowerBound(tree, element_before_key), TreeUpperBound(tree, key_before_element)};
}

// The node holding an element equal to the key, or the end: the lower bound, then a test that the
// key is not ordered before the element found.
template <typename ElementBeforeKey, typename KeyBeforeElement>
uint32_t TreeFind(uint32_t tree, ElementBeforeKey element_before_key,
                  KeyBeforeElement key_before_element) {
  const uint32_t end = TreeEnd(tree);
  const uint32_t node = TreeLowerBound(tree, element_before_key);
  if (node == end || key_before_element(TreeElement(node))) return end;
  return node;
}

}  // namespace tavo::online::strings
