// Records of the action control that only its routines read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "motion/animation/animation_records.h"

namespace tavo::motion::animation {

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
