// Ordered tree construction: the head node, unique insertion with red-black rebalancing, release.
#include "online/strings/ordered_tree_insert.h"

#include <vector>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

TreeNode& N(uint32_t node) {
  return At<TreeNode>(node);
}

bool IsNil(uint32_t node) {
  return N(node).is_nil != 0;
}

void RotateLeft(uint32_t head, uint32_t x) {
  const uint32_t y = N(x).right;
  N(x).right = static_cast<uint32_t>(N(y).left);
  if (!IsNil(N(y).left)) N(N(y).left).parent = x;
  const uint32_t parent = N(x).parent;
  N(y).parent = parent;
  if (x == N(head).parent) {
    N(head).parent = y;
  } else if (x == N(parent).left) {
    N(parent).left = y;
  } else {
    N(parent).right = y;
  }
  N(y).left = x;
  N(x).parent = y;
}

void RotateRight(uint32_t head, uint32_t x) {
  const uint32_t y = N(x).left;
  N(x).left = static_cast<uint32_t>(N(y).right);
  if (!IsNil(N(y).right)) N(N(y).right).parent = x;
  const uint32_t parent = N(x).parent;
  N(y).parent = parent;
  if (x == N(head).parent) {
    N(head).parent = y;
  } else if (x == N(parent).right) {
    N(parent).right = y;
  } else {
    N(parent).left = y;
  }
  N(y).right = x;
  N(x).parent = y;
}

// Restores the red-black rules after `node` was linked red. Each round climbs two levels, so the
// loop ends within the tree's height; the head is black and stops it at the root.
void Rebalance(uint32_t head, uint32_t node, uint32_t bound) {
  for (uint32_t round = 0; round <= bound && N(N(node).parent).colour == kRed; ++round) {
    const uint32_t parent = N(node).parent;
    const uint32_t grand = N(parent).parent;
    if (parent == N(grand).left) {
      const uint32_t uncle = N(grand).right;
      if (N(uncle).colour == kRed) {
        N(parent).colour = kBlack;
        N(uncle).colour = kBlack;
        N(grand).colour = kRed;
        node = grand;
        continue;
      }
      if (node == N(parent).right) {
        node = parent;
        RotateLeft(head, node);
      }
      N(N(node).parent).colour = kBlack;
      N(N(N(node).parent).parent).colour = kRed;
      RotateRight(head, N(N(node).parent).parent);
    } else {
      const uint32_t uncle = N(grand).left;
      if (N(uncle).colour == kRed) {
        N(parent).colour = kBlack;
        N(uncle).colour = kBlack;
        N(grand).colour = kRed;
        node = grand;
        continue;
      }
      if (node == N(parent).left) {
        node = parent;
        RotateRight(head, node);
      }
      N(N(node).parent).colour = kBlack;
      N(N(N(node).parent).parent).colour = kRed;
      RotateLeft(head, N(N(node).parent).parent);
    }
  }
  N(N(head).parent).colour = kBlack;
}

}  // namespace

bool TreeInit(uint32_t tree) {
  vdk::guest::Enter<"TreeInit">();
  OrderedTree& record = At<OrderedTree>(tree);
  record.size = 0;
  const uint32_t head = core_runtime::FrameworkAllocate(sizeof(TreeNode), AllocationCategory::kContainer);
  record.head = head;
  if (head == 0) return false;
  TreeNode& node = N(head);
  node.left = head;
  node.parent = head;
  node.right = head;
  node.colour = kBlack;
  node.is_nil = 1;
  return true;
}

std::pair<uint32_t, bool> TreeInsertUnique(
    uint32_t tree, uint32_t element_size, const std::function<bool(uint32_t)>& element_before_key,
    const std::function<bool(uint32_t)>& key_before_element,
    const std::function<void(uint32_t)>& construct) {
  vdk::guest::Enter<"TreeInsertUnique">();
  const uint32_t head = TreeEnd(tree);
  const uint32_t existing = TreeFind(tree, element_before_key, key_before_element);
  if (existing != head) return {existing, false};
  const uint32_t size = At<OrderedTree>(tree).size;
  if (size >= 0x7FFFFFFFu / (kTreeElement + element_size)) return {head, false};

  // The leaf position under the order: left of the first element the key precedes.
  uint32_t parent = head;
  bool as_left = true;
  uint32_t node = N(head).parent;
  for (uint32_t steps = 0; steps <= size && !IsNil(node); ++steps) {
    parent = node;
    as_left = key_before_element(TreeElement(node));
    node = as_left ? N(node).left : N(node).right;
  }
  if (!IsNil(node)) return {head, false};  // a damaged tree deeper than its count

  const uint32_t fresh = core_runtime::FrameworkAllocate(kTreeElement + element_size,
                                                         AllocationCategory::kContainer);
  if (fresh == 0) return {head, false};
  TreeNode& made = N(fresh);
  made.left = head;
  made.right = head;
  made.parent = parent;
  made.colour = kRed;
  made.is_nil = 0;
  construct(TreeElement(fresh));

  if (parent == head) {
    N(head).parent = fresh;
    N(head).left = fresh;
    N(head).right = fresh;
  } else if (as_left) {
    N(parent).left = fresh;
    if (parent == N(head).left) N(head).left = fresh;
  } else {
    N(parent).right = fresh;
    if (parent == N(head).right) N(head).right = fresh;
  }
  At<OrderedTree>(tree).size = size + 1;
  Rebalance(head, fresh, size + 1);
  return {fresh, true};
}

void TreeDestroy(uint32_t tree, const std::function<void(uint32_t)>& destroy) {
  vdk::guest::Enter<"TreeDestroy">();
  OrderedTree& record = At<OrderedTree>(tree);
  const uint32_t head = record.head;
  if (head == 0) return;
  const uint32_t size = record.size;
  std::vector<uint32_t> pending;
  if (!IsNil(N(head).parent)) pending.push_back(N(head).parent);
  uint32_t released = 0;
  while (!pending.empty() && released < size) {
    const uint32_t node = pending.back();
    pending.pop_back();
    if (!IsNil(N(node).left)) pending.push_back(N(node).left);
    if (!IsNil(N(node).right)) pending.push_back(N(node).right);
    if (destroy) destroy(TreeElement(node));
    core_runtime::FrameworkRelease(node, AllocationCategory::kContainer);
    ++released;
  }
  core_runtime::FrameworkRelease(head, AllocationCategory::kContainer);
  record.head = 0;
  record.size = 0;
}

}  // namespace tavo::online::strings
