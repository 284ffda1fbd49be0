// The one-line accessors of an animation state, of a scene node and of a four-float vector,
// which the image's tables and indirect calls reach by address.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "motion/animation/state/animation_state_api.h"
#include "motion/animation/field_accessors.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {
namespace {

using engine::scene::SceneNode;

// A four-float vector's fourth element.
struct VectorW {
  // Three 4-byte floats precede the element, 3 x 4 = 12, so the padding puts w at +12 and the
  // first three are left unnamed.
  vdk::Pad<12> unused_00;
  vdk::be_f32 w;
};
VDK_RECORD_OFFSET(VectorW, w, 12);

}  // namespace

uint8_t GetAnimationStateByte95(uint32_t state) {
  return GetField(kGetAnimationStateByte95, &AnimationState::byte_95, state);
}
VDK_GUEST_FUNCTION(kGetAnimationStateByte95, GetAnimationStateByte95);

void SetAnimationStateByte95(uint32_t state, uint8_t value) {
  SetField(kSetAnimationStateByte95, &AnimationState::byte_95, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationStateByte95, SetAnimationStateByte95);

uint32_t GetRequestedAction(uint32_t state) {
  return GetField(kGetRequestedAction, &AnimationState::requested_action, state);
}
VDK_GUEST_FUNCTION(kGetRequestedAction, GetRequestedAction);

// The position counts frames and may equal the clip's frame count: past the end of a 30-frame clip
// the full advance first clamps to 30, while the cheap step parks on 29. Code that uses it as a
// frame index has to allow for both.
float GetAnimationPosition(uint32_t state) {
  return GetField(kGetAnimationPosition, &AnimationState::position, state);
}
VDK_GUEST_FUNCTION(kGetAnimationPosition, GetAnimationPosition);

uint32_t GetParentPairTable(uint32_t state) {
  return GetField(kGetParentPairTable, &AnimationState::parent_pairs, state);
}
VDK_GUEST_FUNCTION(kGetParentPairTable, GetParentPairTable);

// Stores the table's address only. The count is a separate field with its own setter, so a caller
// that changes the table's length must set both.
void SetParentPairTable(uint32_t state, uint32_t value) {
  SetField(kSetParentPairTable, &AnimationState::parent_pairs, state, value);
}
VDK_GUEST_FUNCTION(kSetParentPairTable, SetParentPairTable);

uint16_t GetParentPairCount(uint32_t state) {
  return GetField(kGetParentPairCount, &AnimationState::parent_pair_count, state);
}
VDK_GUEST_FUNCTION(kGetParentPairCount, GetParentPairCount);

void SetParentPairCount(uint32_t state, uint16_t value) {
  SetField(kSetParentPairCount, &AnimationState::parent_pair_count, state, value);
}
VDK_GUEST_FUNCTION(kSetParentPairCount, SetParentPairCount);

uint8_t GetAnimationHold(uint32_t state) {
  return GetField(kGetAnimationHold, &AnimationState::hold, state);
}
VDK_GUEST_FUNCTION(kGetAnimationHold, GetAnimationHold);

// A non-zero hold does not stop the position. It makes both advances skip the test that sets the
// finished mark, so a held clip reaches its end without being marked finished by them.
void SetAnimationHold(uint32_t state, uint8_t value) {
  SetField(kSetAnimationHold, &AnimationState::hold, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationHold, SetAnimationHold);

void SetPreviousAction(uint32_t state, uint32_t value) {
  SetField(kSetPreviousAction, &AnimationState::previous_action, state, value);
}
VDK_GUEST_FUNCTION(kSetPreviousAction, SetPreviousAction);

uint8_t GetRestartMark(uint32_t state) {
  return GetField(kGetRestartMark, &AnimationState::restart_mark, state);
}
VDK_GUEST_FUNCTION(kGetRestartMark, GetRestartMark);

void SetRestartMark(uint32_t state, uint8_t value) {
  SetField(kSetRestartMark, &AnimationState::restart_mark, state, value);
}
VDK_GUEST_FUNCTION(kSetRestartMark, SetRestartMark);

// This mark decides what the full advance does with a position past the end: when 0 it clamps to
// the frame count and records the overshoot, when non-zero it restarts the clip at the current
// time. Clearing it there therefore gains one more clamped step before the restart.
void SetAnimationEndFlag(uint32_t state, uint8_t value) {
  SetField(kSetAnimationEndFlag, &AnimationState::at_end, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationEndFlag, SetAnimationEndFlag);

float GetAnimationStartFrame(uint32_t state) {
  return GetField(kGetAnimationStartFrame, &AnimationState::start_frame, state);
}
VDK_GUEST_FUNCTION(kGetAnimationStartFrame, GetAnimationStartFrame);

// Both advances only ever set this mark to 1, so they never take back a value stored here. The
// at-end test also needs the current action to be the target action, so setting the mark alone may
// still answer 0.
void SetAnimationFinished(uint32_t state, uint8_t value) {
  SetField(kSetAnimationFinished, &AnimationState::finished, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationFinished, SetAnimationFinished);

uint32_t GetChannelNodeCount(uint32_t state) {
  return GetField(kGetChannelNodeCount, &AnimationState::channel_node_count, state);
}
VDK_GUEST_FUNCTION(kGetChannelNodeCount, GetChannelNodeCount);

// Unless fixed stepping is on, the next position is derived from this time: start 1000, clock 1500
// and rate 30 give 500 x 30 = 15000, which the seconds factor then scales. The subtraction is
// unsigned, so a start even 1 ms ahead of the clock wraps to a huge elapsed time and lands past
// the end.
void SetAnimationStartTime(uint32_t state, uint32_t value) {
  SetField(kSetAnimationStartTime, &AnimationState::start_time, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationStartTime, SetAnimationStartTime);

uint8_t GetSingleFrameLoopMark(uint32_t state) {
  return GetField(kGetSingleFrameLoopMark, &AnimationState::single_frame_loop, state);
}
VDK_GUEST_FUNCTION(kGetSingleFrameLoopMark, GetSingleFrameLoopMark);

// A non-zero mark makes the next pre-step that gets past its action, clip and rate checks take the
// frame's root motion, if it has some, and answer 1. That step clears the mark, so one store
// serves one step.
void SetSingleFrameLoopMark(uint32_t state, uint8_t value) {
  SetField(kSetSingleFrameLoopMark, &AnimationState::single_frame_loop, state, value);
}
VDK_GUEST_FUNCTION(kSetSingleFrameLoopMark, SetSingleFrameLoopMark);

// Milliseconds past the clip's end: a 1000 ms clip started at 2000 and clamped at 3050 gives 50.
// It is signed because under fixed stepping the position can reach the end before the clock does,
// which gives a negative value.
int32_t GetAnimationOvershoot(uint32_t state) {
  return GetField(kGetAnimationOvershoot, &AnimationState::overshoot, state);
}
VDK_GUEST_FUNCTION(kGetAnimationOvershoot, GetAnimationOvershoot);

void SetAnimationOvershoot(uint32_t state, int32_t value) {
  SetField(kSetAnimationOvershoot, &AnimationState::overshoot, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationOvershoot, SetAnimationOvershoot);

void SetLastAdvanceTime(uint32_t state, uint32_t value) {
  SetField(kSetLastAdvanceTime, &AnimationState::last_advance_time, state, value);
}
VDK_GUEST_FUNCTION(kSetLastAdvanceTime, SetLastAdvanceTime);

// The full advance overwrites this with the old position before moving on, so a value set here
// matters only to a pre-step that runs first and applies pending root motion from it.
void SetPreviousPosition(uint32_t state, float value) {
  SetField(kSetPreviousPosition, &AnimationState::previous_position, state, value);
}
VDK_GUEST_FUNCTION(kSetPreviousPosition, SetPreviousPosition);

// While non-zero, a one-frame clip that follows itself is not treated as looping. The full advance
// clears the guard on its way out, but the cheap step leaves it set.
uint8_t GetSingleFrameGuard(uint32_t state) {
  return GetField(kGetSingleFrameGuard, &AnimationState::single_frame_guard, state);
}
VDK_GUEST_FUNCTION(kGetSingleFrameGuard, GetSingleFrameGuard);

// The pre-step counts updates here and stops at 0xFFFF instead of wrapping to 0, so that value
// means "at least this many", or that it was stored directly.
uint16_t GetActionStartWord(uint32_t state) {
  return GetField(kGetActionStartWord, &AnimationState::action_start_word, state);
}
VDK_GUEST_FUNCTION(kGetActionStartWord, GetActionStartWord);

uint32_t GetAnimationStateWord252(uint32_t state) {
  return GetField(kGetAnimationStateWord252, &AnimationState::word_252, state);
}
VDK_GUEST_FUNCTION(kGetAnimationStateWord252, GetAnimationStateWord252);

void SetAnimationStateWord252(uint32_t state, uint32_t value) {
  SetField(kSetAnimationStateWord252, &AnimationState::word_252, state, value);
}
VDK_GUEST_FUNCTION(kSetAnimationStateWord252, SetAnimationStateWord252);

float GetDeformDistance(uint32_t state) {
  return GetField(kGetDeformDistance, &AnimationState::deform_distance, state);
}
VDK_GUEST_FUNCTION(kGetDeformDistance, GetDeformDistance);

// Element index of the clip event byte array the state's word +120 points to.
void SetClipEventByte(uint32_t state, uint32_t index, uint8_t value) {
  vdk::guest::Enter(kSetClipEventByte);
  // The state holds the array's guest address, not the bytes themselves, so the array must be
  // attached before this call and index must lie inside it.
  const uint32_t bytes = vdk::guest::At<AnimationState>(state).event_skips;
  vdk::guest::At<vdk::be_u8>(bytes + index) = value;
}
VDK_GUEST_FUNCTION(kSetClipEventByte, SetClipEventByte);

void ClearAnimationStateByte340(uint32_t state) {
  vdk::guest::Enter(kClearAnimationStateByte340);
  vdk::guest::At<AnimationState>(state).byte_340 = 0;
}
VDK_GUEST_FUNCTION(kClearAnimationStateByte340, ClearAnimationStateByte340);

uint32_t GetNodeGlobalTransform(uint32_t node) {
  return GetField(kGetNodeGlobalTransform, &SceneNode::global, node).address();
}
VDK_GUEST_FUNCTION(kGetNodeGlobalTransform, GetNodeGlobalTransform);

// Reads the same field as GetNodeGlobalTransform. The two stay separate because each answers for
// its own guest address.
uint32_t GetNodeGlobalTransformB(uint32_t node) {
  return GetField(kGetNodeGlobalTransformB, &SceneNode::global, node).address();
}
VDK_GUEST_FUNCTION(kGetNodeGlobalTransformB, GetNodeGlobalTransformB);

uint32_t GetNodeLocalTransform(uint32_t node) {
  return GetField(kGetNodeLocalTransform, &SceneNode::local, node).address();
}
VDK_GUEST_FUNCTION(kGetNodeLocalTransform, GetNodeLocalTransform);

void SetNodeWord44(uint32_t node, uint32_t value) {
  SetField(kSetNodeWord44, &SceneNode::category_mask, node, value);
}
VDK_GUEST_FUNCTION(kSetNodeWord44, SetNodeWord44);

// Replaces the whole word. To change one bit, read the flags first and combine: 0x5 with bit 0x2
// added must be stored as 0x7, since storing 0x2 would drop the others.
void SetNodeFlags(uint32_t node, uint32_t value) {
  SetField(kSetNodeFlags, &SceneNode::flags, node, value);
}
VDK_GUEST_FUNCTION(kSetNodeFlags, SetNodeFlags);

void SetNodeFlagsB(uint32_t node, uint32_t value) {
  SetField(kSetNodeFlagsB, &SceneNode::flags, node, value);
}
VDK_GUEST_FUNCTION(kSetNodeFlagsB, SetNodeFlagsB);

uint32_t GetNodeFlags(uint32_t node) {
  return GetField(kGetNodeFlags, &SceneNode::flags, node);
}
VDK_GUEST_FUNCTION(kGetNodeFlags, GetNodeFlags);

void StampNodeTransform(uint32_t node) {
  vdk::guest::Enter(kStampNodeTransform);
  // Copies the stamp's value, so the node does not follow later changes of the global stamp and
  // must be stamped again to match them.
  vdk::guest::At<SceneNode>(node).stamp = int32_t{*engine::scene::kGlobalUpdateStamp};
}
VDK_GUEST_FUNCTION(kStampNodeTransform, StampNodeTransform);

float GetVectorW(uint32_t vector) {
  return GetField(kGetVectorW, &VectorW::w, vector);
}
VDK_GUEST_FUNCTION(kGetVectorW, GetVectorW);

}  // namespace tavo::motion::animation
