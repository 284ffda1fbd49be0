// The walks over the scene trees that level start, restarts and the level end run: a reset of
// every game object with a mode, and the teardown that unlinks nodes and destroys the objects
// that do not outlive the level.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::objects {

namespace {

using pool::NodeRef;
using pool::ObjectRef;
using vdk::guest::At;

// Owner kinds that may have no owner: plain grouping nodes and the 0x100 kinds.
constexpr uint32_t kOwnerlessKinds = 0x101;
constexpr uint8_t kFlagPerModePass = 0x01;

// Pushes the node's global transform; a refused push (a full stack) is not popped, so that the
// walk never pops a level its parent pushed.
bool PushNode(NodeRef node) {
  return scene::kPushNodeTransform(node) != 0;
}
void PopIfPushed(bool pushed) {
  if (pushed) scene::kPopTransformStack();
}

enum class Pass { kReset, kPerMode };
struct Choice {
  Pass pass;
  uint32_t mode;
};

// The pass of a mode (1 to 5) for an object of kind c whose descriptor has the per-mode flag f.
Choice ChoosePass(uint32_t mode, uint8_t c, bool f) {
  const Choice reset{Pass::kReset, mode};
  const Choice per_mode{Pass::kPerMode, mode};
  const Choice by_flag = f ? per_mode : reset;
  switch (mode) {
    case 1:
      return c <= 4 ? reset : c == 5 ? by_flag : per_mode;
    case 2:
      return reset;
    case 3:
      if (c <= 3) return reset;
      if (c == 4) return {Pass::kReset, 2};
      return c == 5 ? by_flag : per_mode;
    default:  // 4 and 5
      if (c <= 2) return reset;
      if (c == 3 || c == 5) return by_flag;
      return per_mode;
  }
}

void ResetObject(NodeRef node, ObjectRef object, uint32_t mode) {
  if (mode < 1 || mode > 5) {
    RaiseObjectError(kErrorBadResetMode);
    return;
  }
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  const uint8_t c = descriptor ? static_cast<uint8_t>(descriptor->object_kind) : 0;
  const bool f = descriptor && (descriptor->flags & kFlagPerModePass) != 0;
  const Choice choice = ChoosePass(mode, c, f);
  if (choice.pass == Pass::kReset) {
    kResetObjectComponents(object, choice.mode);
  } else {
    kDispatchComponentEventB(object, choice.mode);
  }
  if (mode == 1 || mode == 3) {
    const uint32_t set = object->animation == 0 ? 0 : At<vdk::be_u32>(object->animation + 0x14);
    const uint32_t word = set == 0 ? 0 : kGetRecordWord38(set);
    node->visual_volume = word;
    node->collision_volume = word;
  }
}

void ResetRoot(uint32_t mode, uint32_t root) {
  if (root != 0) kResetObjectsInTree(mode, NodeRef(root));
}

// The index of the fixed named model in the level's model list (-1: none), looked up by its name
// written to the stack as the guest's text.
int32_t FixedModelIndex() {
  vdk::guest::StackLocal<char[sizeof(kFixedModelName)]> name;
  vdk::guest::WriteString(name.address(), kFixedModelName, sizeof(kFixedModelName));
  return kFindLevelListAIndex(name.address());
}

bool CarriesFixedModel(NodeRef node, int32_t model) {
  if (node->owner_kind != scene::kOwnerGameObject) return false;
  const ObjectRef object(node->owner);
  if (!object || object->descriptor == 0) return false;
  return static_cast<int32_t>(vdk::GuestPtr<DescriptorComponent>(object->descriptor)->setup) ==
         model;
}

bool KeptOnTeardown(ObjectRef object) {
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  return descriptor && (descriptor->flags & kStateKeptOnTeardown.kMask) != 0;
}

}  // namespace

namespace {

using scene::TransformPtr;

// A node's global brought up to date and pushed; past the stack's depth (a parent whose push was
// refused: unstacked_parent is its global) the node is computed from that global, as the scene
// layer's own walks do there, and nothing is pushed. True when something was pushed.
bool EnterNode(NodeRef node, TransformPtr unstacked_parent) {
  if (!unstacked_parent) return PushNode(node);
  scene::UpdateNodeGlobalWithoutStack(node, unstacked_parent);
  return false;
}

void ResetSubtree(uint32_t mode, NodeRef node, TransformPtr unstacked_parent) {
  // A refused push leaves the parent's transform on top: the node keeps the global the push
  // computed instead of taking that one, and its children are computed from that global.
  const bool pushed = EnterNode(node, unstacked_parent);
  if (pushed) {
    vdk::guest::At<transform::Transform>(node->global.get().address()) =
        vdk::guest::At<transform::Transform>(scene::kCurrentSceneTransform->get().address());
  }
  scene::kInvalidateNodeStamp(node);
  const TransformPtr children_frame = pushed ? TransformPtr{} : TransformPtr(node->global);
  for (NodeRef child = node->first_child; child; child = child->next_sibling)
    ResetSubtree(mode, child, children_frame);
  PopIfPushed(pushed);

  const ObjectRef object(node->owner);
  const uint32_t kind = node->owner_kind;
  if (!object && (kind & kOwnerlessKinds) == 0) RaiseObjectError(kErrorNodeWithoutOwner);
  if (kind != scene::kOwnerGameObject || !object) return;
  ResetObject(node, object, mode);
  PopIfPushed(EnterNode(node, unstacked_parent));
  if (object->motion_link != 0) kResetMotionLink(object, mode);
}

}  // namespace

void ResetObjectsInTree(uint32_t mode, NodeRef node) {
  vdk::guest::Enter(kResetObjectsInTree);
  ResetSubtree(mode, node, TransformPtr{});
}
VDK_GUEST_FUNCTION(kResetObjectsInTree, ResetObjectsInTree);

void BroadcastToRootTrees(uint32_t code) {
  vdk::guest::Enter(kBroadcastToRootTrees);
  ResetRoot(code, *kWorldRootNode);
  ResetRoot(code, *kInactiveRootNode);
}
VDK_GUEST_FUNCTION(kBroadcastToRootTrees, BroadcastToRootTrees);

void ResetWorldTreesMode1() {
  vdk::guest::Enter(kResetWorldTreesMode1);
  scene::kResetTransformStack();
  ResetRoot(1, game::kGetLoadingFrameByte() != 0 ? *kLoadingTreeRoot : *kWorldRootNode);
  kBroadcastToListed(1);
}
VDK_GUEST_FUNCTION(kResetWorldTreesMode1, ResetWorldTreesMode1);

void ResetWorldTreesMode2() {
  vdk::guest::Enter(kResetWorldTreesMode2);
  scene::kResetTransformStack();
  kBroadcastToRootTrees(2);
  kBroadcastToListed(2);
  motion::animation::kResetAnimationLayer();
}
VDK_GUEST_FUNCTION(kResetWorldTreesMode2, ResetWorldTreesMode2);

void ResetWorldTreesMode3() {
  vdk::guest::Enter(kResetWorldTreesMode3);
  scene::kResetTransformStack();
  kBroadcastToRootTrees(3);
  kBroadcastToListed(3);
}
VDK_GUEST_FUNCTION(kResetWorldTreesMode3, ResetWorldTreesMode3);

void SendLevelLoadedEvent() {
  vdk::guest::Enter(kSendLevelLoadedEvent);
  scene::kResetTransformStack();
  kBroadcastToRootTrees(4);
  kBroadcastToListed(4);
}
VDK_GUEST_FUNCTION(kSendLevelLoadedEvent, SendLevelLoadedEvent);

// Children first; each next sibling is taken before its child is visited (the visit unlinks it).
void TearDownTree(NodeRef node) {
  vdk::guest::Enter(kTearDownTree);
  NodeRef child = node->first_child;
  while (child) {
    const NodeRef next = scene::kGetNextSiblingNode(child);
    TearDownTree(child);
    child = next;
  }
  scene::kUnlinkNode(node);
  const ObjectRef object(node->owner);
  if (node->owner_kind != scene::kOwnerGameObject || !object) return;
  if (KeptOnTeardown(object)) return;
  if (kIsPersistentObject(object) != 0) {
    kDispatchComponentEventB(object, 1);
  } else {
    kRequireObjectHandle(node.address());
  }
}
VDK_GUEST_FUNCTION(kTearDownTree, TearDownTree);

void TearDownLevelTree(NodeRef node) {
  vdk::guest::Enter(kTearDownLevelTree);
  const ObjectRef object(node->owner);
  const bool carries_object = node->owner_kind == scene::kOwnerGameObject && object;
  if (carries_object && kIsPersistentObject(object) != 0) return;
  if (node->memory_phase != 0 && node->owner_kind != scene::kOwnerNone) return;
  if (CarriesFixedModel(node, FixedModelIndex())) kReleaseNodeLinks(node.address());
  NodeRef child = node->first_child;
  while (child) {
    const NodeRef next = scene::kGetNextSiblingNode(child);
    TearDownLevelTree(child);
    child = next;
  }
  if (node->owner_kind == scene::kOwnerNone) return;
  scene::kUnlinkNode(node);
  if (carries_object && !KeptOnTeardown(object)) kRequireObjectHandle(node.address());
}
VDK_GUEST_FUNCTION(kTearDownLevelTree, TearDownLevelTree);

void ReleaseNamedModelLinks() {
  vdk::guest::Enter(kReleaseNamedModelLinks);
  const NodeRef root(*kWorldRootNode);
  if (!root) return;
  // No more children than a list can hold: sibling links that run in a circle end the walk.
  NodeRef child = root->first_child;
  for (uint32_t i = 0; child && i < kMaxListWalk; ++i, child = scene::kGetNextSiblingNode(child))
    if (CarriesFixedModel(child, FixedModelIndex())) kReleaseNodeLinks(child.address());
}
VDK_GUEST_FUNCTION(kReleaseNamedModelLinks, ReleaseNamedModelLinks);

namespace {

// An object's link list: its descriptor's first entry (+0x3C) and entry count (+0x44); an entry
// is {object, next}.
constexpr uint32_t kLinkListFirst = 0x3C;
constexpr uint32_t kLinkListCount = 0x44;

// Calls visit(object) for the entries of the list, at most its count and never past a 0 link.
template <typename Visit>
void ForEachLinked(ObjectRef object, Visit visit) {
  if (!object || object->descriptor == 0) return;
  const uint32_t descriptor = object->descriptor;
  uint32_t entry = At<vdk::be_u32>(descriptor + kLinkListFirst);
  const uint32_t count = At<vdk::be_u32>(descriptor + kLinkListCount);
  for (uint32_t i = 0; i < count && entry != 0; ++i) {
    if (visit(static_cast<uint32_t>(At<vdk::be_u32>(entry)))) return;
    entry = At<vdk::be_u32>(entry + 4);
  }
}

bool Links(ObjectRef list_owner, uint32_t object) {
  bool found = false;
  ForEachLinked(list_owner, [&](uint32_t linked) { return found = linked == object; });
  return found;
}

}  // namespace

// The records A and B are read as game objects (the link list of their descriptors) whatever
// the caller names them.
void ResetUnsharedLinkedObjects(uint32_t, uint32_t a_address, uint32_t b_address) {
  vdk::guest::Enter(kResetUnsharedLinkedObjects);
  const ObjectRef a(a_address), b(b_address);
  if (!a) return;
  ForEachLinked(a, [&](uint32_t linked) {
    if (linked != b.address() && !Links(b, linked)) kNotifyListedObjects(linked);
    return false;
  });
  if (!Links(b, a.address())) kNotifyListedObjects(a.address());
}
VDK_GUEST_FUNCTION(kResetUnsharedLinkedObjects, ResetUnsharedLinkedObjects);

}  // namespace tavo::engine::objects
