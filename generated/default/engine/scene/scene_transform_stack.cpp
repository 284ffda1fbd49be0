// The world transform stack and lazy propagation: a walk pushes each node it enters (recomputing
// a stale global from the top and the node's local transform) and pops it on the way up. The top
// is published for the renderer after every push and pop.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_internal.h"
#include "engine/transform/transform_api.h"

namespace tavo::engine::scene {

namespace {

inline constexpr vdk::guest::EntrySet<kPushTransformPointer, 0x822F6A90> kPushTransformPointerSet;

void Publish(TransformPtr top) {
  *kStackTopCopy = top;
  *kCurrentSceneTransform = top;
}

TransformPtr Slot(uint32_t index) {
  return kTransformStack[static_cast<int32_t>(index)];
}

bool StackFull() {
  return *kTransformStackDepth >= kTransformStackSlots;
}

// global = parent composed with local, stamped with the current stamp.
void RecomputeGlobal(NodePtr node, TransformPtr parent) {
  transform::kMultiplyTransforms(node->global, parent, node->local);
  node->stamp = *kGlobalUpdateStamp;
}

// The walk below a node whose push the full stack refused: each stale child is computed from its
// parent's global directly, so the subtree still ends current and nothing is popped for it.
void UpdateSubtreeWithoutStack(NodePtr node) {
  const TransformPtr frame = node->global;
  for (NodePtr child = node->first_child; child; child = child->next_sibling) {
    if (IsNodeTransformCurrent(child) == 0) RecomputeGlobal(child, frame);
    UpdateSubtreeWithoutStack(child);
  }
}

}  // namespace

TransformPtr TransformStackTop() {
  const uint32_t depth = *kTransformStackDepth;
  if (depth == 0 || depth > kTransformStackSlots) return *kStackTopCopy;
  return Slot(depth - 1);
}

void InitTransformStack() {
  vdk::guest::Enter(kInitTransformStack);
  kTransformStack[0] = TransformPtr(NewTransform());
  *kTransformStackDepth = 1;
}
VDK_GUEST_FUNCTION(kInitTransformStack, InitTransformStack);

void ResetTransformStack() {
  vdk::guest::Enter(kResetTransformStack);
  *kTransformStackDepth = 0;
  transform::kSetTransformIdentity(Slot(0));
  *kTransformStackDepth = 1;
  Publish(Slot(0));
}
VDK_GUEST_FUNCTION(kResetTransformStack, ResetTransformStack);

void ClearTransformStack() {
  vdk::guest::Enter(kClearTransformStack);
  *kTransformStackDepth = 0;
}
VDK_GUEST_FUNCTION(kClearTransformStack, ClearTransformStack);

uint32_t PushTransformPointer(TransformPtr transform) {
  vdk::guest::Enter(kPushTransformPointerSet);
  if (StackFull()) return 0;
  const uint32_t depth = *kTransformStackDepth;
  kTransformStack[static_cast<int32_t>(depth)] = transform;
  *kTransformStackDepth = depth + 1;
  Publish(transform);
  return 1;
}
VDK_GUEST_FUNCTION(kPushTransformPointerSet, PushTransformPointer);

uint32_t PushTransformStack() {
  vdk::guest::Enter(kPushTransformStack);
  return PushTransformPointer(Slot(0));
}
VDK_GUEST_FUNCTION(kPushTransformStack, PushTransformStack);

uint32_t PopTransformStack() {
  vdk::guest::Enter(kPopTransformStack);
  const uint32_t depth = *kTransformStackDepth;
  if (depth == 0) return 0;
  *kTransformStackDepth = depth - 1;
  Publish(TransformStackTop());  // from depth 1: the word already published
  return 1;
}
VDK_GUEST_FUNCTION(kPopTransformStack, PopTransformStack);

uint32_t PushNodeTransform(NodePtr node) {
  vdk::guest::Enter(kPushNodeTransform);
  if (IsNodeTransformCurrent(node) == 0) {
    RecomputeGlobal(node, TransformStackTop());
  }
  return PushTransformPointer(node->global);
}
VDK_GUEST_FUNCTION(kPushNodeTransform, PushNodeTransform);

void ComputeAncestorGlobals(NodePtr node) {
  vdk::guest::Enter(kComputeAncestorGlobals);
  const NodePtr parent = node->parent;
  if (!parent) return;
  ComputeAncestorGlobals(parent);
  transform::kMultiplyTransforms(parent->global, *kRunningFrame, parent->local);
  *kRunningFrame = TransformPtr(parent->global);
}
VDK_GUEST_FUNCTION(kComputeAncestorGlobals, ComputeAncestorGlobals);

void ComputeNodeGlobalTransform(NodePtr node) {
  vdk::guest::Enter(kComputeNodeGlobalTransform);
  *kRunningFrame = Slot(0);
  ComputeAncestorGlobals(node);
  transform::kMultiplyTransforms(node->global, *kRunningFrame, node->local);
}
VDK_GUEST_FUNCTION(kComputeNodeGlobalTransform, ComputeNodeGlobalTransform);

// A push the full stack refuses is not popped (popping would take the parent's level); the
// refused node's subtree is then finished without the stack.
void UpdateSubtreeTransforms(NodePtr node) {
  vdk::guest::Enter(kUpdateSubtreeTransforms);
  if (PushNodeTransform(node) == 0) {
    UpdateSubtreeWithoutStack(node);
    return;
  }
  for (NodePtr child = node->first_child; child; child = child->next_sibling)
    UpdateSubtreeTransforms(child);
  PopTransformStack();
}
VDK_GUEST_FUNCTION(kUpdateSubtreeTransforms, UpdateSubtreeTransforms);

void InvalidateSubtreeStamps(NodePtr node) {
  vdk::guest::Enter(kInvalidateSubtreeStamps);
  InvalidateNodeStamp(node);
  for (NodePtr child = node->first_child; child; child = child->next_sibling)
    InvalidateSubtreeStamps(child);
}
VDK_GUEST_FUNCTION(kInvalidateSubtreeStamps, InvalidateSubtreeStamps);

void ResetSubtreeStamps(NodePtr node) {
  vdk::guest::Enter(kResetSubtreeStamps);
  node->stamp = StaleStamp();
  for (NodePtr child = node->first_child; child; child = child->next_sibling)
    if (child->owner_kind != kOwnerGameObject) ResetSubtreeStamps(child);
}
VDK_GUEST_FUNCTION(kResetSubtreeStamps, ResetSubtreeStamps);

}  // namespace tavo::engine::scene
