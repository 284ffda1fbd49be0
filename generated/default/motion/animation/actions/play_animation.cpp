// The request through which script built-ins and the object layer make an object play an
// action: redirection through the target's admit list, refusal, the blended interruption of a
// near object's clip, the position the new action starts from, and the evaluation at once.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/animation_state_access.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {
namespace {

using engine::objects::kEngineClock;

inline constexpr auto& kSecondsToMilliseconds = image::kImageFloat5DA8;
inline constexpr uint16_t kActionStarted = 0xFFFF;
inline constexpr uint8_t kKeepPosition = 1;

uint16_t FrameCountOf(uint32_t action) {
  const ClipPtr clip(action == 0 ? 0u : uint32_t{ActionPtr(action)->clip});
  return clip.address() == 0 ? 0 : uint16_t{clip->frame_count};
}

// The position scaled from the current action's clip into the new one's, clamped to its last
// frame; the current position when either count is 0.
float ProportionalPosition(const StatePtr& a, uint32_t to) {
  const float position = a->position;
  const uint16_t from_count = FrameCountOf(a->current_action);
  const uint16_t to_count = FrameCountOf(to);
  if (from_count == 0 || to_count == 0) return position;
  const float p = position * static_cast<float>(to_count) / static_cast<float>(from_count);
  const float last = static_cast<float>(to_count - 1);
  return p > last ? last : p;
}

// The new action continues at p: its start frame and previous position, and a start time p
// frames' worth of milliseconds before now at its rate.
void ContinueAt(const StatePtr& a, uint32_t action, float p) {
  const uint32_t now = *kEngineClock;
  a->start_frame = p;
  a->previous_position = p;
  const int8_t rate = action == 0 ? 0 : static_cast<int8_t>(ActionPtr(action)->frame_rate);
  const int32_t back =
      rate == 0 ? 0
                : vdk::ppc::ConvertToInt32TowardZero(p * *kSecondsToMilliseconds /
                                                     static_cast<float>(rate));
  a->start_time = now - static_cast<uint32_t>(back);
  a->last_advance_time = now;
}

// The frame of the requested clip a blended interruption lands on: the integer position (or the
// proportional one for remap 1 and 2) plus the offset, wrapped into the clip.
uint32_t LandingFrame(const StatePtr& a, uint32_t action, int32_t offset, uint8_t remap) {
  const float from = (remap == 1 || remap == 2) ? ProportionalPosition(a, action) : a->position;
  const int32_t count = FrameCountOf(action);
  if (count == 0) return 0;
  int32_t f = vdk::ppc::ConvertToInt32TowardZero(from) % count + offset % count;
  f %= count;
  return static_cast<uint32_t>(f < 0 ? f + count : f);
}

// True for no action (0, which is never read through) or an action that lies whole in committed
// guest memory with its clip (or without one): the request and the state's actions are read
// down to their clips.
bool IsNoActionOrHeld(uint32_t action) {
  if (action == 0) return true;
  if (!vdk::guest::Holds<AnimationAction>(action)) return false;
  const uint32_t clip = ActionPtr(action)->clip;
  return clip == 0 || vdk::guest::Holds<AnimationClip>(clip);
}

}  // namespace

uint32_t StartAnimation(uint32_t node, uint32_t action, uint8_t force, uint32_t skip,
                        uint8_t direct, int32_t frame_offset, uint32_t length, uint8_t remap,
                        float blend) {
  vdk::guest::Enter(kStartAnimation);
  // A node, object or animation state that does not lie in guest memory (an object without a
  // state included), or a request for an action (or a state holding one) that does not lie
  // there with its clip, plays nothing (script data names the node and the action).
  const StatePtr a = CheckedStateOfNode(node);
  if (a.address() == 0 || !IsNoActionOrHeld(action)) return 0;
  if (!IsNoActionOrHeld(a->target_action) || !IsNoActionOrHeld(a->current_action)) return 0;
  if (uint32_t{a->requested_action} == action && force == 0) return 1;
  uint32_t play = action;
  uint32_t redirect = 0;
  bool continue_proportionally = false;
  if (direct == 0) {
    const uint32_t target = a->target_action;
    redirect = FindClipTransition(target, action);
    if (redirect != 0) {
      const auto& entry = vdk::guest::At<ActionRedirect>(redirect);
      play = entry.replacement;
      continue_proportionally = entry.keep_position == kKeepPosition;
    } else {
      if (target != 0 && (IsInActionRefuseList(target, action) != 0 ||
                          ActionPtr(target)->refuses_replace == 1))
        return 0;
      const uint32_t current = a->current_action;
      const ClipPtr current_clip(current == 0 ? 0u : uint32_t{ActionPtr(current)->clip});
      const bool interrupts = frame_offset != 0 && current != action &&
                              current_clip.address() != 0 && current_clip->kind == 0 &&
                              kIsObjectAnimationNear(node) != 0;
      if (interrupts) {
        const uint32_t from_frame =
            static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(a->position));
        const uint32_t transition = kCreateTransitionAction(
            current_clip.address(), from_frame, action,
            LandingFrame(a, action, frame_offset, remap), node, length, blend);
        if (transition != 0) play = transition;
        else if (remap != 0) continue_proportionally = true;
      }
    }
  }
  if (!IsNoActionOrHeld(play)) return 0;
  ReleaseClipNodeAttachments(node);
  if (continue_proportionally) {
    ContinueAt(a, play, ProportionalPosition(a, play));
  } else {
    MoveFloat(a.Field(&AnimationState::position), image::kZero);
    a->overshoot = 0;
    a->last_advance_time = uint32_t{*kEngineClock};
  }
  a->target_action = play;
  a->action_start_word = kActionStarted;
  a->single_frame_loop = 0;
  a->requested_action = action;
  a->previous_action = uint32_t{a->current_action};
  a->restart_mark = 1;
  if (play != 0 && uint32_t{ActionPtr(play)->clip} != 0) {
    const int32_t start = vdk::ppc::ConvertToInt32TowardZero(a->start_frame);
    a->at_end = FrameCountOf(play) == static_cast<uint16_t>(start) ? 1 : 0;
  }
  kEvaluateObjectAnimation(node, 0, skip);
  return 1;
}
VDK_GUEST_FUNCTION(kStartAnimation, StartAnimation);

}  // namespace tavo::motion::animation
