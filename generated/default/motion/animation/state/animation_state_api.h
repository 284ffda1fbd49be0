// Animation: an object's animation state (its action, position and time), its one-line field
// accessors and the advance of its position in time.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// ---- Accessors of an animation state (r3 = the state) -----------------------------------------
// Getters return the field (bytes and halves zero-extended); setters store the low bits of the
// value. Most are reached only through the image's tables.
inline constexpr vdk::guest::Entry<0x82117F80, uint8_t(uint32_t state)> kGetAnimationStateByte95;
inline constexpr vdk::guest::Entry<0x82117F88, void(uint32_t state, uint8_t value)>
    kSetAnimationStateByte95;
inline constexpr vdk::guest::Entry<0x82117F98, uint32_t(uint32_t state)> kGetRequestedAction;
inline constexpr vdk::guest::Entry<0x82117FC8, float(uint32_t state)> kGetAnimationPosition;
inline constexpr vdk::guest::Entry<0x82117FD0, uint32_t(uint32_t state)> kGetParentPairTable;
inline constexpr vdk::guest::Entry<0x82117FD8, void(uint32_t state, uint32_t table)>
    kSetParentPairTable;
inline constexpr vdk::guest::Entry<0x82117FE0, uint16_t(uint32_t state)> kGetParentPairCount;
inline constexpr vdk::guest::Entry<0x82117FE8, void(uint32_t state, uint16_t count)>
    kSetParentPairCount;
inline constexpr vdk::guest::Entry<0x82117FF8, uint8_t(uint32_t state)> kGetAnimationHold;
inline constexpr vdk::guest::Entry<0x82118000, void(uint32_t state, uint8_t hold)>
    kSetAnimationHold;
// Byte index of the clip event byte array (the state's word +120) = the low byte of value.
inline constexpr vdk::guest::Entry<0x82118018, void(uint32_t state, uint32_t index, uint8_t value)>
    kSetClipEventByte;
inline constexpr vdk::guest::Entry<0x82118040, void(uint32_t state, uint32_t action)>
    kSetPreviousAction;
inline constexpr vdk::guest::Entry<0x82118048, uint8_t(uint32_t state)> kGetRestartMark;
inline constexpr vdk::guest::Entry<0x82118050, void(uint32_t state, uint8_t mark)>
    kSetRestartMark;
inline constexpr vdk::guest::Entry<0x82118058, void(uint32_t state)> kClearAnimationStateByte340;
inline constexpr vdk::guest::Entry<0x82118070, void(uint32_t state, uint8_t flag)>
    kSetAnimationEndFlag;
inline constexpr vdk::guest::Entry<0x82118078, float(uint32_t state)> kGetAnimationStartFrame;
inline constexpr vdk::guest::Entry<0x82118088, void(uint32_t state, uint8_t flag)>
    kSetAnimationFinished;
inline constexpr vdk::guest::Entry<0x82118098, uint32_t(uint32_t state)> kGetChannelNodeCount;
inline constexpr vdk::guest::Entry<0x821180C0, void(uint32_t state, uint32_t time)>
    kSetAnimationStartTime;
inline constexpr vdk::guest::Entry<0x821180C8, uint8_t(uint32_t state)> kGetSingleFrameLoopMark;
inline constexpr vdk::guest::Entry<0x821180D0, void(uint32_t state, uint8_t mark)>
    kSetSingleFrameLoopMark;
inline constexpr vdk::guest::Entry<0x821180D8, int32_t(uint32_t state)> kGetAnimationOvershoot;
inline constexpr vdk::guest::Entry<0x821180E0, void(uint32_t state, int32_t overshoot)>
    kSetAnimationOvershoot;
inline constexpr vdk::guest::Entry<0x821180F0, void(uint32_t state, uint32_t time)>
    kSetLastAdvanceTime;
inline constexpr vdk::guest::Entry<0x82118100, void(uint32_t state, float position)>
    kSetPreviousPosition;
inline constexpr vdk::guest::Entry<0x82118108, uint8_t(uint32_t state)> kGetSingleFrameGuard;
inline constexpr vdk::guest::Entry<0x82118118, uint16_t(uint32_t state)> kGetActionStartWord;
inline constexpr vdk::guest::Entry<0x82118130, uint32_t(uint32_t state)>
    kGetAnimationStateWord252;
inline constexpr vdk::guest::Entry<0x82118138, void(uint32_t state, uint32_t word)>
    kSetAnimationStateWord252;
inline constexpr vdk::guest::Entry<0x82118158, float(uint32_t state)> kGetDeformDistance;

// ---- Accessors of a scene node and of a four-float vector ------------------------------------
inline constexpr vdk::guest::Entry<0x82114FD0, uint32_t(uint32_t node)> kGetNodeGlobalTransform;
inline constexpr vdk::guest::Entry<0x821189B0, uint32_t(uint32_t node)> kGetNodeGlobalTransformB;
inline constexpr vdk::guest::Entry<0x821189B8, uint32_t(uint32_t node)> kGetNodeLocalTransform;
inline constexpr vdk::guest::Entry<0x82114FE8, void(uint32_t node, uint32_t word)> kSetNodeWord44;
inline constexpr vdk::guest::Entry<0x82114FF0, void(uint32_t node, uint32_t flags)> kSetNodeFlags;
inline constexpr vdk::guest::Entry<0x821189D0, void(uint32_t node, uint32_t flags)>
    kSetNodeFlagsB;
inline constexpr vdk::guest::Entry<0x82114FF8, uint32_t(uint32_t node)> kGetNodeFlags;
// The node's update stamp (+40) = the global transform stamp current at the call.
inline constexpr vdk::guest::Entry<0x82115000, void(uint32_t node)> kStampNodeTransform;
// The fourth float (+12) of a four-float vector.
inline constexpr vdk::guest::Entry<0x82114FB8, float(uint32_t vector)> kGetVectorW;

// ---- Time advance -----------------------------------------------------------------------------

// Moves the object's position on for the next evaluation: by the engine clock since the start
// time and the frame rate, or by the fixed step; clamps it at the clip's end once (recording the
// overshoot) and restarts the clip on the next advance past the end; keeps the end, finished and
// single-frame marks. Nothing happens without a current action or without its clip.
inline constexpr vdk::guest::Entry<0x82118FF8, void(uint32_t node)> kAdvanceAnimationTime;

// 1 when the object's finished flag is set and its current action is its target action.
inline constexpr vdk::guest::Entry<0x8211A3F0, uint32_t(uint32_t node)> kIsAnimationAtEnd;

// The cheap per-frame step of an object whose pose is not evaluated: the position follows the
// clock (or the fixed step) and parks on the last frame past the end, recording the overshoot;
// nothing without an action, a clip or a frame rate.
inline constexpr vdk::guest::Entry<0x82118DF0, void(uint32_t node)> kAdvanceAnimationFrame;
// The step before the frame's update of an animated object: 1 when it has no action or its rate
// is 0, 0 for an action without a clip; otherwise the update count (+238) counts the step (it
// stops at 0xFFFF) and, when a one-frame clip's loop onto itself left root motion pending (+217),
// the object takes the root motion of its whole frame and the answer is 1, else 0. Also
// AdvanceObjectAnimation.
inline constexpr vdk::guest::Entry<0x82118CD0, uint32_t(uint32_t node)> kPreStepAnimation;
uint32_t PreStepAnimation(uint32_t node);

// ---- The names other callers give these entries ----------------------------------------------
// The object layer's per-object update: its time step of the current animation.
inline constexpr auto& kAnimationTimeStep = kAdvanceAnimationFrame;
// The clip code's names of the record getters of words +32 and +36 (a node's local and global
// transforms; the latter has a second copy).
inline constexpr auto& kGetWord8 = kGetNodeLocalTransform;
inline constexpr auto& kGetWord9 = kGetNodeGlobalTransform;

// The player queries of the clip code's names over the state queries of animation_api.h.
uint32_t IsAnimationFlagSet(uint32_t owner);
uint16_t GetObjectAnimationWord(uint32_t object);
// 1 when the last advance reached or passed the clip's end (+145).
inline uint32_t HasAnimationPassedEnd(uint32_t node) { return IsAnimationFlagSet(node); }
// The frame count of the current action's clip.
inline uint16_t GetAnimationFrameCount(uint32_t node) { return GetObjectAnimationWord(node); }

}  // namespace tavo::motion::animation
