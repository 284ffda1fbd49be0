// Entries of the animation layer that the channel-node, deformation and evaluation code calls and
// whose homes are other topics of this folder. Each is declared here with its address until its
// topic header declares it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation::pending {

// ---- Frame data and key evaluation

// Decodes the frame of the clip into the frame sample (transition clips through their own
// decoder); nothing when that clip and frame are decoded already.
inline constexpr vdk::guest::Entry<0x8213D858, void(uint32_t node, uint32_t sample, uint32_t clip,
                                                    uint32_t frame)>
    kDecodeFrameSample;
// Evaluates the clip's channel keys at the position into the channel nodes.
inline constexpr vdk::guest::Entry<0x8213DB40,
                                   void(uint32_t node, uint32_t sample, uint32_t clip, uint32_t a,
                                        uint8_t b, uint32_t channel_nodes, float position)>
    kEvaluateClipChannels;
// The frame's root rotation as a 3 x 3 matrix into out (returns out), or 0 for none.
inline constexpr vdk::guest::Entry<0x8213C228, uint32_t(uint32_t clip, uint32_t frame, uint32_t out)>
    kGetFrameRootRotation;
// The frame's first parent pair (0 for none); the count always goes to the cell.
inline constexpr vdk::guest::Entry<0x8213CA48,
                                   uint32_t(uint32_t clip, uint32_t frame, uint32_t count_cell)>
    kGetFrameParentPairs;
// 1 when every channel's key values of the two clips at their frames are bytewise equal.
inline constexpr vdk::guest::Entry<0x8213CE38,
                                   uint32_t(uint32_t a, uint32_t b, uint32_t frame_a,
                                            uint32_t frame_b)>
    kArePosesEqual;
// A transition clip from clip a at frame_a to clip b at frame_b, or 0.
inline constexpr vdk::guest::Entry<0x8213CAF0,
                                   uint32_t(uint32_t a, uint32_t b, uint32_t frame_a,
                                            uint32_t frame_b, uint32_t length, float ease)>
    kCreateTransitionClip;
// Pushes each bound channel node's pose into its scene transforms (transition clips through
// their own application).
inline constexpr vdk::guest::Entry<0x8213E6E0, void(uint32_t node, uint32_t clip, float position)>
    kApplyClipChannelNodes;
// Releases a transition clip's slot and run and frees it.
inline constexpr vdk::guest::Entry<0x8213CDC0, void(uint32_t clip)> kFreeTransitionClip;

// ---- Actions, time and events

// A new zero-filled action (+129 = 1), or 0.
inline constexpr vdk::guest::Entry<0x8213A210, uint32_t()> kAllocAnimationAction;
// Advances the object's position in time.
inline constexpr vdk::guest::Entry<0x82118FF8, void(uint32_t node)> kAdvanceAnimationTime;
// Creates the object's event countdowns for the current clip from the start frame.
inline constexpr vdk::guest::Entry<0x8213E8F0, void(uint32_t node, uint32_t frame)>
    kStartClipEvents;
// Fires what a pass over the clip left when the object's position wrapped.
inline constexpr vdk::guest::Entry<0x8213F4C0, void(uint32_t node)> kFlushClipEvents;

// ---- Node pool and mesh helpers

// A scene node of the animation pool (the spare node when the pool is exhausted).
inline constexpr vdk::guest::Entry<0x82119238, uint32_t()> kAllocAnimationSceneNode;
inline constexpr vdk::guest::Entry<0x82119370, void(uint32_t node)> kFreeAnimationSceneNode;
// Unlinks the child and appends it as the parent's last child.
inline constexpr vdk::guest::Entry<0x821188D0, void(uint32_t parent, uint32_t child)>
    kAppendChildSceneNode;
// The kind-13 entry of a mesh's kind-keyed list, or 0.
inline constexpr vdk::guest::Entry<0x821187A0, uint32_t(uint32_t mesh)> kGetMeshEntryOfKind13;
// 1 when the object lies within its deformation distance of a view slot's object.
inline constexpr vdk::guest::Entry<0x82118B18, uint32_t(uint32_t node)> kIsWithinDeformDistance;

}  // namespace tavo::motion::animation::pending
