// The storage side of the framework's ordered trees (maps, multimaps and sets; layout in
// strings/strings_container_records.h): the head node a tree takes when it is made and gives back
// when it is destroyed, insertion (a red-black tree, as the standard containers keep theirs) and
// clearing. Nodes are container storage (category 7); elements are plain values, so clearing
// only releases nodes. A multimap puts a new element after every element of an equal key. Every
// walk is bounded by the tree's count: a damaged tree refuses an insertion and a clear releases
// each node at most once. Searches are strings/ordered_tree_search.h's. Addresses are guest
// addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::collections {

// A new empty tree: a head node (colour black, is-nil 1, linked to itself) and count 0. False,
// with head 0, when no storage can be had.
bool ContainerTreeInit(uint32_t tree);
// Every node released; the tree empty and usable.
void ContainerTreeClear(uint32_t tree);
// ContainerTreeClear, then the head node given back and the tree's head 0.
void ContainerTreeDestroy(uint32_t tree);

// A new node below `parent` (the head for an empty tree) on its left or right, holding a copy of
// `element_size` bytes from `element`, with the tree rebalanced. The node, or 0 when the count is
// at its largest (the length error) or the tree has no head.
uint32_t ContainerTreeInsertAt(uint32_t tree, uint32_t parent, bool left, uint32_t element,
                               uint32_t element_size);

// Where a new element goes: the descent from the root, left while `key_before_element(node's
// element)`. Returns {parent, left}; parent 0 when the descent passes the tree's count.
struct TreeInsertPoint {
  uint32_t parent;
  bool left;
};
template <typename KeyBeforeElement>
TreeInsertPoint ContainerTreeFindInsertPoint(uint32_t tree, KeyBeforeElement key_before_element) {
  const strings::OrderedTree& record = vdk::guest::At<strings::OrderedTree>(tree);
  const uint32_t head = record.head;
  TreeInsertPoint point{head, true};
  uint32_t node = vdk::guest::At<strings::TreeNode>(head).parent;
  for (uint32_t steps = 0; !vdk::guest::At<strings::TreeNode>(node).is_nil; ++steps) {
    if (steps > record.size) return {0, true};
    point.parent = node;
    point.left = key_before_element(node + strings::kTreeElement);
    node = point.left ? vdk::guest::At<strings::TreeNode>(node).left
                      : vdk::guest::At<strings::TreeNode>(node).right;
  }
  return point;
}

// Multimap insertion: after every element of an equal key. The node, or 0 when refused.
template <typename KeyBeforeElement>
uint32_t ContainerTreeInsertEqual(uint32_t tree, uint32_t element, uint32_t element_size,
                                  KeyBeforeElement key_before_element) {
  const TreeInsertPoint point = ContainerTreeFindInsertPoint(tree, key_before_element);
  if (point.parent == 0) return 0;
  return ContainerTreeInsertAt(tree, point.parent, point.left, element, element_size);
}

}  // namespace tavo::online::collections
