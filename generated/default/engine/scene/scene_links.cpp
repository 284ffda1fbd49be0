// The links of the scene tree: linking, unlinking, reparenting, navigation and the subtree walk.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/resolved_call.h>

#include "engine/scene/scene_internal.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/transform_api.h"

namespace tavo::engine::scene {

namespace {

// A link of the node to itself counts as none: followed, it would leave the node in its old list.
NodePtr LinkOf(NodePtr node, NodePtr link) {
  return link == node ? NodePtr() : link;
}

// The child count moved by one, wrapping as the console's add does.
int32_t Stepped(int32_t count, int32_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(step));
}

// Joins the node's siblings and fixes its parent; the node's own links are left to the caller.
// A neighbour is rewritten only while it still links back to the node: a node taken out with
// UnlinkNodeKeepNext keeps a next link into a list it no longer belongs to, and unlinking it
// again (as every link operation does first) must not cut that list. Every operation that moves
// a node goes through here, so that no order of them leaves a list and its parent disagreeing.
void DetachFromSiblingsAndParent(NodePtr node) {
  const NodePtr next = LinkOf(node, node->next_sibling);
  const NodePtr prev = LinkOf(node, node->prev_sibling);
  if (next && NodePtr(next->prev_sibling) == node) next->prev_sibling = prev;
  if (prev && NodePtr(prev->next_sibling) == node) prev->next_sibling = next;
  if (const NodePtr parent = LinkOf(node, node->parent)) {
    parent->child_count = Stepped(parent->child_count, -1);
    if (NodePtr(parent->first_child) == node) parent->first_child = next;
    if (NodePtr(parent->last_child) == node) parent->last_child = prev;
  }
}

void DetachNode(NodePtr node) {
  DetachFromSiblingsAndParent(node);
  node->next_sibling = NodePtr();
  node->prev_sibling = NodePtr();
  node->parent = NodePtr();
}

// The node, detached, linked at the back (or front) of parent's children. The end the node joins
// is the one read: a parent whose first child is set but not its last (or the other way round)
// never gets a write through a 0 link.
void LinkDetached(NodePtr parent, NodePtr node, bool first) {
  node->parent = parent;
  if (first) {
    const NodePtr old_first = parent->first_child;
    node->next_sibling = old_first;
    if (old_first)
      old_first->prev_sibling = node;
    else
      parent->last_child = node;
    parent->first_child = node;
  } else {
    const NodePtr old_last = parent->last_child;
    node->prev_sibling = old_last;
    if (old_last)
      old_last->next_sibling = node;
    else
      parent->first_child = node;
    parent->last_child = node;
  }
  parent->child_count = Stepped(parent->child_count, 1);
}

}  // namespace

bool MoveNodeUnderParent(const char* operation, NodePtr parent, NodePtr node, bool first) {
  if (RefuseLinkUnderOwnSubtree(operation, parent, node)) return false;
  DetachNode(node);
  LinkDetached(parent, node, first);
  return true;
}

void UnlinkNode(NodePtr node) {
  vdk::guest::Enter(kUnlinkNode);
  DetachNode(node);
}
VDK_GUEST_FUNCTION(kUnlinkNode, UnlinkNode);

void UnlinkNodeKeepNext(NodePtr node) {
  vdk::guest::Enter(kUnlinkNodeKeepNext);
  DetachFromSiblingsAndParent(node);
  node->prev_sibling = NodePtr();
  node->parent = NodePtr();
}
VDK_GUEST_FUNCTION(kUnlinkNodeKeepNext, UnlinkNodeKeepNext);

void LinkNodeAsLastChild(NodePtr parent, NodePtr node) {
  vdk::guest::Enter(kLinkNodeAsLastChild);
  MoveNodeUnderParent("LinkNodeAsLastChild", parent, node, false);
}
VDK_GUEST_FUNCTION(kLinkNodeAsLastChild, LinkNodeAsLastChild);

void LinkNodeAsFirstChild(NodePtr parent, NodePtr node) {
  vdk::guest::Enter(kLinkNodeAsFirstChild);
  MoveNodeUnderParent("LinkNodeAsFirstChild", parent, node, true);
}
VDK_GUEST_FUNCTION(kLinkNodeAsFirstChild, LinkNodeAsFirstChild);

void DeriveLocalTransform(NodePtr node) {
  vdk::guest::Enter(kDeriveLocalTransform);
  vdk::guest::StackLocal<transform::Transform> inverse;
  const NodePtr parent = node->parent;
  if (node->local.get().address() == 0 || node->global.get().address() == 0) return;
  // A node without a parent (or a parent without a global transform) is placed in the world
  // itself: its local transform is its global one.
  if (parent.address() == 0 || parent->global.get().address() == 0) {
    *node->local.get() = *node->global.get();
    return;
  }
  transform::InvertTransform(inverse.ptr(), parent->global);
  transform::MultiplyTransforms(node->local, inverse.ptr(), node->global);
}
VDK_GUEST_FUNCTION(kDeriveLocalTransform, DeriveLocalTransform);

void DeriveLocalWhenLinked(NodePtr node) {
  if (node->parent.get().address() == 0 || node->local.get().address() == 0) return;
  kDeriveLocalTransform(node);
}

void StampAndDeriveLocal(NodePtr node) {
  node->stamp = *kGlobalUpdateStamp;
  kDeriveLocalTransform(node);
}

// Refused before anything is unlinked, so that a refused reparent changes nothing.
void ReparentNode(NodePtr node, NodePtr parent, uint8_t first) {
  vdk::guest::Enter(kReparentNode);
  if (RefuseLinkUnderOwnSubtree("ReparentNode", parent, node)) return;
  UnlinkNode(node);
  if (first != 0)
    LinkNodeAsFirstChild(parent, node);
  else
    LinkNodeAsLastChild(parent, node);
  DeriveLocalTransform(node);
}
VDK_GUEST_FUNCTION(kReparentNode, ReparentNode);

uint32_t IsNodeValid(uint32_t node) {
  vdk::guest::Enter(kIsNodeValid);
  return node != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsNodeValid, IsNodeValid);

NodePtr GetNextSiblingNode(NodePtr node) {
  vdk::guest::Enter(kGetNextSiblingNode);
  return IsNodeValid(node.address()) ? NodePtr(node->next_sibling) : NodePtr();
}
VDK_GUEST_FUNCTION(kGetNextSiblingNode, GetNextSiblingNode);

NodePtr GetPrevSiblingNode(NodePtr node) {
  vdk::guest::Enter(kGetPrevSiblingNode);
  return IsNodeValid(node.address()) ? NodePtr(node->prev_sibling) : NodePtr();
}
VDK_GUEST_FUNCTION(kGetPrevSiblingNode, GetPrevSiblingNode);

// The count runs in 16 bits: an n it never reaches (32768 or more) walks the whole list and
// gives 0, which is given without the walk (on a sibling loop the walk would never end).
NodePtr GetNthChild(NodePtr node, int32_t n) {
  vdk::guest::Enter(kGetNthChild);
  if (n > INT16_MAX) {
    LogNthChildPastCount(node, n);
    return NodePtr();
  }
  NodePtr child = node->first_child;
  for (int32_t i = 0; i < n && child; ++i)
    child = child->next_sibling;
  return child;
}
VDK_GUEST_FUNCTION(kGetNthChild, GetNthChild);

uint32_t IsNodeUnowned(NodePtr node) {
  vdk::guest::Enter(kIsNodeUnowned);
  return node->owner_kind == kOwnerNone ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsNodeUnowned, IsNodeUnowned);

// Pre-order; each node's children are read after the routine returned for it.
void ForEachNodeInSubtree(NodePtr node, uint32_t routine) {
  vdk::guest::Enter(kForEachNodeInSubtree);
  const vdk::guest::ResolvedCall<void(uint32_t, uint32_t)> call(routine);  // once per walk
  WalkSubtree(
      "ForEachNodeInSubtree", node,
      [routine, &call](NodePtr visited, const WalkFrame*, WalkFrame&) {
        call(visited.address(), routine);
        return true;
      },
      [](const WalkFrame&) {});
}
VDK_GUEST_FUNCTION(kForEachNodeInSubtree, ForEachNodeInSubtree);

}  // namespace tavo::engine::scene
