// Channel key evaluation and node pose application: the interpolation of two keys into a
// channel node's pose, the evaluation of every channel of a plain or transition clip at a
// position, and the writing of the channel nodes' poses into their scene nodes' transforms.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

// Fills the 56-byte pose (rotation, second rotation, translation, scale) from the key and the
// next key by the factor; the first key's values at the image's zero. Nothing is written when
// an index of either key or the channel's rest offset lies outside the bank.
inline constexpr vdk::guest::Entry<0x8213BC68,
                                   void(vdk::GuestPtr<ChannelKey> key,
                                        vdk::GuestPtr<ChannelKey> next,
                                        vdk::GuestPtr<ChannelRecord> channel, uint32_t pose,
                                        float factor)>
    kInterpolateChannelKey;
inline constexpr auto& kSampleKeyPair = kInterpolateChannelKey;

// Poses every bound, clip-driven channel node from the keys around the position (in frames);
// transition clips go to EvaluateTransitionChannels.
inline constexpr vdk::guest::Entry<0x8213DB40,
                                   void(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                                        vdk::GuestPtr<AnimationClip> clip, uint32_t r6,
                                        uint32_t force, uint32_t nodes, float position)>
    kEvaluateClipChannels;
inline constexpr auto& kSampleMainClip = kEvaluateClipChannels;
// Decodes the transition's frame sample and blends the keys of its two animations into the
// channel nodes (once per decoded frame unless force is non-zero).
inline constexpr vdk::guest::Entry<0x8213C790,
                                   void(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                                        vdk::GuestPtr<AnimationClip> clip, uint32_t r6,
                                        uint32_t force, uint32_t nodes, float position)>
    kEvaluateTransitionChannels;
inline constexpr auto& kSampleTransitionChannels = kEvaluateTransitionChannels;

// Writes the channel node's pose (its one or two weighted samples) into its scene node's local
// transform, the rotation and scale acting about the channel's rest offset unless no_pivot.
inline constexpr vdk::guest::Entry<0x8213DEE0,
                                   void(vdk::GuestPtr<ChannelRecord> channel,
                                        vdk::GuestPtr<ChannelNode> node, uint32_t no_pivot)>
    kApplyChannelNodePose;
inline constexpr auto& kApplyPoseBlendToNode = kApplyChannelNodePose;
// Applies the pose of every bound, clip-driven channel node of the object (transition clips
// through ApplyTransitionChannelNodes).
inline constexpr vdk::guest::Entry<0x8213E6E0, void(uint32_t object_node,
                                                    vdk::GuestPtr<AnimationClip> clip,
                                                    float position)>
    kApplyClipChannelNodes;
inline constexpr auto& kApplyPosesToNodes = kApplyClipChannelNodes;
inline constexpr vdk::guest::Entry<0x8213E5E8,
                                   void(uint32_t object_node, vdk::GuestPtr<AnimationClip> clip)>
    kApplyTransitionChannelNodes;

void InterpolateChannelKey(vdk::GuestPtr<ChannelKey> key, vdk::GuestPtr<ChannelKey> next,
                           vdk::GuestPtr<ChannelRecord> channel, uint32_t pose, float factor);
void EvaluateTransitionChannels(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                                vdk::GuestPtr<AnimationClip> clip, uint32_t r6, uint32_t force,
                                uint32_t nodes, float position);
void ApplyChannelNodePose(vdk::GuestPtr<ChannelRecord> channel, vdk::GuestPtr<ChannelNode> node,
                          uint32_t no_pivot);
void ApplyTransitionChannelNodes(uint32_t object_node, vdk::GuestPtr<AnimationClip> clip);
// The same two on a bank view the caller already holds.
class BankView;
void InterpolateChannelKeyInBank(const BankView& bank, vdk::GuestPtr<ChannelKey> key,
                           vdk::GuestPtr<ChannelKey> next, vdk::GuestPtr<ChannelRecord> channel,
                           uint32_t pose, float factor);
void ApplyChannelNodePoseInBank(const BankView& bank, vdk::GuestPtr<ChannelRecord> channel,
                          vdk::GuestPtr<ChannelNode> node, uint32_t no_pivot);

// The object's ChannelNode array and its count (from its AnimationState: node +4, its +0); both
// 0 for an object without a state.
struct ChannelNodeArray {
  uint32_t address = 0;
  uint32_t count = 0;
  // The node of the index, or null when the index is not one of the array's.
  vdk::GuestPtr<ChannelNode> At(uint32_t index) const {
    return vdk::GuestPtr<ChannelNode>(index < count ? address + index * sizeof(ChannelNode) : 0);
  }
};
ChannelNodeArray ObjectChannelNodes(uint32_t object_node);
// The array the caller passed, bounded by the object's count when it is the object's own; an
// array that is not the object's has no nodes an index may reach.
ChannelNodeArray BoundChannelNodes(uint32_t object_node, uint32_t nodes);
// A channel node the clip drives: neither of its two hold bytes set.
inline bool IsClipDriven(vdk::GuestPtr<ChannelNode> node) {
  return node->undriven == 0 && node->sound_mark == 0;
}

}  // namespace tavo::motion::animation
