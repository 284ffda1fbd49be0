// Entries of other topics of the animation layer that the action control calls, declared here
// until their own topic headers declare them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// Evaluates the object's animation for the current time (follow-up switches, frame decode,
// channel nodes, pose, root motion, time advance); result 1.
inline constexpr vdk::guest::Entry<0x8211C1A0, uint32_t(uint32_t node, uint32_t forced,
                                                        uint32_t r5)>
    kEvaluateObjectAnimation;
// Creates the object's per-event counters for the current clip and places the event cursor for
// the start frame.
inline constexpr vdk::guest::Entry<0x8213E8F0, void(uint32_t node, uint32_t start_frame)>
    kStartClipEvents;

// 1 when the object is nearer to an active view slot's object than its animation distance.
inline constexpr vdk::guest::Entry<0x82118BB0, uint32_t(uint32_t node)> kIsObjectAnimationNear;
// A transition action from the clip at the frame into the target action's clip at its frame
// (length in frames, easing coefficient), or 0 when none is made.
inline constexpr vdk::guest::Entry<0x8211B368,
                                   uint32_t(uint32_t from_clip, uint32_t from_frame,
                                            uint32_t target, uint32_t target_frame, uint32_t node,
                                            uint32_t length, float ease)>
    kCreateTransitionAction;

}  // namespace tavo::motion::animation
