// Ordered trees keyed by their element's first 32-bit word, compared unsigned: the pointer sets
// of the framework's object collections (4-byte elements) and the maps whose element starts
// with a 32-bit key. Searches and insertions are the containers' own (bounded walks).
#pragma once

#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_trees.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

inline uint32_t WordKeyOf(uint32_t element) {
  return vdk::guest::At<vdk::be_u32>(element);
}

// The node whose element's key is `key`, or the tree's end.
inline uint32_t WordTreeFind(uint32_t tree, uint32_t key) {
  return strings::TreeFind(
      tree, [key](uint32_t element) { return WordKeyOf(element) < key; },
      [key](uint32_t element) { return key < WordKeyOf(element); });
}

inline bool WordTreeHas(uint32_t tree, uint32_t key) {
  return WordTreeFind(tree, key) != strings::TreeEnd(tree);
}

// Inserts a copy of the `size`-byte element at `element` (its first word the key) unless the key
// is there.
inline collections::TreeInsertResult WordTreeInsert(uint32_t tree, uint32_t element,
                                                    uint32_t size) {
  const uint32_t key = WordKeyOf(element);
  return collections::ContainerTreeInsertUnique(
      tree, element, size, [key](uint32_t e) { return key < WordKeyOf(e); },
      [key](uint32_t e) { return WordKeyOf(e) < key; });
}

// A set of 32-bit words: true when `value` was inserted (false: already there, or refused).
inline bool WordSetInsert(uint32_t tree, uint32_t value) {
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = value;
  return WordTreeInsert(tree, element.address(), sizeof(vdk::be_u32)).inserted;
}

// Erases the element of key `key`; true when there was one and it went (a node whose links do
// not agree with its neighbours' stays, and answers false).
inline bool WordTreeErase(uint32_t tree, uint32_t key) {
  const uint32_t node = WordTreeFind(tree, key);
  if (node == strings::TreeEnd(tree)) return false;
  const uint32_t size_before = vdk::guest::At<strings::OrderedTree>(tree).size;
  collections::ContainerTreeErase(tree, node);
  return vdk::guest::At<strings::OrderedTree>(tree).size != size_before;
}

// The smallest key's element, or 0 for an empty tree.
inline uint32_t WordTreeFirstElement(uint32_t tree) {
  const uint32_t head = strings::TreeEnd(tree);
  if (!vdk::guest::Holds<strings::TreeNode>(head)) return 0;
  const uint32_t first = vdk::guest::At<strings::TreeNode>(head).left;
  if (first == head || !vdk::guest::Holds<strings::TreeNode>(first)) return 0;
  return strings::TreeElement(first);
}

}  // namespace tavo::online::serialisation
