// Transition actions: a generated clip blending from a frame of the clip being left to a frame of
// the target action's clip, wrapped in a new action whose follow-up is the target.
#include <vdkruntime/crt/memory_string.h>
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

using namespace channels;
using ClipPtr = vdk::GuestPtr<AnimationClip>;


// True when the target clip's first frame has the hierarchy in force on the object.
bool HierarchiesMatch(StatePtr state, uint32_t to) {
  vdk::guest::StackLocal<vdk::be_u32> count;
  const uint32_t current = state->parent_pairs;
  const uint32_t pairs = kGetFrameParentPairs(ClipPtr{to}, 0, count.ptr());
  if ((current == 0) != (pairs == 0)) return false;
  if (*count != uint32_t{state->parent_pair_count}) return false;
  if (current == 0) return true;
  return vdk::crt::Memcmp(current, pairs, 4 * uint32_t{*count}) == 0;
}

// Memory phase 0 for an allocation of a persistent object's, unless it is current already.
bool EnterPersistentPhase(uint32_t node) {
  const uint32_t object = GameObjectOrZero(node);
  if (engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(object)) == 0) return false;
  if (engine::game::kIsMemoryPhase0() != 0) return false;
  engine::game::kEnterMemoryPhase0();
  return true;
}

void LeavePersistentPhase(bool entered) {
  if (entered) engine::game::kEnterMemoryPhase1();
}

}  // namespace

uint32_t CreateTransitionAction(uint32_t from_clip, uint32_t from_frame, uint32_t target,
                                uint32_t target_frame, uint32_t node, uint32_t length, float ease) {
  vdk::guest::Enter(kCreateTransitionAction);
  const StatePtr state = StateOf(node);
  const ClipPtr from(from_clip);
  const vdk::GuestPtr<AnimationAction> target_action(target);
  // A target that is no action, or an action without a clip, has nothing to blend to.
  if (from_clip == 0 || target == 0 || target_action->clip == 0u) return 0;
  const ClipPtr to(uint32_t{target_action->clip});
  if (from->channel_count != to->channel_count || to->channel_count < 2u) return 0;
  if (!HierarchiesMatch(state, to.address())) return 0;

  uint32_t frame = from_frame;
  if (frame >= from->frame_count) frame = static_cast<uint16_t>(uint32_t{from->frame_count} - 1);
  if (kArePosesEqual(ClipPtr{from_clip}, to, frame, target_frame) != 0) return 0;

  bool phase0 = EnterPersistentPhase(node);
  const uint32_t clip =
      kCreateTransitionClip(ClipPtr{from_clip}, to, frame, target_frame, length, ease);
  LeavePersistentPhase(phase0);
  if (clip == 0) return 0;

  phase0 = EnterPersistentPhase(node);
  const uint32_t action_address = kAllocAnimationAction();
  if (action_address == 0) {
    kFreeTransitionClip(ClipPtr{clip});
    LeavePersistentPhase(phase0);
    return 0;
  }
  LeavePersistentPhase(phase0);

  const vdk::GuestPtr<AnimationAction> action(action_address);
  const vdk::GuestPtr<AnimationAction> current(uint32_t{state->current_action});
  vdk::crt::Memcpy(action_address, kDefaultActionHeader, kDefaultActionHeaderSize);
  action->clip = clip;
  action->follow_up = target;
  action->frame_rate = ClipPtr(clip)->frame_rate;
  action->motion_descriptor = current.address() == 0 ? 0u : uint32_t{current->motion_descriptor};
  ClipPtr(clip)->kind = kClipTransition;
  return action_address;
}
VDK_GUEST_FUNCTION(kCreateTransitionAction, CreateTransitionAction);

}  // namespace tavo::motion::animation
