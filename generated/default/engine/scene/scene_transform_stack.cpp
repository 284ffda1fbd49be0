// The world transform stack and lazy propagation: a walk pushes each node it enters (recomputing
// a stale global from the top and the node's local transform) and pops it on the way up. The top
// is published for the renderer after every push and pop.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_internal.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/transform_api.h"

namespace tavo::engine::scene {

namespace {

inline constexpr vdk::guest::EntrySet<kPushTransformPointer, 0x822F6A90> kPushTransformPointerSet;

TransformPtr Slot(uint32_t index) {
  return kTransformStack[static_cast<int32_t>(index)];
}

// The stack's globals as host references, taken once per operation (a walk takes them once for
// all its steps, and its steps skip the trace hook of each entry: a walk enters once, at its top).
struct Stack {
  vdk::be_u32& depth = *kTransformStackDepth;
  vdk::be_ptr<transform::Transform>* slots = &*kTransformStack;
  vdk::be_ptr<transform::Transform>& top_copy = *kStackTopCopy;
  vdk::be_ptr<transform::Transform>& current = *kCurrentSceneTransform;
  int32_t stamp = *kGlobalUpdateStamp;
  uint8_t* base = vdk::guest::Base();

  SceneNode& At(NodePtr node) const {
    return *reinterpret_cast<SceneNode*>(vdk::mem::Host(base, node.address()));
  }

  void Publish(TransformPtr top) {
    top_copy = top;
    current = top;
  }
  TransformPtr Top() const {
    const uint32_t d = depth;
    if (d == 0 || d > kTransformStackSlots) return top_copy;
    return slots[d - 1];
  }
  bool Push(TransformPtr transform) {
    const uint32_t d = depth;
    if (d >= kTransformStackSlots) return false;
    slots[d] = transform;
    depth = d + 1;
    Publish(transform);
    return true;
  }
  bool Pop() {
    const uint32_t d = depth;
    if (d == 0) return false;
    depth = d - 1;
    Publish(Top());  // from depth 1: the word already published
    return true;
  }

  // global = parent composed with local, stamped with the current stamp.
  void Recompute(SceneNode& node, TransformPtr parent) const {
    transform::MultiplyTransforms(node.global, parent, node.local);
    node.stamp = stamp;
  }
  void RecomputeIfStale(SceneNode& node, TransformPtr parent) const {
    if (!IsStampCurrent(node.stamp, stamp)) Recompute(node, parent);
  }
  bool PushNode(SceneNode& node) {
    if (!IsStampCurrent(node.stamp, stamp)) Recompute(node, Top());  // the top read only then
    return Push(node.global);
  }

  // Entering a node: below a node whose push the full stack refused, each stale node is computed
  // from its parent's global directly, so the subtree still ends current and nothing is pushed
  // (nor popped) for it. A refused push is not popped: popping would take the parent's level.
  void Enter(NodePtr node, const WalkFrame* parent, WalkFrame& frame) {
    SceneNode& n = At(node);
    if (!parent || parent->pushed) {
      frame.pushed = PushNode(n);
      return;
    }
    RecomputeIfStale(n, At(parent->node).global);
  }
  void Leave(const WalkFrame& frame) {
    if (frame.pushed) Pop();
  }
};

}  // namespace

TransformPtr TransformStackTop() {
  return Stack{}.Top();
}

void UpdateNodeGlobalWithoutStack(NodePtr node, TransformPtr parent_global) {
  vdk::guest::Enter<"UpdateNodeGlobalWithoutStack">();
  const Stack stack;
  stack.RecomputeIfStale(stack.At(node), parent_global);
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
  if (Slot(0)) transform::SetTransformIdentity(Slot(0));  // none when its allocation was refused
  *kTransformStackDepth = 1;
  Stack{}.Publish(Slot(0));
}
VDK_GUEST_FUNCTION(kResetTransformStack, ResetTransformStack);

void ClearTransformStack() {
  vdk::guest::Enter(kClearTransformStack);
  *kTransformStackDepth = 0;
}
VDK_GUEST_FUNCTION(kClearTransformStack, ClearTransformStack);

uint32_t PushTransformPointer(TransformPtr transform) {
  vdk::guest::Enter(kPushTransformPointerSet);
  return Stack{}.Push(transform) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPushTransformPointerSet, PushTransformPointer);

uint32_t PushTransformStack() {
  vdk::guest::Enter(kPushTransformStack);
  return Stack{}.Push(Slot(0)) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPushTransformStack, PushTransformStack);

uint32_t PopTransformStack() {
  vdk::guest::Enter(kPopTransformStack);
  return Stack{}.Pop() ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPopTransformStack, PopTransformStack);

uint32_t PushNodeTransform(NodePtr node) {
  vdk::guest::Enter(kPushNodeTransform);
  return Stack{}.PushNode(*node) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPushNodeTransform, PushNodeTransform);

// The ancestors from the root down; a chain longer than a walk reaches (a loop of parent links)
// is computed from its kMaxWalkDepth nearest ancestors.
void ComputeAncestorGlobals(NodePtr node) {
  vdk::guest::Enter(kComputeAncestorGlobals);
  // The parent first: the nearest ancestors in place, those of a deeper chain on the heap.
  constexpr uint32_t kNear = 32;
  uint32_t near[kNear];
  std::vector<uint32_t> far;
  uint32_t count = 0;
  for (NodePtr parent = node->parent; parent; parent = parent->parent) {
    if (count == kMaxWalkDepth) {
      LogWalkCut("ComputeAncestorGlobals", node, WalkCut::kDepth);
      break;
    }
    if (count < kNear) {
      near[count] = parent.address();
    } else {
      far.push_back(parent.address());
    }
    ++count;
  }
  for (uint32_t i = count; i-- > 0;) {
    const NodePtr parent(i < kNear ? near[i] : far[i - kNear]);
    transform::MultiplyTransforms(parent->global, *kRunningFrame, parent->local);
    *kRunningFrame = TransformPtr(parent->global);
  }
}
VDK_GUEST_FUNCTION(kComputeAncestorGlobals, ComputeAncestorGlobals);

void ComputeNodeGlobalTransform(NodePtr node) {
  vdk::guest::Enter(kComputeNodeGlobalTransform);
  *kRunningFrame = Slot(0);
  ComputeAncestorGlobals(node);
  transform::MultiplyTransforms(node->global, *kRunningFrame, node->local);
}
VDK_GUEST_FUNCTION(kComputeNodeGlobalTransform, ComputeNodeGlobalTransform);

void UpdateSubtreeTransforms(NodePtr node) {
  vdk::guest::Enter(kUpdateSubtreeTransforms);
  Stack stack;
  WalkSubtree(
      "UpdateSubtreeTransforms", node,
      [&stack](NodePtr visited, const WalkFrame* parent, WalkFrame& frame) {
        stack.Enter(visited, parent, frame);
        return true;
      },
      [&stack](const WalkFrame& frame) { stack.Leave(frame); });
}
VDK_GUEST_FUNCTION(kUpdateSubtreeTransforms, UpdateSubtreeTransforms);

void InvalidateSubtreeStamps(NodePtr node) {
  vdk::guest::Enter(kInvalidateSubtreeStamps);
  WalkSubtree(
      "InvalidateSubtreeStamps", node,
      [](NodePtr visited, const WalkFrame*, WalkFrame&) {
        InvalidateNodeStamp(visited);
        return true;
      },
      [](const WalkFrame&) {});
}
VDK_GUEST_FUNCTION(kInvalidateSubtreeStamps, InvalidateSubtreeStamps);

// Children owned by game objects are left out with their subtrees; the node itself never is.
void ResetSubtreeStamps(NodePtr node) {
  vdk::guest::Enter(kResetSubtreeStamps);
  WalkSubtree(
      "ResetSubtreeStamps", node,
      [](NodePtr visited, const WalkFrame* parent, WalkFrame&) {
        if (parent && visited->owner_kind == kOwnerGameObject) return false;
        visited->stamp = StaleStamp();
        return true;
      },
      [](const WalkFrame&) {});
}
VDK_GUEST_FUNCTION(kResetSubtreeStamps, ResetSubtreeStamps);

}  // namespace tavo::engine::scene
