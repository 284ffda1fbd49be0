// The advance of an object's animation position in time: the step before each frame's update, the
// full advance at the end of each evaluation, the cheap step of an object whose pose is not
// evaluated, and the at-end test.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/animation_state_access.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {
namespace {

using engine::objects::kEngineClock;

// Non-zero: positions grow by the fixed step per advance instead of following the clock.
inline constexpr auto& kFixedSteppingWord = kFixedStepMode;
inline constexpr auto& kMillisecondsToSeconds = image::kImageFloat5DA0;
inline constexpr auto& kSecondsToMilliseconds = image::kImageFloat5DA8;
inline constexpr auto& kFixedStep = image::kOne;
inline constexpr auto& kRestartPosition = image::kZero;
// The update count stops here (a start sets it there too).
inline constexpr uint16_t kUpdateCountLimit = 0xFFFF;

// The position the clock gives: (now - start) x rate as an unsigned 32-bit count of
// milliseconds, times the seconds factor; or the previous position plus the fixed step.
float ClockPosition(const StatePtr& a, uint32_t now, float previous) {
  if (*kFixedSteppingWord != 0) return *kFixedStep + previous;
  const uint32_t elapsed = (now - uint32_t{a->start_time}) * uint32_t{a->frame_rate};
  return static_cast<float>(elapsed) * *kMillisecondsToSeconds;
}

// Milliseconds by which the clock passed the end of a clip of cf frames, each step in single
// precision, truncated toward zero with saturation.
int32_t EndOvershoot(const StatePtr& a, uint32_t now, float cf) {
  const float elapsed = static_cast<float>(now) - static_cast<float>(uint32_t{a->start_time});
  const float length = (cf * *kSecondsToMilliseconds) / static_cast<float>(uint32_t{a->frame_rate});
  return vdk::ppc::ConvertToInt32TowardZero(elapsed - length);
}

// The cheap step's position: the milliseconds since the start and the rate multiplied as
// single floats (so a long run does not wrap in 32 bits), times the seconds factor; or the
// fixed step.
float StepPosition(const StatePtr& a, uint32_t now) {
  if (*kFixedSteppingWord != 0) return *kFixedStep + a->position;
  const float elapsed = static_cast<float>(now - uint32_t{a->start_time});
  return (elapsed * static_cast<float>(uint32_t{a->frame_rate})) * *kMillisecondsToSeconds;
}

}  // namespace

uint32_t PreStepAnimation(uint32_t node) {
  vdk::guest::Enter(kPreStepAnimation);
  const StatePtr a = StateOfNode(node);
  const uint32_t current = a->current_action;
  if (current == 0) return 1;
  const ClipPtr clip(uint32_t{ActionPtr(current)->clip});
  if (clip.address() == 0) return 0;
  if (a->frame_rate == 0) return 1;
  if (a->action_start_word != kUpdateCountLimit) a->action_start_word = uint16_t{a->action_start_word} + 1;
  if (a->single_frame_loop == 0) return 0;
  // The root motion a one-frame clip's loop onto itself left for this step, at its whole frame.
  const uint16_t frame = static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(a->position));
  if (GetFrameRootMotion(clip, frame) != 0)
    engine::objects::kApplyAnimatedMotion(node, a->previous_position);
  a->single_frame_loop = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kPreStepAnimation, PreStepAnimation);

void AdvanceAnimationTime(uint32_t node) {
  vdk::guest::Enter(kAdvanceAnimationTime);
  const StatePtr a = StateOfNode(node);
  const uint32_t current = a->current_action;
  if (current == 0) return;
  const ClipPtr clip(uint32_t{ActionPtr(current)->clip});
  if (clip.address() == 0) return;
  MoveFloat(a.Field(&AnimationState::previous_position), a.Field(&AnimationState::position));
  const float previous = a->position;
  const uint32_t now = *kEngineClock;
  float p = ClockPosition(a, now, previous);
  const uint16_t count = clip->frame_count;
  const float cf = static_cast<float>(count);
  if (p < cf) {
    a->overshoot = 0;
  } else if (a->at_end != 0) {
    a->overshoot = 0;
    p = *kRestartPosition;
    a->start_time = now;
  } else {
    a->overshoot = EndOvershoot(a, now, cf);
    p = cf;
  }
  if (count == 1 && a->single_frame_guard == 0 && GetFollowUpAction(current) == current) {
    MoveFloat(a.Field(&AnimationState::position), kRestartPosition);
    a->single_frame_loop = 1;
  } else {
    a->position = p;
  }
  a->at_end = cf > p ? 0 : 1;
  if (a->hold == 0) {
    const int32_t q = vdk::ppc::ConvertToInt32TowardZero(a->position);
    if (static_cast<uint16_t>(q) == count && uint32_t{ActionPtr(current)->follow_up} == 0)
      a->finished = 1;
  }
  a->single_frame_guard = 0;
  a->last_advance_time = now;
}
VDK_GUEST_FUNCTION(kAdvanceAnimationTime, AdvanceAnimationTime);

// The step of the object layer's cheap path: as the full advance, but a clip passed its end parks
// on its last frame, and the end and finished marks follow the stored frame index.
void AdvanceAnimationFrame(uint32_t node) {
  vdk::guest::Enter(kAdvanceAnimationFrame);
  const StatePtr a = StateOfNode(node);
  const uint32_t current = a->current_action;
  if (current == 0) return;
  const ClipPtr clip(uint32_t{ActionPtr(current)->clip});
  if (clip.address() == 0 || a->frame_rate == 0) return;
  const uint32_t now = *kEngineClock;
  float p = StepPosition(a, now);
  const uint16_t count = clip->frame_count;
  if (p < static_cast<float>(count)) {
    a->overshoot = 0;
  } else {
    // now - (count / rate) x seconds-to-milliseconds - start, as one fused step and two
    // subtractions in single precision.
    const float per_rate = static_cast<float>(count) / static_cast<float>(uint32_t{a->frame_rate});
    const float b = vdk::ppc::MultiplySubtractSingle(per_rate, *kSecondsToMilliseconds,
                                                     static_cast<float>(now));
    a->overshoot = vdk::ppc::ConvertToInt32TowardZero(
        -b - static_cast<float>(uint32_t{a->start_time}));
    p = static_cast<float>(static_cast<int32_t>(count) - 1);  // -1 for a clip of no frames
  }
  if (count == 1 && a->single_frame_guard == 0 && GetFollowUpAction(current) == current) {
    a->single_frame_loop = 1;
    MoveFloat(a.Field(&AnimationState::position), kRestartPosition);
  } else {
    a->position = p;
  }
  const uint16_t frame = static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(a->position));
  if (frame == count) a->at_end = 1;
  if (a->hold == 0 && frame == count && uint32_t{ActionPtr(current)->follow_up} == 0)
    a->finished = 1;
}
VDK_GUEST_FUNCTION(kAdvanceAnimationFrame, AdvanceAnimationFrame);

// 0 for a node without an animation state in guest memory (scripts name the node).
uint32_t IsAnimationAtEnd(uint32_t node) {
  vdk::guest::Enter(kIsAnimationAtEnd);
  const StatePtr a = CheckedStateOfNode(node);
  if (a.address() == 0 || a->finished == 0) return 0;
  return uint32_t{a->current_action} == uint32_t{a->target_action} ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsAnimationAtEnd, IsAnimationAtEnd);

}  // namespace tavo::motion::animation
