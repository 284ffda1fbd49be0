// The animation component's reset by mode (the kind-0 reset function): the placement kept or
// restored, the animation state cleared for modes 1 to 4, the node re-bound and the event-bit
// list emptied, all in the object's memory phase.

#include "engine/game/game_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects {

using kinds::AnimationRef;
using kinds::ObjectRef;

namespace {

constexpr uint16_t kAllChannels = 0xFFFF;

// Modes 1 to 4: the animation state back to its idle values.
void ClearAnimationState(ObjectRef object, AnimationRef c, uint32_t node) {
  c->byte_154 = 1;
  kSetPartByteA(object, kAllChannels, 0);
  c->start_time = 0;
  c->word_cc = 0;
  c->time_d0 = 0;
  // The release is called while the object's state and buffer fields are still filled in. Clearing
  // them first would leave it nothing to find through the object.
  motion::animation::kReleaseAnimationChannels(node, object.address());
  motion::animation::kNotifyAnimationLayerObject(object.address());
  c->channel_buffer = 0;
  for (auto& word : c->words_a4)
    word = 0;
  c->word_bc = 0;
  c->word_c0 = 0;
  c->word_7c = 0;
  c->half_80 = 0;
  // Zeroed along with channel_buffer, so that the next ReserveAnimationChannels allocates instead
  // of trusting an old size.
  c->channel_capacity = 0;
  c->word_fc = 0;
  c->byte_d8 = 0;
  kSetAnimationRate(c, 0);
  c->state = 0;
  c->channel_buffer = 0;
  c->word_bc = 0;
  // Brings word_f8 back to the value kept in word_f4; the end of ResetAnimationComponent then
  // copies it into the node's category mask.
  c->word_f8 = c->word_f4;
  c->script_counter = 0xFF;
  c->byte_d9 = 0;
  c->walk_step_counter = 0xFF;
}

}  // namespace

void ResetAnimationComponent(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kResetAnimationComponent);
  // The phase is pushed before the arguments are checked, so each early return below has to pop it
  // as well.
  game::kPushPhaseForObject(object.address());
  if (object.address() == 0) {
    ClearAndRaiseObjectError(kErrorNullObject);
    game::kPopMemoryPhase();
    return;
  }
  if (object->animation == 0) {
    ClearAndRaiseObjectError(kErrorEmptySlot);
    game::kPopMemoryPhase();
    return;
  }
  const AnimationRef c(object->animation);
  // Is 0 for an object without a descriptor, which is why the node is tested before each access
  // further down.
  const vdk::GuestPtr<scene::SceneNode> node(DescriptorNode(object));
  const uint32_t placement = c.Field(&AnimationComponent::local).address();

  if (mode == kResetRestartSaved || mode == kResetObjectService) {
    // Looks for the copy under the address of local and the placement tag, the key that
    // DropSavedPlacement removes.
    const uint32_t saved = transform::kFindSavedValue(placement, kPlacementSaveTag);
    // A missing copy is the caller's error (the level start saves it first): nothing to restore.
    if (saved != 0) c->local = vdk::guest::At<transform::Transform>(saved);
    const vdk::GuestPtr<scene::SceneNode> parent =
        node.address() != 0 ? static_cast<vdk::GuestPtr<scene::SceneNode>>(node->parent)
                            : vdk::GuestPtr<scene::SceneNode>();
    // The global transform is recomputed from the parent's global and the restored local. Without
    // a parent it keeps its old value.
    if (parent.address() != 0) {
      transform::kMultiplyTransforms(kinds::TransformRef(c->global),
                                     static_cast<kinds::TransformRef>(parent->global),
                                     c.Field(&AnimationComponent::local));
    }
  }
  // The byte becomes a float without scaling, so the constructed value 0xFF gives an opacity of
  // 255.0.
  if (node.address() != 0) node->opacity = static_cast<float>(c->byte_15a);
  kCheckChannelLists(object);

  if (mode >= kResetLevelStart && mode <= kResetSpawn) {
    if (mode == kResetLevelStart) {
      // Saving here gives the two restoring modes above a copy to find on a later reset.
      kSaveAnimationPlacement(c);
      c->channels = 0;
      const uint32_t set = c->animation_set;
      c->channel_count =
          set == 0 ? 0u : static_cast<uint32_t>(vdk::GuestPtr<AnimationSet>(set)->word_48);
    }
    // A spawn keeps its current animation state, but still gets the list check, pose reset and
    // script restart below.
    if (mode != kResetSpawn) ClearAnimationState(object, c, node.address());
    kEnsureKeyValueList(c.Field(&AnimationComponent::link_list));
    const uint32_t pose = c->pose_buffer;
    if (pose != 0 && motion::animation::kGetPoseRestElements(pose) != 0) {
      motion::animation::kResetPoseToRest(pose);
    }
    c->script_runs = static_cast<uint16_t>(resource::shared::kRandomInt(0, 1, 17));
    // After ClearAnimationState the counter is 0xFF, read as -1, and stays so. On a spawn a
    // counter of 1 to 127 falls back to 0, which makes the script step due.
    SetScriptPeriod(c, 1);
  }
  if (node.address() != 0) {
    motion::animation::kApplyAnimationToNode(node.address(), c->word_00);
    // Has to follow ClearAnimationState, which may have just changed word_f8. A value of -1 sets
    // all 32 bits of the mask.
    node->category_mask = static_cast<uint32_t>(static_cast<int32_t>(c->word_f8));
  }
  FreeEventBitList(c, 0);
  game::kPopMemoryPhase();
  c->advance_held = 0;
}
VDK_GUEST_FUNCTION(kResetAnimationComponent, ResetAnimationComponent);

}  // namespace tavo::engine::objects
