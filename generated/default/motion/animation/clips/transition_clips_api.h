// Transition clips: a synthetic clip from a frame of one animation to a frame of another, bound
// to a TransitionSlot, with the channel state changes it schedules; its creation and release, and
// the frame data it gives (the blended root translation and the decoded frame sample).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

// The one result cell of GetTransitionRootTranslation, overwritten by every call.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kTransitionRootTranslation{0x82BCD6B0};
// A transition schedules at most this many ClipPairRecords.
inline constexpr uint32_t kMaxTransitionPairs = 64;

// A new kind-1 clip from frame `from_frame` of clip a to frame `to_frame` of clip b, `length`
// frames long, with its slot and pair records; 0 when a is itself a transition, either animation
// fails the bank check, a frame lies outside its animation, an allocation fails or all 32 slots
// are taken.
inline constexpr vdk::guest::Entry<0x8213CAF0,
                                   uint32_t(vdk::GuestPtr<AnimationClip> a,
                                            vdk::GuestPtr<AnimationClip> b, uint32_t from_frame,
                                            uint32_t to_frame, uint32_t length, float easing)>
    kCreateTransitionClip;
// Releases the clip's slot, its pair records and the clip.
inline constexpr vdk::guest::Entry<0x8213CDC0, void(vdk::GuestPtr<AnimationClip> clip)>
    kFreeTransitionClip;
inline constexpr auto& kFreeClip = kFreeTransitionClip;
// The blended root translation at the transition's frame (in kTransitionRootTranslation), or 0.
inline constexpr vdk::guest::Entry<0x8213C2D8,
                                   uint32_t(vdk::GuestPtr<AnimationClip> clip, uint32_t frame)>
    kGetTransitionRootTranslation;
inline constexpr auto& kGetTransitionRootMotion = kGetTransitionRootTranslation;
// Decodes animation A's start frame into the sample for the transition's frame (once per clip
// and frame).
inline constexpr vdk::guest::Entry<0x8213C4B8,
                                   void(uint32_t unused, vdk::GuestPtr<FrameSample> sample,
                                        vdk::GuestPtr<AnimationClip> clip, uint32_t frame)>
    kDecodeTransitionFrameSample;
inline constexpr auto& kApplyTransitionFrameAttributes = kDecodeTransitionFrameSample;

uint32_t GetTransitionRootTranslation(vdk::GuestPtr<AnimationClip> clip, uint32_t frame);
void DecodeTransitionFrameSample(uint32_t unused, vdk::GuestPtr<FrameSample> sample,
                                 vdk::GuestPtr<AnimationClip> clip, uint32_t frame);
// The transition clip's slot, or null when its index is not one of the 32 slots.
vdk::GuestPtr<TransitionSlot> TransitionSlotOf(vdk::GuestPtr<AnimationClip> clip);
// The frame of animation B at which the transition lands (0 for a clip without a valid slot).
uint16_t GetTransitionTargetFrame(vdk::GuestPtr<AnimationClip> clip);
// FreeTransitionClip under the name the clip data's release goes by.
inline void ReleaseTransitionClipData(vdk::GuestPtr<AnimationClip> clip) {
  kFreeTransitionClip(clip);
}

}  // namespace tavo::motion::animation
