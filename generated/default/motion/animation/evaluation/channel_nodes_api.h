// Animation: an object's channel nodes, its root rotation, transition actions, the per-object
// evaluator and the release of an object's channels.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::engine::transform {
struct Matrix3;  // transform_records.h
struct Vector3;  // transform_records.h
}  // namespace tavo::engine::transform

namespace tavo::motion::animation {

// Brings the object's active channels in line with the frame's channel entries: decodes the frame,
// creates the channel nodes on first use, re-hangs the channels when the parent pairs change, and
// gives newly active channels a pool scene node under their parent channel (or the object node).
inline constexpr vdk::guest::Entry<0x82119418, void(uint32_t node, uint32_t clip, uint32_t frame)>
    kUpdateChannelNodes;

// Composes the root rotations of the frames after the previous position up to the current one
// into the root-rotation accumulator; 1 when at least one was applied.
inline constexpr vdk::guest::Entry<0x8211A1F8, uint32_t(uint32_t node, float previous)>
    kAccumulateRootRotation;
inline constexpr auto& kEvaluateMotionRotation = kAccumulateRootRotation;

// The root-rotation accumulator: a row-major 3 x 3 matrix, valid until the next accumulation.
inline constexpr vdk::GuestPtr<engine::transform::Matrix3> kRootRotationAccumulator{0x82885740};

// A transition action from the clip at the frame to the target action's clip at target_frame, or
// The root motion of the frames the position crossed since previous (its integer frame): the
// current frame's root translation plus those of the frames between, their mean times the state's
// frame rate, in one vector every call overwrites (kRootMotionVector); 0 without a clip. Also
// SampleRootMotion.
inline constexpr vdk::guest::Entry<0x82119D90, uint32_t(uint32_t node, float previous)>
    kEvaluateMotionVector;
inline constexpr auto& kSampleRootMotion = kEvaluateMotionVector;
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kRootMotionVector{
    placed::kRootMotionVector.first};

// 0 when the clips do not fit together, the poses already agree or an allocation fails.
inline constexpr vdk::guest::Entry<0x8211B368,
                                   uint32_t(uint32_t from_clip, uint32_t from_frame,
                                            uint32_t target, uint32_t target_frame,
                                            uint32_t node, uint32_t length, float ease)>
    kCreateTransitionAction;
// The default action header a transition action starts with (16 bytes of the console image).
inline constexpr uint32_t kDefaultActionHeader = 0x820092D8;
inline constexpr uint32_t kDefaultActionHeaderSize = 16;

// Evaluates the object's animation at the current time: at the end another repetition of the
// clip while repetitions are left, else the follow-up action; the channel nodes, the channel keys
// and their poses, the root rotation, then the time advance. Result 1.
// The object layer calls it as AnimateObject (forced flag, 0); also called
// UpdateObjectAnimation.
inline constexpr vdk::guest::Entry<0x8211C1A0,
                                   uint32_t(uint32_t node, uint32_t skip_pose, uint32_t skip_events)>
    kEvaluateObjectAnimation;
inline constexpr auto& kAnimateObject = kEvaluateObjectAnimation;
inline constexpr auto& kUpdateObjectAnimation = kEvaluateObjectAnimation;

// Takes every active channel out of the object's animation state: its scene nodes unlinked and
// returned to the pool (the channel's attachments released first when a node is given), the
// channel node array freed. Also ParkObjectAnimation, ReleaseObjectAnimation, and the player
// reset StopObjectAnimation.
inline constexpr vdk::guest::Entry<0x821198B0, void(uint32_t node, uint32_t object)>
    kReleaseAnimationChannels;
inline constexpr auto& kParkObjectAnimation = kReleaseAnimationChannels;
inline constexpr auto& kReleaseObjectAnimation = kReleaseAnimationChannels;
inline constexpr auto& kStopObjectAnimation = kReleaseAnimationChannels;

// Releases the scene layer's attachments of the current clip's channels (one per channel entry of
// the decoded frame) when the clip binds nodes.
void ReleaseClipNodeAttachments(uint32_t node);

// Gives each active channel's scene node the node's opacity (+72) unless the channel node keeps
// its own (bit 0x10000 of its flags), and the full-opacity bit 8 of +44 when the node has it.
// Also PropagateOpacityToNodes.
inline constexpr vdk::guest::Entry<0x821193B0, void(uint32_t node)> kPropagateNodeLevel;
inline constexpr auto& kPropagateOpacityToNodes = kPropagateNodeLevel;

// When the object's type flags have bit 0x2 or its decoded frame has extra entries, stores the
// node into +28 of each record of the node's list at +8 (next at +20) and updates that record.
// Also RefreshObject.
inline constexpr vdk::guest::Entry<0x8211B5E8, void(uint32_t node)> kRefreshObjectAttachments;
inline constexpr auto& kRefreshObject = kRefreshObjectAttachments;

}  // namespace tavo::motion::animation
