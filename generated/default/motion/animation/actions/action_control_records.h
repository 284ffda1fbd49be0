// Records of the action control: pose buffers, the playable actions and their admit and refuse
// lists, and what only the action routines read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "motion/animation/node_pools/node_pools_records.h"

namespace tavo::motion::animation {

// A pose buffer: its current and rest elements (arrays of 20-byte channel elements) and their
// count. Only the fields read outside the animation code are named.
struct PoseBuffer {
  vdk::Pad<4> unused_0;
  vdk::be_u32 current_elements;
  vdk::be_u32 rest_elements;
  vdk::be_u16 channel_count;
  vdk::be_u16 flags;  // bit 1: the buffer's channel nodes carry collision zones
};
VDK_RECORD_OFFSET(PoseBuffer, current_elements, 4);
VDK_RECORD_OFFSET(PoseBuffer, flags, 14);
VDK_RECORD_OFFSET(PoseBuffer, rest_elements, 8);
VDK_RECORD_OFFSET(PoseBuffer, channel_count, 12);

// The size of one channel element.
inline constexpr uint32_t kPoseElementSize = 20;

// A node of an action's admit or refuse list (16 bytes); a node that points to itself ends it.
struct ActionListNode {
  vdk::be_u32 next;
  vdk::be_u32 value;  // the action
  vdk::Pad<8> unused_8;
};
VDK_RECORD_SIZE(ActionListNode, 16);
VDK_RECORD_OFFSET(ActionListNode, next, 0);
VDK_RECORD_OFFSET(ActionListNode, value, 4);

// A playable action (132 bytes, zero-filled at allocation).
struct AnimationAction {
  vdk::Pad<84> unused_0;
  vdk::be_u32 clip;  // AnimationClip, 0 = none
  vdk::be_u32 admit_list;  // first ActionListNode
  vdk::Pad<8> unused_92;
  vdk::be_u32 refuse_list;  // first ActionListNode
  vdk::Pad<4> unused_104;
  vdk::be_u32 refuse_count;
  vdk::be_u32 follow_up;  // 0 = none; the action itself: it repeats
  vdk::be_u32 motion_descriptor;  // its MotionDescriptor
  vdk::Pad<8> unused_120;
  vdk::be_u8 repeat_count;  // the hold count an object starts the action with
  vdk::be_s8 frame_rate;  // default frame rate; its sign gives the direction (above 0 forwards)
  vdk::be_u8 refuses_replace;  // 1 = refuses to be replaced
  vdk::Pad<1> unused_131;
};
VDK_RECORD_SIZE(AnimationAction, 132);
VDK_RECORD_OFFSET(AnimationAction, clip, 84);
VDK_RECORD_OFFSET(AnimationAction, admit_list, 88);
VDK_RECORD_OFFSET(AnimationAction, refuse_list, 100);
VDK_RECORD_OFFSET(AnimationAction, refuse_count, 108);
VDK_RECORD_OFFSET(AnimationAction, follow_up, 112);
VDK_RECORD_OFFSET(AnimationAction, motion_descriptor, 116);
VDK_RECORD_OFFSET(AnimationAction, repeat_count, 128);
VDK_RECORD_OFFSET(AnimationAction, frame_rate, 129);
VDK_RECORD_OFFSET(AnimationAction, refuses_replace, 130);

// An admit list entry of an action as the redirecting request reads it: the requested action,
// the action played instead, and 1 when the new action continues at the proportional position.
struct ActionRedirect {
  vdk::be_u32 next;
  vdk::be_u32 requested;
  vdk::be_u32 replacement;
  vdk::be_u8 keep_position;
  vdk::Pad<3> unused_13;
};
VDK_RECORD_SIZE(ActionRedirect, 16);
VDK_RECORD_OFFSET(ActionRedirect, requested, 4);
VDK_RECORD_OFFSET(ActionRedirect, replacement, 8);
VDK_RECORD_OFFSET(ActionRedirect, keep_position, 12);

// A pose buffer's channel element as its set-up marks it.
struct PoseElement {
  vdk::Pad<12> unused_00;
  vdk::be_u16 channel;  // 0xFFFF = unset
  vdk::Pad<6> unused_14;
};
VDK_RECORD_SIZE(PoseElement, kPoseElementSize);
VDK_RECORD_OFFSET(PoseElement, channel, 12);

// The random stream that picks an action's start frame (the pool bookkeeping word).
inline constexpr auto& kAnimationRandomStream = kAnimationNodePoolMark;

}  // namespace tavo::motion::animation
