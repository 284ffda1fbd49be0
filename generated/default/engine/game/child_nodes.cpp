// Moving a scene node under a new parent, as its last child (append) or its first (prepend). The
// node is detached from its old parent and siblings first.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::game {
namespace {

using scene::NodePtr;

// Parent links followed while checking that the new parent is not inside the node's subtree.
inline constexpr uint32_t kMaxAncestorSteps = 4096;

vdk::LogCategoryId ChildNodeLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// True when parent lies in node's subtree (node itself included): attaching there would make a
// cycle. An ancestor chain longer than the bound counts as one too.
bool WouldMakeCycle(NodePtr parent, NodePtr node) {
  NodePtr at = parent;
  for (uint32_t steps = 0; at; ++steps) {
    if (at == node || steps == kMaxAncestorSteps) return true;
    at = at->parent;
  }
  return false;
}

// Unlinks the node from its siblings and its parent and clears its three links.
void DetachNode(NodePtr node) {
  const NodePtr next = node->next_sibling;
  const NodePtr prev = node->prev_sibling;
  if (next) next->prev_sibling = prev;
  if (prev) prev->next_sibling = next;
  if (const NodePtr old_parent = node->parent) {
    old_parent->child_count = old_parent->child_count - 1;
    if (NodePtr(old_parent->first_child) == node) old_parent->first_child = next;
    if (NodePtr(old_parent->last_child) == node) old_parent->last_child = prev;
  }
  node->parent = NodePtr{};
  node->prev_sibling = NodePtr{};
  node->next_sibling = NodePtr{};
}

enum class Place { kLast, kFirst };

uint32_t AttachChild(NodePtr parent, NodePtr node, Place place) {
  if (!parent || !node) {
    VDK_LOG_WARN(ChildNodeLog(), "child node move with parent {:08X} and node {:08X} refused",
                 parent.address(), node.address());
    return parent ? static_cast<uint32_t>(int32_t{parent->child_count}) : 0;
  }
  if (WouldMakeCycle(parent, node)) {
    VDK_LOG_WARN(ChildNodeLog(), "node {:08X} not moved under {:08X}, which lies in its subtree",
                 node.address(), parent.address());
    return static_cast<uint32_t>(int32_t{parent->child_count});
  }
  DetachNode(node);
  node->parent = parent;
  if (place == Place::kLast) {
    const NodePtr last = parent->last_child;
    node->prev_sibling = last;
    if (last) {
      last->next_sibling = node;
    } else {
      parent->first_child = node;
    }
    parent->last_child = node;
  } else {
    const NodePtr first = parent->first_child;
    node->next_sibling = first;
    if (first) {
      first->prev_sibling = node;
    } else {
      parent->last_child = node;
    }
    parent->first_child = node;
  }
  parent->child_count = parent->child_count + 1;
  return static_cast<uint32_t>(int32_t{parent->child_count});
}

}  // namespace

uint32_t AppendChildNode(uint32_t parent, uint32_t node) {
  vdk::guest::Enter(kAppendChildNodes);
  return AttachChild(NodePtr(parent), NodePtr(node), Place::kLast);
}
VDK_GUEST_FUNCTION(kAppendChildNodes, AppendChildNode);

uint32_t PrependChildNode(uint32_t parent, uint32_t node) {
  vdk::guest::Enter(kPrependChildNodes);
  return AttachChild(NodePtr(parent), NodePtr(node), Place::kFirst);
}
VDK_GUEST_FUNCTION(kPrependChildNodes, PrependChildNode);

}  // namespace tavo::engine::game
