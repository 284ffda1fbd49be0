// Walks over the framework's standard containers (strings_container_records.h) in container
// order: a linked list front to back and an ordered tree in ascending order. Both visit never
// more elements than the container counts (the count read again after each visit, so elements
// added by a visit are still met), so a damaged container ends the walk instead of hanging it.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// Calls visit(word) with the 32-bit element of each node, front to back; a visit returning true
// stops the walk. Returns the element it stopped at, 0 when none did.
template <typename Visit>
uint32_t FindInWordList(uint32_t list, Visit&& visit) {
  using vdk::guest::At;
  const uint32_t head = At<LinkedList>(list).head;
  if (head == 0) return 0;
  uint32_t visited = 0;
  for (uint32_t node = At<ListNode>(head).next;
       node != head && node != 0 && visited < At<LinkedList>(list).size; ++visited) {
    const uint32_t element = At<vdk::be_u32>(node + kListElement);
    const uint32_t next = At<ListNode>(node).next;
    if (visit(element)) return element;
    node = next;
  }
  return 0;
}

// The deepest a balanced tree of 2^32 elements can be, with room to spare.
inline constexpr uint32_t kMaxTreeDepth = 96;

// The node after `node` in the tree's order (the head after the largest); 0 for a tree whose
// links lead nowhere within kMaxTreeDepth steps.
inline uint32_t TreeNext(uint32_t node) {
  using vdk::guest::At;
  using Node = TreeNode;
  const uint32_t right = At<Node>(node).right;
  if (At<Node>(right).is_nil == 0) {
    // The leftmost node of the right subtree.
    uint32_t next = right;
    for (uint32_t depth = 0; At<Node>(At<Node>(next).left).is_nil == 0; ++depth) {
      if (depth == kMaxTreeDepth) return 0;
      next = At<Node>(next).left;
    }
    return next;
  }
  // Up while coming from a right child; the head is the root's parent, so the climb ends at the
  // head after the largest node.
  uint32_t child = node;
  uint32_t parent = At<Node>(node).parent;
  for (uint32_t depth = 0;
       At<Node>(parent).is_nil == 0 && child == static_cast<uint32_t>(At<Node>(parent).right);
       ++depth) {
    if (depth == kMaxTreeDepth) return 0;
    child = parent;
    parent = At<Node>(parent).parent;
  }
  return parent;
}

// Calls visit(node) for each node in ascending order (the element at node + kTreeElement); the next
// node is found after the visit returns and the head (the end) is read again each step.
template <typename Visit>
void ForEachInTree(uint32_t tree, Visit&& visit) {
  using vdk::guest::At;
  uint32_t visited = 0;
  for (uint32_t node = At<TreeNode>(At<OrderedTree>(tree).head).left;
       node != 0 && node != At<OrderedTree>(tree).head && visited < At<OrderedTree>(tree).size;
       ++visited) {
    visit(node);
    node = TreeNext(node);
  }
}

}  // namespace tavo::online::strings
