// The search of ordered_tree_insert.h (a template over the key order).
#pragma once

#include <vdk/guest/guest.h>

#include "online/strings/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// Descends from the root, remembering the last node visited and the side taken from it, so the
// result names the empty slot where the search left the tree.
template <typename KeyBeforeElement>
TreeInsertPlace TreeFindInsertPlace(uint32_t tree, KeyBeforeElement key_before_element) {
  const OrderedTree& record = vdk::guest::At<OrderedTree>(tree);
  const uint32_t head = record.head;
  // Stands as the answer when the root is already nil, since the loop then never runs.
  TreeInsertPlace place{head, true};
  uint32_t node = vdk::guest::At<TreeNode>(head).parent;
  // With a count of 3, at most 4 nodes are visited.
  for (uint32_t steps = 0; steps <= record.size && !vdk::guest::At<TreeNode>(node).is_nil;
       ++steps) {
    place.parent = node;
    place.left = key_before_element(TreeElement(node));
    const TreeNode& n = vdk::guest::At<TreeNode>(node);
    node = place.left ? n.left : n.right;
  }
  return place;
}

}  // namespace tavo::online::strings
