// The object walks of a frame: which objects under a node update, each with its node's transform
// pushed on the scene transform stack while it updates.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/world_update/object_nodes_internal.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_walks.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::game {
namespace {

using namespace object_nodes;
using scene::RecursiveWalkStep;

bool IsPermanentObject(NodePtr node) {
  return motion::animation::kRefTargetFlagSet(node.address()) != 0;
}

bool TimeStopped() { return *kTimeStopFlag != 0; }

bool UpdatedThisFrame(DescriptorPtr desc) { return desc->frame_word == *kFrameCounter; }

// One object's update in a walk: the anchor's out-of-range bit is cleared, another object's is
// recomputed when its flags ask for it; then the object's frame step.
void UpdateWalkedObject(NodePtr node, DescriptorPtr desc, uint32_t anchor) {
  if (node.address() == anchor) {
    desc->flags = desc->flags & ~kOutOfRange;
  } else if ((desc->behaviour_flags & kRangeMaintained) != 0) {
    UpdatePlayerRangeFlag(node.address());
  }
  UpdateObject(node.address());
}

void WalkObjectTree(NodePtr node, uint32_t anchor, uint32_t position);

// The object children of the chain that are not permanent objects.
template <NodePtr (*kNext)(NodePtr)>
void WalkObjectChildren(NodePtr first, uint32_t anchor, uint32_t position) {
  ChainWalk<kNext> children(first);
  while (const NodePtr child = children.Next()) {
    if (IsObjectNode(child) && !IsPermanentObject(child)) WalkObjectTree(child, anchor, position);
  }
}

void WalkObjectTree(NodePtr node, uint32_t anchor, uint32_t position) {
  const RecursiveWalkStep step("UpdateObjectTree", node.address());
  if (!step.entered() || !node) return;
  if (!IsObjectNode(node)) {
    const PushedTransform pushed(node);
    WalkObjectChildren<NextSibling>(node->first_child, anchor, position);
    return;
  }
  const DescriptorPtr desc = DescriptorOf(node);
  if (!desc) return;
  const bool group = desc->first_child != 0;
  if (!group && (!kAwake.Get(desc->flags) || UpdatedThisFrame(desc))) return;

  PushedTransform pushed(node);
  if (group) {
    // A group object is not updated itself; its children go from the last to the first.
    WalkObjectChildren<PreviousSibling>(node->last_child, anchor, position);
    return;
  }
  if (!TimeStopped() || (desc->behaviour_flags & kUpdatesDuringTimeStop) != 0)
    UpdateWalkedObject(node, desc, anchor);
  pushed.Repush(node);  // the update may have moved the node
  if (node == FirstPlayerObject())
    WalkObjectChildren<NextSibling>(node->first_child, anchor, position);
}

// The object view slot 0 designates (its body record's current block names it), 0 without one.
uint32_t RangeAnchor() {
  const ObjectPtr object = ObjectOf(NodePtr(motion::animation::kGetViewSlotObject(0)));
  if (!object) return 0;
  const vdk::GuestPtr<objects::ObjectStateRecord> body(object->object_state);
  if (!body || body->current_block == 0) return 0;
  return objects::kGetStateBlockNode(objects::component::BlockRef(body->current_block));
}

void WalkObjectSubtree(NodePtr node, bool parent_updated) {
  const RecursiveWalkStep step("UpdateObjectSubtree", node.address());
  if (!step.entered() || !node) return;
  PushedTransform pushed(node);
  bool updated = false;
  if (IsObjectNode(node)) {
    const DescriptorPtr desc = DescriptorOf(node);
    const bool takes_part =
        !TimeStopped() || (desc && (desc->behaviour_flags & kUpdatesDuringTimeStop) != 0);
    if (takes_part) {
      if (parent_updated) updated = true;
      if (desc && kParkable.Get(desc->flags) && !UpdatedThisFrame(desc)) {
        if ((desc->behaviour_flags & kRangeMaintained) != 0) UpdatePlayerRangeFlag(node.address());
        UpdateObject(node.address());
        updated = true;
      }
      pushed.Repush(node);
    }
  }
  ChainWalk<NextSibling> children(node->first_child);
  while (const NodePtr child = children.Next()) WalkObjectSubtree(child, updated);
}

}  // namespace

void UpdateObjectTree(uint32_t node, uint32_t anchor, uint32_t position) {
  vdk::guest::Enter(kUpdateObjectTree);
  WalkObjectTree(NodePtr(node), anchor, position);
}
VDK_GUEST_FUNCTION(kUpdateObjectTree, UpdateObjectTree);

void PrepareObjectTree(uint32_t root_address) {
  vdk::guest::Enter(kPrepareObjectTree);
  const uint32_t anchor = RangeAnchor();
  const NodePtr root(root_address);
  const RecursiveWalkStep step("PrepareObjectTree", root_address);
  if (!step.entered() || !root) return;
  const PushedTransform pushed(root);
  ChainWalk<NextSibling> children(root->first_child);
  while (const NodePtr child = children.Next()) {
    if (!IsObjectNode(child)) continue;
    const DescriptorPtr desc = DescriptorOf(child);
    if (!desc || !kAwake.Get(desc->flags)) continue;
    if (TimeStopped() && desc->behaviour_flags != kUpdatesDuringTimeStop) continue;
    // Group objects stand at the front: the first awake object of another kind ends the walk.
    if (desc->first_child == 0) break;
    if (UpdatedThisFrame(desc)) continue;
    const PushedTransform child_pushed(child);
    UpdateWalkedObject(child, desc, anchor);
  }
}
VDK_GUEST_FUNCTION(kPrepareObjectTree, PrepareObjectTree);

void UpdateObjectSubtree(uint32_t node, uint8_t flag) {
  vdk::guest::Enter(kUpdateObjectSubtree);
  WalkObjectSubtree(NodePtr(node), flag != 0);
}
VDK_GUEST_FUNCTION(kUpdateObjectSubtree, UpdateObjectSubtree);

}  // namespace tavo::engine::game
