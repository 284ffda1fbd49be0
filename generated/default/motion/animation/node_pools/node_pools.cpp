// The animation node pool: made once at start-up, reset at every level load, nodes handed out and
// taken back in constant time. An exhausted pool hands its spare node to every requester.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/node_pools/node_pools_api.h"
#include "motion/animation/node_pools/node_pools_records.h"

namespace tavo::motion::animation {

namespace {

using engine::scene::NodePtr;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::TransformPtr;

inline constexpr uint32_t kFirstChannel = 0;
inline constexpr uint32_t kInUse = 1;
inline constexpr uint32_t kNodeSize = sizeof(SceneNode);
inline constexpr uint32_t kTransformSize = sizeof(Transform);

uint32_t SpareNode() {
  return *kAnimationNodePool + kSpareNodeOffset;
}

// The routine of a hook whose done flag is 0 (none for a routine of 0 or this module's hook
// runner itself, which would call itself without end).
void RunHookIfPending(const AnimationHook& hook) {
  if (hook.done != 0) return;
  const uint32_t routine = hook.routine;
  if (routine == 0 || routine == kRunAnimationHooks.kAddress) return;
  vdk::guest::Call<void()>(routine);
}

// Parent chains are this deep at most; a longer one is taken for a loop.
inline constexpr uint32_t kMaxNodeDepth = 4096;

// True when the child is the node or one of its ancestors (or the node's parent chain loops):
// hanging the child under the node would then close a loop. A channel's parent comes from bank
// data, which may name the channel itself or one of its descendants.
bool WouldCloseLoop(uint32_t node, uint32_t child) {
  uint32_t n = node;
  for (uint32_t depth = 0; depth < kMaxNodeDepth; ++depth) {
    if (n == 0) return false;
    if (n == child) return true;
    n = vdk::guest::At<SceneNode>(n).parent.get().address();
  }
  return true;
}

}  // namespace

void AllocAnimationTransformPool() {
  vdk::guest::Enter(kAllocAnimationTransformPool);
  *kAnimationTransformPool = engine::memory::kEngineAlloc(kPoolTransformBytes, kFirstChannel);
}
VDK_GUEST_FUNCTION(kAllocAnimationTransformPool, AllocAnimationTransformPool);

void AllocAnimationNodePool() {
  vdk::guest::Enter(kAllocAnimationNodePool);
  *kAnimationNodePool = engine::scene::kCreateSceneNodes(kAnimationPoolSize).address();
  *kAnimationNodePoolMark = 0;
}
VDK_GUEST_FUNCTION(kAllocAnimationNodePool, AllocAnimationNodePool);

void ResetAnimationTransformPool() {
  vdk::guest::Enter(kResetAnimationTransformPool);
  const uint32_t pool = *kAnimationTransformPool;
  if (pool == 0) return;
  for (uint32_t offset = 0; offset < kPoolTransformBytes; offset += kTransformSize) {
    engine::transform::kSetTransformIdentity(TransformPtr(pool + offset));
  }
}
VDK_GUEST_FUNCTION(kResetAnimationTransformPool, ResetAnimationTransformPool);

void LinkAnimationNodePool() {
  vdk::guest::Enter(kLinkAnimationNodePool);
  const uint32_t nodes = *kAnimationNodePool;
  const uint32_t transforms = *kAnimationTransformPool;
  if (nodes != 0) {
    for (uint32_t i = 0; i < kAnimationPoolSize; ++i) {
      SceneNode& node = vdk::guest::At<SceneNode>(nodes + kNodeSize * i);
      node.local = TransformPtr(transforms + kTransformSize * i);
      node.parent = NodePtr(0);
    }
  }
  *kAnimationNodeUseCount = 0;
  *kAnimationNodeSearchStart = 0;
}
VDK_GUEST_FUNCTION(kLinkAnimationNodePool, LinkAnimationNodePool);

void ResetAnimationPools() {
  vdk::guest::Enter(kResetAnimationPools);
  ResetAnimationTransformPool();
  LinkAnimationNodePool();
}
VDK_GUEST_FUNCTION(kResetAnimationPools, ResetAnimationPools);

void StartAnimationModule() {
  vdk::guest::Enter(kStartAnimationModule);
  AllocAnimationTransformPool();
  AllocAnimationNodePool();
  ResetAnimationTransformPool();
  LinkAnimationNodePool();
  *kAnimationNodePeakCount = 0;
  *kAnimationNodePoolMark = 0;
  RunHookIfPending(*kAnimationHookA);
}
VDK_GUEST_FUNCTION(kStartAnimationModule, StartAnimationModule);

void ClearNodeInUseTable() {
  vdk::guest::Enter(kClearNodeInUseTable);
  vdk::crt::Memset(kAnimationNodeInUse.address(), 0, kPoolNodes * sizeof(vdk::be_u16));
}
VDK_GUEST_FUNCTION(kClearNodeInUseTable, ClearNodeInUseTable);

// The search for a free mark goes forward from the search start and wraps after the last node.
// It looks at each mark at most once: a level reset clears the use count but not the marks, so
// every mark may be set with the count low, and then the spare node is handed out.
uint32_t AllocAnimationSceneNode() {
  vdk::guest::Enter(kAllocAnimationSceneNode);
  const uint32_t count = *kAnimationNodeUseCount + 1;
  *kAnimationNodeUseCount = count;
  uint32_t result = SpareNode();
  if (count < kPoolNodes) {
    uint32_t cursor = *kAnimationNodeSearchStart;
    if (cursor >= kPoolNodes) cursor = 0;
    for (uint32_t looked = 0; looked < kPoolNodes; ++looked) {
      if (kAnimationNodeInUse[cursor] == 0) {
        kAnimationNodeInUse[cursor] = kInUse;
        result = *kAnimationNodePool + kNodeSize * cursor;
        break;
      }
      cursor = cursor + 1 == kPoolNodes ? 0 : cursor + 1;
    }
    *kAnimationNodeSearchStart = cursor;
  }
  SceneNode& node = vdk::guest::At<SceneNode>(result);
  node.category_mask = 0xFFFFFFFFu;
  node.flags = 0;
  if (*kAnimationNodePeakCount < count) *kAnimationNodePeakCount = *kAnimationNodePeakCount + 1;
  engine::scene::kUnlinkNode(NodePtr(result));
  node.next_sibling = NodePtr(0);
  node.prev_sibling = NodePtr(0);
  node.parent = NodePtr(0);
  node.owner_kind = engine::scene::kOwnerNone;
  node.owner = 0;
  return result;
}
VDK_GUEST_FUNCTION(kAllocAnimationSceneNode, AllocAnimationSceneNode);

// A node outside the ordinary nodes (the spare one included) changes no mark.
void FreeAnimationSceneNode(uint32_t node) {
  vdk::guest::Enter(kFreeAnimationSceneNode);
  const uint32_t offset = node - *kAnimationNodePool;
  if (offset < kSpareNodeOffset && offset % kNodeSize == 0) {
    kAnimationNodeInUse[offset / kNodeSize] = 0;
  }
  *kAnimationNodeUseCount = *kAnimationNodeUseCount - 1;
}
VDK_GUEST_FUNCTION(kFreeAnimationSceneNode, FreeAnimationSceneNode);

// A child that is the parent or one of its ancestors stays where it is (the count is returned
// unchanged).
int32_t AppendChildSceneNode(uint32_t parent, uint32_t child) {
  vdk::guest::Enter(kAppendChildSceneNode);
  SceneNode& p = vdk::guest::At<SceneNode>(parent);
  if (WouldCloseLoop(parent, child)) return p.child_count;
  engine::scene::kUnlinkNode(NodePtr(child));
  SceneNode& c = vdk::guest::At<SceneNode>(child);
  c.next_sibling = NodePtr(0);
  const NodePtr last = p.last_child.get();
  c.prev_sibling = last;
  c.parent = NodePtr(parent);
  if (p.first_child.get().address() != 0) {
    last->next_sibling = NodePtr(child);
  } else {
    p.first_child = NodePtr(child);
  }
  p.last_child = NodePtr(child);
  p.child_count = p.child_count + 1;
  return p.child_count;
}
VDK_GUEST_FUNCTION(kAppendChildSceneNode, AppendChildSceneNode);

void RunAnimationHooks() {
  vdk::guest::Enter(kRunAnimationHooks);
  RunHookIfPending(*kAnimationHookA);
  RunHookIfPending(*kAnimationHookB);
}
VDK_GUEST_FUNCTION(kRunAnimationHooks, RunAnimationHooks);

inline constexpr vdk::guest::EntrySet<kAnimationHookNoOpA, kAnimationHookNoOpB> kAnimationHookNoOps;
void AnimationHookNoOp(uint32_t /*object*/) {
  vdk::guest::Enter(kAnimationHookNoOps);
}
VDK_GUEST_FUNCTION(kAnimationHookNoOps, AnimationHookNoOp);

}  // namespace tavo::motion::animation
