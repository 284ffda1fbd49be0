// Ordered tree storage: head nodes, red-black insertion and clearing over guest nodes.
#include "online/collections/container_trees.h"

#include <unordered_set>
#include <vector>

#include <vdkruntime/crt/memory_string.h>

#include "online/containers/container_allocator.h"
#include "online/strings/allocation_wrappers.h"

namespace tavo::online::collections {
namespace {

using strings::OrderedTree;
using strings::TreeNode;
using vdk::guest::At;

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

TreeNode& Node(uint32_t address) {
  return At<TreeNode>(address);
}

void RotateLeft(uint32_t head, uint32_t where) {
  const uint32_t pivot = Node(where).right;
  Node(where).right = static_cast<uint32_t>(Node(pivot).left);
  if (!Node(Node(pivot).left).is_nil) Node(Node(pivot).left).parent = where;
  const uint32_t parent = Node(where).parent;
  Node(pivot).parent = parent;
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

void RotateRight(uint32_t head, uint32_t where) {
  const uint32_t pivot = Node(where).left;
  Node(where).left = static_cast<uint32_t>(Node(pivot).right);
  if (!Node(Node(pivot).right).is_nil) Node(Node(pivot).right).parent = where;
  const uint32_t parent = Node(where).parent;
  Node(pivot).parent = parent;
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

// The red-black fix-up after linking `node`; each round climbs two levels, so a sound tree
// ends within its count's rounds.
void Rebalance(uint32_t head, uint32_t node, uint32_t rounds) {
  for (uint32_t round = 0; round <= rounds && Node(Node(node).parent).colour == kRed; ++round) {
    const uint32_t parent = Node(node).parent;
    const uint32_t grand = Node(parent).parent;
    if (parent == Node(grand).left) {
      const uint32_t uncle = Node(grand).right;
      if (Node(uncle).colour == kRed) {
        Node(parent).colour = kBlack;
        Node(uncle).colour = kBlack;
        Node(grand).colour = kRed;
        node = grand;
      } else {
        if (node == Node(parent).right) {
          node = parent;
          RotateLeft(head, node);
        }
        Node(Node(node).parent).colour = kBlack;
        Node(Node(Node(node).parent).parent).colour = kRed;
        RotateRight(head, Node(Node(node).parent).parent);
      }
    } else {
      const uint32_t uncle = Node(grand).left;
      if (Node(uncle).colour == kRed) {
        Node(parent).colour = kBlack;
        Node(uncle).colour = kBlack;
        Node(grand).colour = kRed;
        node = grand;
      } else {
        if (node == Node(parent).left) {
          node = parent;
          RotateRight(head, node);
        }
        Node(Node(node).parent).colour = kBlack;
        Node(Node(Node(node).parent).parent).colour = kRed;
        RotateLeft(head, Node(Node(node).parent).parent);
      }
    }
  }
  Node(Node(head).parent).colour = kBlack;
}

}  // namespace

bool ContainerTreeInit(uint32_t tree) {
  vdk::guest::Enter<"ContainerTreeInit">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = containers::ContainerAllocate(0, 1, sizeof(TreeNode));
  record.head = head;
  record.size = 0;
  if (head == 0) return false;
  TreeNode& node = Node(head);
  node.left = head;
  node.parent = head;
  node.right = head;
  node.colour = kBlack;
  node.is_nil = 1;
  return true;
}

void ContainerTreeClear(uint32_t tree) {
  vdk::guest::Enter<"ContainerTreeClear">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  if (head == 0) return;
  // Every node below the root once, at most as many as the tree counts.
  const uint32_t count = record.size;
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> pending{static_cast<uint32_t>(Node(head).parent)};
  std::vector<uint32_t> nodes;
  while (!pending.empty() && nodes.size() < count) {
    const uint32_t node = pending.back();
    pending.pop_back();
    if (node == 0 || node == head || Node(node).is_nil || !seen.insert(node).second) continue;
    nodes.push_back(node);
    pending.push_back(Node(node).right);
    pending.push_back(Node(node).left);
  }
  for (const uint32_t node : nodes)
    strings::ContainerDeallocate(0, node);
  TreeNode& h = Node(head);
  h.left = head;
  h.parent = head;
  h.right = head;
  record.size = 0;
}

void ContainerTreeDestroy(uint32_t tree) {
  vdk::guest::Enter<"ContainerTreeDestroy">();
  ContainerTreeClear(tree);
  auto& record = At<OrderedTree>(tree);
  strings::ContainerDeallocate(0, record.head);
  record.head = 0;
}

uint32_t ContainerTreeInsertAt(uint32_t tree, uint32_t parent, bool left, uint32_t element,
                               uint32_t element_size) {
  vdk::guest::Enter<"ContainerTreeInsertAt">();
  auto& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  const uint32_t node_size = strings::kTreeElement + element_size;
  if (head == 0 || parent == 0 || record.size >= containers::ContainerMaxCount(node_size))
    return 0;
  if (parent == head && record.size != 0) return 0;  // only an empty tree grows at its head
  const uint32_t node = containers::ContainerAllocate(0, 1, node_size);
  if (node == 0) return 0;
  TreeNode& n = Node(node);
  n.left = head;
  n.right = head;
  n.parent = parent;
  n.colour = kRed;
  n.is_nil = 0;
  vdk::crt::Memmove(node + strings::kTreeElement, element, element_size);
  const uint32_t size = record.size;
  record.size = size + 1;
  if (parent == head) {
    Node(head).parent = node;
    Node(head).left = node;
    Node(head).right = node;
  } else if (left) {
    Node(parent).left = node;
    if (parent == Node(head).left) Node(head).left = node;
  } else {
    Node(parent).right = node;
    if (parent == Node(head).right) Node(head).right = node;
  }
  Rebalance(head, node, size + 1);
  return node;
}

}  // namespace tavo::online::collections
