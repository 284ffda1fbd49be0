// The one-line accessors of an action, of an action list node and of a pose buffer, which the
// object layer, the script built-ins and the image's tables reach by address.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/field_accessors.h"

namespace tavo::motion::animation {
namespace {

// The pose buffer's flags half, beside the fields the buffer record names.
struct PoseFlagsField {
  // 14 bytes cover what PoseBuffer keeps before its flags: 4 unused, two 4-byte addresses and the
  // 2-byte count.
  vdk::Pad<14> unused_00;
  vdk::be_u16 flags;
};
VDK_RECORD_OFFSET(PoseFlagsField, flags, 14);

// The three words a record clear sets to 0.
struct Words44To52 {
  // Three 4-byte words from 44 on cover bytes 44 to 55, giving the offsets 44, 48 and 52.
  vdk::Pad<44> unused_00;
  vdk::be_u32 words[3];
};
VDK_RECORD_OFFSET(Words44To52, words, 44);

// Counted from the least significant bit, so the mask is 0x0002: flags of 0x0003 have it set,
// 0x0001 does not.
inline constexpr vdk::Lsb0Bit<uint16_t, 1> kPoseFlag1;

}  // namespace

uint32_t GetAnimationActionSize() {
  vdk::guest::Enter(kGetAnimationActionSize);
  return sizeof(AnimationAction);
}
VDK_GUEST_FUNCTION(kGetAnimationActionSize, GetAnimationActionSize);

uint32_t GetActionListNodeSize() {
  vdk::guest::Enter(kGetActionListNodeSize);
  // A literal that has to stay equal to the size of ActionListNode, and of ActionRedirect, which
  // reads the same list entries.
  return 16;
}
VDK_GUEST_FUNCTION(kGetActionListNodeSize, GetActionListNodeSize);

uint32_t GetActionClip(uint32_t action) {
  // The body has no Enter call of its own; the entry constant goes to GetField along with the
  // member and the guest address.
  return GetField(kGetActionClip, &AnimationAction::clip, action);
}
VDK_GUEST_FUNCTION(kGetActionClip, GetActionClip);

void SetActionClip(uint32_t action, uint32_t clip) {
  SetField(kSetActionClip, &AnimationAction::clip, action, clip);
}
VDK_GUEST_FUNCTION(kSetActionClip, SetActionClip);

uint32_t GetFollowUpAction(uint32_t action) {
  return GetField(kGetFollowUpAction, &AnimationAction::follow_up, action);
}
VDK_GUEST_FUNCTION(kGetFollowUpAction, GetFollowUpAction);

void SetFollowUpAction(uint32_t action, uint32_t follow_up) {
  SetField(kSetFollowUpAction, &AnimationAction::follow_up, action, follow_up);
}
VDK_GUEST_FUNCTION(kSetFollowUpAction, SetFollowUpAction);

void SetActionRepeatCount(uint32_t action, uint8_t count) {
  SetField(kSetActionRepeatCount, &AnimationAction::repeat_count, action, count);
}
VDK_GUEST_FUNCTION(kSetActionRepeatCount, SetActionRepeatCount);

uint8_t GetActionFrameRate(uint32_t action) {
  // The field is signed but the result is not: a rate of -1 comes back as 255. A caller that needs
  // the direction must cast to int8_t first, as SetInitialAnimationAction does.
  return GetField(kGetActionFrameRate, &AnimationAction::frame_rate, action);
}
VDK_GUEST_FUNCTION(kGetActionFrameRate, GetActionFrameRate);

void SetActionFrameRate(uint32_t action, uint8_t rate) {
  SetField(kSetActionFrameRate, &AnimationAction::frame_rate, action, rate);
}
VDK_GUEST_FUNCTION(kSetActionFrameRate, SetActionFrameRate);

uint32_t GetActionMotionDescriptor(uint32_t action) {
  return GetField(kGetActionMotionDescriptor, &AnimationAction::motion_descriptor, action);
}
VDK_GUEST_FUNCTION(kGetActionMotionDescriptor, GetActionMotionDescriptor);

uint32_t GetListNodeValue(uint32_t node) {
  // On an admit list entry, this word at +4 is the requested action; the action played instead is
  // at +8.
  return GetField(kGetListNodeValue, &ActionListNode::value, node);
}
VDK_GUEST_FUNCTION(kGetListNodeValue, GetListNodeValue);

uint8_t GetRecordByte12(uint32_t record) {
  // ActionRedirect serves here for its offset of 12; nothing checks that the record really is an
  // admit list entry.
  return GetField(kGetRecordByte12, &ActionRedirect::keep_position, record);
}
VDK_GUEST_FUNCTION(kGetRecordByte12, GetRecordByte12);

uint32_t GetPoseElements(uint32_t pose) {
  // Yields the guest address of the element array, not an element. With 20-byte elements, element
  // 3 starts 60 bytes after it.
  return GetField(kGetPoseElements, &PoseBuffer::current_elements, pose);
}
VDK_GUEST_FUNCTION(kGetPoseElements, GetPoseElements);

uint32_t GetPoseBufferFlag1(uint32_t pose) {
  vdk::guest::Enter(kGetPoseBufferFlag1);
  return kPoseFlag1.Get(vdk::guest::At<PoseFlagsField>(pose).flags) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kGetPoseBufferFlag1, GetPoseBufferFlag1);

void ClearRecordWords44To52(uint32_t record) {
  vdk::guest::Enter(kClearRecordWords44To52);
  // The loop variable must be a reference: a copy would be zeroed and the guest record left as it
  // was.
  for (auto& word : vdk::guest::At<Words44To52>(record).words) word = 0;
}
VDK_GUEST_FUNCTION(kClearRecordWords44To52, ClearRecordWords44To52);

}  // namespace tavo::motion::animation
