// Walks over the framework's standard containers (strings_container_records.h) in container
// order: a linked list front to back and an ordered tree in ascending order. Both visit never
// more elements than the container counts (the count read again after each visit, so elements
// added by a visit are still met), and both end at a node met before (RepeatGuard, logged), so a
// damaged container, even one whose forged count is in the billions, ends the walk instead of
// hanging it.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_trees.h"
#include "online/strings/repeat_guard.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// Calls visit(node) for each node of the linked list, front to back (the node's next link read
// before the visit); a visit returning true stops the walk. Returns the node it stopped at, 0 when
// none did (the end, the count spent, a null link, a link out of guest memory or a node met
// before).
template <typename Visit>
uint32_t FindNodeInList(uint32_t list, Visit&& visit) {
  using vdk::guest::At;
  const uint32_t head = At<LinkedList>(list).head;
  if (head == 0) return 0;
  if (!vdk::guest::Holds<ListNode>(head)) {
    ReportBrokenContainer(list);
    return 0;
  }
  RepeatGuard guard;
  uint32_t visited = 0;
  for (uint32_t node = At<ListNode>(head).next;
       node != head && node != 0 && visited < At<LinkedList>(list).size; ++visited) {
    if (guard.Seen(node)) {
      ReportLoopedContainer(list);
      return 0;
    }
    // A node's links and its first element word must lie in guest memory before they are read.
    if (!vdk::guest::HoldsBytes(node, kListElement + 4)) {
      ReportBrokenContainer(list);
      return 0;
    }
    const uint32_t next = At<ListNode>(node).next;
    if (visit(node)) return node;
    node = next;
  }
  return 0;
}

// Calls visit(word) with the 32-bit element of each node, front to back; a visit returning true
// stops the walk. Returns the element it stopped at, 0 when none did.
template <typename Visit>
uint32_t FindInWordList(uint32_t list, Visit&& visit) {
  uint32_t found = 0;
  FindNodeInList(list, [&](uint32_t node) {
    const uint32_t element = vdk::guest::At<vdk::be_u32>(node + kListElement);
    if (!visit(element)) return false;
    found = element;
    return true;
  });
  return found;
}

// Calls visit(node) for each node in ascending order (the element at node + kTreeElement) until a
// visit returns true: that node is returned; 0 at the end, after as many nodes as the tree counts,
// at a node met before (logged) or at a link that names a node outside guest memory (logged). The
// next node is found after the visit returns (the trees' one successor,
// collections::ContainerTreeNext, whose climbs strings::TreeWalkBound limits and which ends the
// walk at a foreign link) and the head (the end) is read again each step.
template <typename Visit>
uint32_t FindInTree(uint32_t tree, Visit&& visit) {
  using vdk::guest::At;
  const uint32_t head = At<OrderedTree>(tree).head;
  if (head == 0) return 0;
  if (!vdk::guest::Holds<TreeNode>(head)) {
    collections::ReportContainerLinkRefused();
    return 0;
  }
  RepeatGuard guard;
  uint32_t visited = 0;
  for (uint32_t node = At<TreeNode>(head).left;
       node != 0 && node != At<OrderedTree>(tree).head && visited < At<OrderedTree>(tree).size;
       ++visited) {
    if (guard.Seen(node)) {
      ReportLoopedContainer(tree);
      return 0;
    }
    // The smallest node is read from the head; every later one from ContainerTreeNext, which
    // answers only nodes in guest memory (the head when it refuses a link).
    if (!vdk::guest::HoldsBytes(node, kTreeElement + 4)) {
      collections::ReportContainerLinkRefused();
      return 0;
    }
    if (visit(node)) return node;
    node = collections::ContainerTreeNext(tree, node);
  }
  return 0;
}

// FindInTree's walk over every node.
template <typename Visit>
void ForEachInTree(uint32_t tree, Visit&& visit) {
  FindInTree(tree, [&visit](uint32_t node) {
    visit(node);
    return false;
  });
}

}  // namespace tavo::online::strings
