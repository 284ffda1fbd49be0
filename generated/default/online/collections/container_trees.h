// The storage side of the framework's ordered trees (maps, multimaps and sets; layout in
// strings/strings_container_records.h): the head node a tree takes when it is made and gives back
// when it is destroyed, insertion (a red-black tree, as the standard containers keep theirs) and
// clearing. Nodes are container storage (category 7); elements are plain values, so clearing
// only releases nodes, except in the maps whose elements hold storage of their own: they pass a
// release of one element to the clear. A multimap puts a new element after every element of an
// equal key. Every walk along a path is bounded by strings::TreeWalkBound (the smaller of the
// tree's count and 64 levels), and a clear by the count: a damaged tree refuses an insertion, an
// erasure whose links disagree writes nothing, and a clear releases each node at most once.
// Searches are strings/containers/ordered_tree_search.h's. Addresses are guest addresses.
//
// A multimap inserts with ContainerTreeInsertEqual, a map or set with ContainerTreeInsertUnique
// (a copy of an element) or ContainerTreeEmplaceUnique (an element built in its node); all take
// the key orders as predicates over an element's guest address.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::collections {

// A new empty tree: a head node (colour black, is-nil 1, linked to itself) and count 0. False,
// with head 0, when no storage can be had.
bool ContainerTreeInit(uint32_t tree);
// Every node released (each once, and only nodes whose parent link names the node they hang
// from), after `release_element(element address)` when one is given; the tree empty and usable.
void ContainerTreeClear(uint32_t tree, const std::function<void(uint32_t)>& release_element = {});
// ContainerTreeClear, then the head node given back and the tree's head 0.
void ContainerTreeDestroy(uint32_t tree,
                          const std::function<void(uint32_t)>& release_element = {});

// A new node below `parent` (the head for an empty tree) on its left or right, holding a copy of
// `element_size` bytes from `element` (zeros for an `element` of 0: the value-initialised element
// a map's subscript inserts, which its caller then keys), with the tree rebalanced. The node, or 0
// when the count is at its largest (the length error) or the tree has no head.
uint32_t ContainerTreeInsertAt(uint32_t tree, uint32_t parent, bool left, uint32_t element,
                               uint32_t element_size);
// As ContainerTreeInsertAt, with the element written in the new node by
// `construct(element address)` before the node is linked.
uint32_t ContainerTreeEmplaceAt(uint32_t tree, uint32_t parent, bool left, uint32_t element_size,
                                const std::function<void(uint32_t)>& construct);

// Logs, once per run and without the data, that a container step met a link it refuses to follow
// (a node outside guest memory, or links that do not agree): the step was refused.
void ReportContainerLinkRefused();

// The node after `node` in order (the head after the largest); the head when the walk passes the
// path bound or meets a null link, and (logged) when `node` or a link the step follows names a
// node outside guest memory: the walk ends there. The result lies in guest memory.
uint32_t ContainerTreeNext(uint32_t tree, uint32_t node);
// The node before `node` in order (the largest for the head); as ContainerTreeNext otherwise.
uint32_t ContainerTreePrevious(uint32_t tree, uint32_t node);
// Takes `node` out of the tree (rebalanced) and gives its storage back; returns the node that
// followed it. The head, a nil node and an empty tree change nothing (the result is the head), and
// so does (logged) a node whose links do not agree with its neighbours' (a damaged tree, or a node
// of another tree), or one whose unlink or rebalancing would read a node (its parent, children,
// successor, a sibling or their children) outside guest memory: nothing is written for it.
uint32_t ContainerTreeErase(uint32_t tree, uint32_t node);
// ContainerTreeErase of every node from `first` up to `last` (not included), at most the tree's
// count of them; returns `last`. The whole tree's range is a clear.
uint32_t ContainerTreeEraseRange(uint32_t tree, uint32_t first, uint32_t last);

// A child link as a sound tree links it below `node`: the head, a null link (read as a black
// leaf) or a readable node, not nil, linked back to `node`.
inline bool ContainerTreeChildSound(uint32_t head, uint32_t node, uint32_t child) {
  using strings::TreeNode;
  using vdk::guest::At;
  return child == head || child == 0 ||
         (vdk::guest::Holds<TreeNode>(child) && !At<TreeNode>(child).is_nil &&
          At<TreeNode>(child).parent == node);
}

// Both child links of a readable `node` sound (ContainerTreeChildSound).
inline bool ContainerTreeChildrenSound(uint32_t head, uint32_t node) {
  const strings::TreeNode& n = vdk::guest::At<strings::TreeNode>(node);
  return ContainerTreeChildSound(head, node, n.left) &&
         ContainerTreeChildSound(head, node, n.right);
}

// A node on an insertion's descent as a sound tree links it: readable, not nil, linked back to
// `parent`, and each child sound (ContainerTreeChildSound). An insertion reads and rewrites only
// the descent's nodes and their children, so a descent of sound nodes keeps a damaged tree from
// leading it outside readable memory.
inline bool ContainerTreeNodeSound(uint32_t head, uint32_t node, uint32_t parent) {
  using strings::TreeNode;
  using vdk::guest::At;
  if (!vdk::guest::Holds<TreeNode>(node) || At<TreeNode>(node).is_nil ||
      At<TreeNode>(node).parent != parent)
    return false;
  return ContainerTreeChildrenSound(head, node);
}

// Where a new element goes: the descent from the root, left while `key_before_element(node's
// element)`. Returns {parent, left}; parent 0 when the tree is damaged: a head that names no
// readable head node, a descent past the path bound (TreeWalkBound), or a node that is not as a
// sound tree links it (ContainerTreeNodeSound; a null or foreign link among them).
// The descent also keeps the node ContainerTreePrevious would climb to from a left point: the
// deepest node of the descent left by its right link that its left link does not name as well
// (the climb passes a parent whose left link names the child it comes from), 0 for none.
struct TreeInsertPoint {
  uint32_t parent;
  bool left;
  uint32_t right_turn = 0;
};
template <typename KeyBeforeElement>
TreeInsertPoint ContainerTreeFindInsertPoint(uint32_t tree, KeyBeforeElement key_before_element) {
  using strings::TreeNode;
  const strings::OrderedTree& record = vdk::guest::At<strings::OrderedTree>(tree);
  const uint32_t head = record.head;
  if (!vdk::guest::Holds<TreeNode>(head) || !vdk::guest::At<TreeNode>(head).is_nil)
    return {0, true};
  const uint32_t bound = strings::TreeWalkBound(record.size);
  TreeInsertPoint point{head, true};
  uint32_t node = vdk::guest::At<TreeNode>(head).parent;
  for (uint32_t steps = 0; node != head; ++steps) {
    if (steps > bound) return {0, true};
    // Below the root, the node was found sound as its parent's child (readable, not nil, linked
    // back) unless it is a null link: only its own children are left to check.
    const bool sound = steps == 0 ? ContainerTreeNodeSound(head, node, point.parent)
                                  : node != 0 && ContainerTreeChildrenSound(head, node);
    if (!sound) return {0, true};
    point.parent = node;
    point.left = key_before_element(node + strings::kTreeElement);
    const TreeNode& n = vdk::guest::At<TreeNode>(node);
    const uint32_t left = n.left;
    const uint32_t right = n.right;
    if (!point.left && left != right) point.right_turn = node;
    node = point.left ? left : right;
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

// The node just before an insertion point in order: the parent when going right, else the
// parent's predecessor; 0 when the point is the smallest place. The predecessor is the descent's
// right turn: every node of the descent was found linked back to the node above it, so the climb
// of ContainerTreePrevious from the point's parent retraces the descent and stops there (at the
// head, read as none, when there is no right turn), reading only nodes found readable.
inline uint32_t ContainerTreeBeforeInsertPoint(uint32_t tree, TreeInsertPoint point) {
  const uint32_t head = vdk::guest::At<strings::OrderedTree>(tree).head;
  uint32_t before = point.parent;
  if (point.parent == head || point.left) {
    before = point.parent == vdk::guest::At<strings::TreeNode>(head).left || point.parent == head
                 ? 0
                 : point.right_turn;
  }
  return before == head ? 0 : before;
}

// Map and set insertion: the new element unless an element of an equal key is there (neither
// orders before the other). Returns {node, inserted}: the new node, or the one of the equal key;
// {0, false} when refused.
struct TreeInsertResult {
  uint32_t node;
  bool inserted;
};
template <typename KeyBeforeElement, typename ElementBeforeKey>
TreeInsertResult ContainerTreeInsertUnique(uint32_t tree, uint32_t element, uint32_t element_size,
                                           KeyBeforeElement key_before_element,
                                           ElementBeforeKey element_before_key) {
  const TreeInsertPoint point = ContainerTreeFindInsertPoint(tree, key_before_element);
  if (point.parent == 0) return {0, false};
  const uint32_t before = ContainerTreeBeforeInsertPoint(tree, point);
  if (before != 0 && !element_before_key(before + strings::kTreeElement)) return {before, false};
  const uint32_t node =
      ContainerTreeInsertAt(tree, point.parent, point.left, element, element_size);
  return {node, node != 0};
}

// ContainerTreeInsertUnique for elements that are built in their node (an element holding a
// copy of its own of some storage): `construct(element address)` runs only when the key is
// absent and the node is made.
template <typename KeyBeforeElement, typename ElementBeforeKey>
TreeInsertResult ContainerTreeEmplaceUnique(uint32_t tree, uint32_t element_size,
                                            KeyBeforeElement key_before_element,
                                            ElementBeforeKey element_before_key,
                                            const std::function<void(uint32_t)>& construct) {
  const TreeInsertPoint point = ContainerTreeFindInsertPoint(tree, key_before_element);
  if (point.parent == 0) return {0, false};
  const uint32_t before = ContainerTreeBeforeInsertPoint(tree, point);
  if (before != 0 && !element_before_key(before + strings::kTreeElement)) return {before, false};
  const uint32_t node = ContainerTreeEmplaceAt(tree, point.parent, point.left, element_size,
                                               construct);
  return {node, node != 0};
}

}  // namespace tavo::online::collections
