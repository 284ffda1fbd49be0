// The walks over the scene trees that level start, restarts and the level end run: a reset of
// every game object with a mode, and the teardown that unlinks nodes and destroys the objects
// that do not outlive the level. The trees' links come from level data and scripts: the walks
// go through the scene's bounded walker (its path in host memory, cut short and logged past its
// depth and visit bounds), never the host stack, and each enters a node once, so that a looping
// link never resets or destroys an object twice.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_walks.h"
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

// The nodes one walk has entered. A node a looping link reaches again is left out with what
// lies below it; the walk says so once, at its end (unless the loop ran the walk to its visit
// bound, which the walk's own line reports).
class EnteredNodes {
 public:
  EnteredNodes(const char* walk, NodeRef start) : walk_(walk), start_(start.address()) {}
  bool First(NodeRef node) {
    if (entered_.insert(node.address()).second) return true;
    if (again_ == 0) again_ = node.address();
    ++refused_;
    return false;
  }
  void Report() const {
    if (again_ == 0 || entered_.size() + refused_ >= scene::kMaxWalkVisits) return;
    VDK_LOG_ERROR(ObjectServicesLog(),
                  "{} from node {:08X} cut short: a looping link reaches node {:08X} again", walk_,
                  start_, again_);
  }

 private:
  const char* walk_;
  uint32_t start_;
  uint32_t again_ = 0;
  size_t refused_ = 0;
  std::unordered_set<uint32_t> entered_;
};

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

// Before the node's children: its global brought up to date (and pushed). A refused push leaves
// the parent's transform on top: the node keeps the global the push computed instead of taking
// that one, and its children are computed from that global. A global word of the level data that
// names no whole transform in the game's memory (one the snapshot's replay cut to 0) takes
// nothing.
bool EnterResetNode(NodeRef node, TransformPtr unstacked_parent) {
  const bool pushed = EnterNode(node, unstacked_parent);
  if (pushed && vdk::guest::Holds<transform::Transform>(node->global.get().address())) {
    vdk::guest::At<transform::Transform>(node->global.get().address()) =
        vdk::guest::At<transform::Transform>(scene::kCurrentSceneTransform->get().address());
  }
  scene::kInvalidateNodeStamp(node);
  return pushed;
}

// After the node's children: the node's object reset.
void ResetNodeObject(uint32_t mode, NodeRef node, TransformPtr unstacked_parent) {
  const ObjectRef object(node->owner);
  const uint32_t kind = node->owner_kind;
  if (!object && (kind & kOwnerlessKinds) == 0) RaiseObjectError(kErrorNodeWithoutOwner);
  if (kind != scene::kOwnerGameObject || !object) return;
  ResetObject(node, object, mode);
  PopIfPushed(EnterNode(node, unstacked_parent));
  if (object->motion_link != 0) kResetMotionLink(object, mode);
}

}  // namespace

// The parent of a node whose push was refused is no level of the stack: its children are
// computed from its global (the unstacked parent of each node on the walk's path, none for the
// walk's root and below a pushed parent).
void ResetObjectsInTree(uint32_t mode, NodeRef node) {
  vdk::guest::Enter(kResetObjectsInTree);
  std::vector<TransformPtr> unstacked_parents;
  EnteredNodes entered("ResetObjectsInTree", node);
  scene::WalkSubtree(
      "ResetObjectsInTree", node,
      [&](NodeRef visited, const scene::WalkFrame* parent, scene::WalkFrame& frame) {
        if (!entered.First(visited)) return false;
        const TransformPtr unstacked =
            parent && !parent->pushed ? TransformPtr(parent->node->global) : TransformPtr{};
        unstacked_parents.push_back(unstacked);
        frame.pushed = EnterResetNode(visited, unstacked);
        return true;
      },
      [&](const scene::WalkFrame& frame) {
        const TransformPtr unstacked = unstacked_parents.back();
        unstacked_parents.pop_back();
        PopIfPushed(frame.pushed);
        ResetNodeObject(mode, frame.node, unstacked);
      });
  entered.Report();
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

namespace {

// Each next sibling is taken before its node is visited (the visit unlinks it); the walk's root
// has none to take.
void TakeSibling(NodeRef node, const scene::WalkFrame* parent, scene::WalkFrame& frame) {
  if (!parent) return;
  frame.sibling_taken = true;
  frame.sibling = scene::kGetNextSiblingNode(node);
}

void TearDownNode(NodeRef node) {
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

// A node the level teardown leaves linked with its whole subtree: a persistent object's, or one
// of an earlier memory phase that is no structural node.
bool OutlivesLevel(NodeRef node) {
  const ObjectRef object(node->owner);
  const bool carries_object = node->owner_kind == scene::kOwnerGameObject && object;
  if (carries_object && kIsPersistentObject(object) != 0) return true;
  return node->memory_phase != 0 && node->owner_kind != scene::kOwnerNone;
}

void TearDownLevelNode(NodeRef node) {
  if (node->owner_kind == scene::kOwnerNone) return;
  scene::kUnlinkNode(node);
  const ObjectRef object(node->owner);
  const bool carries_object = node->owner_kind == scene::kOwnerGameObject && object;
  if (carries_object && !KeptOnTeardown(object)) kRequireObjectHandle(node.address());
}

}  // namespace

// Children first.
void TearDownTree(NodeRef node) {
  vdk::guest::Enter(kTearDownTree);
  if (node.address() == 0) return;  // no tree (a level whose data named no object root)
  EnteredNodes entered("TearDownTree", node);
  scene::WalkSubtree(
      "TearDownTree", node,
      [&entered](NodeRef visited, const scene::WalkFrame* parent, scene::WalkFrame& frame) {
        if (!entered.First(visited)) return false;
        TakeSibling(visited, parent, frame);
        return true;
      },
      [](const scene::WalkFrame& frame) { TearDownNode(frame.node); });
  entered.Report();
}
VDK_GUEST_FUNCTION(kTearDownTree, TearDownTree);

void TearDownLevelTree(NodeRef node) {
  vdk::guest::Enter(kTearDownLevelTree);
  if (node.address() == 0) return;  // no tree
  EnteredNodes entered("TearDownLevelTree", node);
  scene::WalkSubtree(
      "TearDownLevelTree", node,
      [&entered](NodeRef visited, const scene::WalkFrame* parent, scene::WalkFrame& frame) {
        if (!entered.First(visited) || OutlivesLevel(visited)) return false;
        if (CarriesFixedModel(visited, FixedModelIndex())) kReleaseNodeLinks(visited.address());
        TakeSibling(visited, parent, frame);
        return true;
      },
      [](const scene::WalkFrame& frame) { TearDownLevelNode(frame.node); });
  entered.Report();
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
