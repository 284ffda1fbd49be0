// Action control: an object's first action, the request of another (subject to the target
// action's admit and refuse lists), the tests of the request and of the current clip, and the
// jump to a frame.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/integer.h>

#include "engine/game/game_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_zones_api.h"
#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/animation_state_access.h"
#include "motion/animation/state/state_records.h"
#include "resource/shared/shared_api.h"

namespace tavo::motion::animation {
namespace {

using engine::objects::kEngineClock;
using engine::objects::kinds::AnimationRef;

inline constexpr auto& kRestartPosition = image::kZero;
// The previous position a newly set object starts from.
inline constexpr auto& kInitialPreviousPosition = image::kMinusOne;
inline constexpr uint16_t kActionStarted = 0xFFFF;
inline constexpr int16_t kRandomFrame = -32768;
inline constexpr int32_t kMillisecondsPerSecond = 1000;

AnimationRef ComponentOf(const StatePtr& a) { return AnimationRef(a.address()); }

// A frame of the clip drawn from the animation random stream, 0 .. count - 1.
int32_t RandomFrame(const ClipPtr& clip) {
  return resource::shared::kRandomIntB(*kAnimationRandomStream, 0,
                                       static_cast<int32_t>(uint32_t{clip->frame_count}) - 1);
}

// The target action refuses the action when it is in its refuse list or refuses every
// replacement. An object without a target action refuses nothing.
bool TargetRefuses(uint32_t target, uint32_t action) {
  if (target == 0) return false;
  return IsInActionRefuseList(target, action) != 0 || ActionPtr(target)->refuses_replace == 1;
}

}  // namespace

// An action of 0 leaves the object without one: its entry array released, its rate as it was.
uint32_t SetInitialAnimationAction(uint32_t node, uint32_t action) {
  vdk::guest::Enter(kSetInitialAnimationAction);
  const StatePtr a = StateOfNode(node);
  // An object with no animation set (one the level data places without animation), or one whose
  // set does not lie in committed guest memory, has no action to take: refused as a set without
  // actions is.
  const uint32_t set = a->description;
  if (set == 0 || !vdk::guest::Holds<engine::objects::AnimationSet>(set) ||
      uint32_t{vdk::guest::At<engine::objects::AnimationSet>(set).word_10} == 0)
    return 0;
  // The action is the level data's word (the reset hands over the component's first word): one
  // that does not lie whole in committed guest memory with its clip is refused the same way.
  if (action != 0 && HeldActionOrNone(action) == 0) return 0;
  const ActionPtr n(action);
  a->target_action = action;
  a->finished = 0;
  a->restart_mark = 1;
  MoveFloat(a.Field(&AnimationState::position), kRestartPosition);
  MoveFloat(a.Field(&AnimationState::previous_position), kInitialPreviousPosition);
  // No action at all (an object whose reset hands over an empty word): no clip and no rate.
  const ClipPtr clip(action == 0 ? 0u : uint32_t{n->clip});
  if (clip.address() != 0) {
    const uint32_t object = ObjectOfNode(node);
    const bool phase0 = vdk::guest::At<engine::scene::SceneNode>(node).owner_kind == 2 &&
                        engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(object)) != 0 &&
                        engine::game::kIsMemoryPhase0() == 0;
    if (phase0) engine::game::kEnterMemoryPhase0();
    engine::objects::kReserveAnimationChannels(ComponentOf(a), clip->channel_count);
    if (phase0) engine::game::kEnterMemoryPhase1();
  } else {
    engine::objects::kReleaseAnimationChannelBuffer(ComponentOf(a));
  }
  a->current_action = action;
  engine::objects::kSyncChannelsToAnimation(node);
  a->requested_action = action;
  if (action != 0)
    engine::objects::kSetAnimationRate(ComponentOf(a),
                                       static_cast<uint8_t>(static_cast<int8_t>(n->frame_rate)));
  if (clip.address() != 0) kStartClipEvents(node, 0);
  return 1;
}
VDK_GUEST_FUNCTION(kSetInitialAnimationAction, SetInitialAnimationAction);

// Starts the action at a random frame below 256 (the low byte of a frame of its clip) and
// evaluates the object at once. An action without a clip starts at frame 0.
uint32_t PlayAnimationAction(uint32_t node, uint32_t action) {
  vdk::guest::Enter(kPlayAnimationAction);
  const StatePtr a = StateOfNode(node);
  if (uint32_t{a->requested_action} == action) return 1;
  if (TargetRefuses(a->target_action, action)) return 0;
  const ClipPtr clip(action == 0 ? 0u : uint32_t{ActionPtr(action)->clip});
  a->start_time = 0;
  a->action_start_word = kActionStarted;
  a->previous_action = uint32_t{a->current_action};
  if (clip.address() != 0) clip->kind = 0;
  a->target_action = action;
  a->requested_action = action;
  a->restart_mark = 1;
  const int32_t f = clip.address() != 0 ? (RandomFrame(clip) & 0xFF) : 0;
  a->overshoot = 0;
  a->start_frame = static_cast<float>(f);
  a->previous_position = static_cast<float>(f - 1);
  a->last_advance_time = uint32_t{*kEngineClock};
  kEvaluateObjectAnimation(node, 0, 0);
  return 1;
}
VDK_GUEST_FUNCTION(kPlayAnimationAction, PlayAnimationAction);

uint32_t CanPlayAnimationAction(uint32_t node, uint32_t action) {
  vdk::guest::Enter(kCanPlayAnimationAction);
  const StatePtr a = StateOfNode(node);
  if (uint32_t{a->requested_action} == action) return 1;
  const uint32_t target = a->target_action;
  if (FindClipTransition(target, action) != 0) return 1;
  return TargetRefuses(target, action) ? 0 : 1;
}
VDK_GUEST_FUNCTION(kCanPlayAnimationAction, CanPlayAnimationAction);

uint32_t IsAnimationActionRequested(uint32_t node, uint32_t action) {
  vdk::guest::Enter(kIsAnimationActionRequested);
  return uint32_t{StateOfNode(node)->requested_action} == action ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsAnimationActionRequested, IsAnimationActionRequested);

// The start time puts the frame at the clock: now - frame x 1000 / rate, at least 0. With no
// rate at all the division traps, as the console's does, and divides as the processor does
// (a quotient of 0). An object without a current action or without its clip is left alone.
void SetAnimationFrame(uint32_t node, int16_t frame) {
  vdk::guest::Enter(kSetAnimationFrame);
  const StatePtr a = StateOfNode(node);
  const uint32_t current = a->current_action;
  if (current == 0) return;
  const ActionPtr c(current);
  const ClipPtr clip(uint32_t{c->clip});
  if (clip.address() == 0) return;
  const uint16_t count = clip->frame_count;
  const uint8_t rate0 = a->frame_rate;
  int16_t f = frame;
  if (f == kRandomFrame) {
    f = static_cast<int16_t>(RandomFrame(clip));
  } else if (f < 0) {
    f = 0;
  } else if (static_cast<uint16_t>(f) >= count) {
    f = static_cast<int16_t>(count - 1);
  }
  a->at_end = 0;
  a->finished = 0;
  a->restart_mark = 1;
  a->target_action = current;
  a->start_frame = static_cast<float>(f);
  a->previous_position = static_cast<float>(f - 1);
  uint8_t rate = rate0;
  if (rate0 == 0) {
    rate = c->frame_rate;
    engine::objects::kSetAnimationRate(ComponentOf(a), rate);
  }
  const int32_t now = static_cast<int32_t>(uint32_t{*kEngineClock});
  if (rate == 0) vdk::guest::Trap(vdk::trap::kRegisterForm);
  const int32_t start = now - vdk::ppc::DivideWord(f * kMillisecondsPerSecond, rate);
  a->start_time = static_cast<uint32_t>(start >= 0 ? start : 0);
  a->last_advance_time = static_cast<uint32_t>(now - vdk::ppc::DivideWord(kMillisecondsPerSecond, rate));
  kEvaluateObjectAnimation(node, 0, 0);
  engine::objects::kSetAnimationRate(ComponentOf(a), rate0);
}
VDK_GUEST_FUNCTION(kSetAnimationFrame, SetAnimationFrame);

uint32_t IsCurrentClipTransition(uint32_t node) {
  vdk::guest::Enter(kIsCurrentClipTransition);
  const uint32_t current = StateOfNode(node)->current_action;
  if (current == 0) return 0;
  const ClipPtr clip(uint32_t{ActionPtr(current)->clip});
  return clip.address() == 0 ? 0 : uint32_t{clip->kind};
}
VDK_GUEST_FUNCTION(kIsCurrentClipTransition, IsCurrentClipTransition);

uint32_t FrameHasExtraEntries(uint32_t node) {
  vdk::guest::Enter(kFrameHasExtraEntries);
  if (vdk::guest::At<engine::scene::SceneNode>(node).owner_kind != 2) return 0;
  return StateOfNode(node)->frame.frame_extra_count != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kFrameHasExtraEntries, FrameHasExtraEntries);

}  // namespace tavo::motion::animation
