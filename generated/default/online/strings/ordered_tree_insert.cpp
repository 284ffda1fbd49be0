// Linking a node into an ordered tree and rebalancing it.
#include "online/strings/ordered_tree_insert.h"

#include <vdk/guest/guest.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// The new node goes in red, which leaves the number of black nodes on each path unchanged; only a
// red parent then needs repair.
constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;
// More rebalancing steps than a tree of 2^32 nodes is deep.
constexpr uint32_t kMaxRebalanceSteps = 128;

TreeNode& Node(uint32_t address) {
  return At<TreeNode>(address);
}

// Lifts the right child over `where` and keeps the key order. With where 10, its right child 20
// and that child's left 15, 20 ends on top, 10 is its left child and 15 becomes the right child of
// 10. The right child must be a real node.
void RotateLeft(uint32_t head, uint32_t where) {
  const uint32_t pivot = Node(where).right;
  Node(where).right = static_cast<uint32_t>(Node(pivot).left);
  // The head doubles as the nil leaf and its parent field holds the root, so writing a parent
  // through a nil child would lose the root.
  if (!Node(Node(pivot).left).is_nil) Node(Node(pivot).left).parent = where;
  Node(pivot).parent = static_cast<uint32_t>(Node(where).parent);
  const uint32_t parent = Node(where).parent;
  // The root is tested first because its parent is the head, whose left and right fields are the
  // smallest and largest nodes, not child links.
  if (where == Node(head).parent) {
    Node(head).parent = pivot;
  } else if (where == Node(parent).left) {
    Node(parent).left = pivot;
  } else {
    Node(parent).right = pivot;
  }
  Node(pivot).left = where;
  Node(where).parent = pivot;
}

// The mirror of RotateLeft; here the left child must be a real node.
void RotateRight(uint32_t head, uint32_t where) {
  const uint32_t pivot = Node(where).left;
  Node(where).left = static_cast<uint32_t>(Node(pivot).right);
  if (!Node(Node(pivot).right).is_nil) Node(Node(pivot).right).parent = where;
  Node(pivot).parent = static_cast<uint32_t>(Node(where).parent);
  const uint32_t parent = Node(where).parent;
  if (where == Node(head).parent) {
    Node(head).parent = pivot;
  } else if (where == Node(parent).right) {
    Node(parent).right = pivot;
  } else {
    Node(parent).left = pivot;
  }
  Node(pivot).right = where;
  Node(where).parent = pivot;
}

}  // namespace

void TreeLinkNode(uint32_t tree, TreeInsertPlace place, uint32_t node) {
  vdk::guest::Enter<"TreeLinkNode">();
  OrderedTree& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  TreeNode& fresh = Node(node);
  fresh.left = head;
  fresh.right = head;
  fresh.parent = place.parent;
  fresh.colour = kRed;
  fresh.is_nil = 0;
  record.size = record.size + 1;

  // In an empty tree the node is root, smallest and largest at once, and place.left plays no part.
  if (place.parent == head) {
    Node(head).parent = node;
    Node(head).left = node;
    Node(head).right = node;
  } else if (place.left) {
    Node(place.parent).left = node;
    // A node linked to the left of the smallest becomes the new smallest; the largest is kept the
    // same way below.
    if (place.parent == Node(head).left) Node(head).left = node;
  } else {
    Node(place.parent).right = node;
    if (place.parent == Node(head).right) Node(head).right = node;
  }

  uint32_t p = node;
  // Stops at a black parent. Once p is the root its parent is the head, so the head has to be
  // black for the loop to end there.
  for (uint32_t steps = 0; steps < kMaxRebalanceSteps && Node(Node(p).parent).colour == kRed;
       ++steps) {
    const uint32_t parent = Node(p).parent;
    const uint32_t grand = Node(parent).parent;
    if (parent == Node(grand).left) {
      const uint32_t uncle = Node(grand).right;
      // With a red uncle, recolouring is enough at this level, but the grandparent is now red and
      // may clash with its own parent, so the check moves up two levels. A nil uncle is the head
      // and counts as black.
      if (Node(uncle).colour == kRed) {
        Node(parent).colour = kBlack;
        Node(uncle).colour = kBlack;
        Node(grand).colour = kRed;
        p = grand;
        continue;
      }
      // An inner child is first turned into an outer one. For 30, its left child 10 and the new
      // 20, the left rotation at 10 gives 30, 20, 10 with p at 10; the right rotation at 30 then
      // puts 20 above 10 and 30.
      if (p == Node(parent).right) {
        p = parent;
        RotateLeft(head, p);
      }
      Node(Node(p).parent).colour = kBlack;
      Node(Node(Node(p).parent).parent).colour = kRed;
      RotateRight(head, Node(Node(p).parent).parent);
    } else {
      // The same cases with left and right exchanged.
      const uint32_t uncle = Node(grand).left;
      if (Node(uncle).colour == kRed) {
        Node(parent).colour = kBlack;
        Node(uncle).colour = kBlack;
        Node(grand).colour = kRed;
        p = grand;
        continue;
      }
      if (p == Node(parent).left) {
        p = parent;
        RotateRight(head, p);
      }
      Node(Node(p).parent).colour = kBlack;
      Node(Node(Node(p).parent).parent).colour = kRed;
      RotateLeft(head, Node(Node(p).parent).parent);
    }
  }
  // Recolouring can leave the root red, and the first node of a tree is linked red, so the root is
  // blackened on every insertion.
  Node(Node(head).parent).colour = kBlack;
}

}  // namespace tavo::online::strings
