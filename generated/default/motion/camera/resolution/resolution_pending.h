// Entries of the other parts of camera and motion that the resolution routines call, by their
// addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/camera/contact_tests/contact_tests_api.h"

namespace tavo::motion::camera {

// The object test of the squeeze flag (ContactOwnerLacksFlag40) is the contact tests' entry.

// The sub-stepped and recursive move share: ResolveMoveStep (MoveAndSlide), MoveObjectVertically
// (ProbeGroundContacts), DiscardNullCorrectionContacts (DiscardZeroPushContacts) and
// GetContactFactor (GetSlideFactor).
inline constexpr vdk::guest::Entry<0x821B84B8, void(uint32_t record, uint32_t node, float dt)>
    kResolveMoveStep;
inline constexpr vdk::guest::Entry<0x821B67F8, void(uint32_t record, uint32_t node, float dt)>
    kMoveObjectVertically;
inline constexpr vdk::guest::Entry<0x821B3228, void(int32_t count, uint32_t first)>
    kDiscardNullCorrectionContacts;
inline constexpr vdk::guest::Entry<0x821B19E8, float(uint32_t record, uint32_t contact)>
    kGetContactFactor;

// Contact classification and pruning share: CollideMovingObject (QueryContacts), FilterStepContacts
// (PruneContactsForObjects), CombineContactMotion (ComputePushOut) and ClassifyContacts
// (DispatchContactEvents).
inline constexpr vdk::guest::Entry<
    0x821BC068, uint32_t(uint32_t count_word, uint32_t contacts, uint32_t record, uint32_t node,
                         uint32_t start, uint32_t end, uint32_t flag)>
    kCollideMovingObject;
inline constexpr vdk::guest::Entry<0x821B2D80, void(int32_t count, uint32_t first, uint32_t record)>
    kFilterStepContacts;
inline constexpr vdk::guest::Entry<0x821BB528,
                                   uint32_t(uint32_t out, uint32_t record, int32_t count,
                                            uint32_t first, int32_t index_limit)>
    kCombineContactMotion;
inline constexpr vdk::guest::Entry<0x821BB050, void(uint32_t record, uint32_t node, int32_t count,
                                                    uint32_t first, int32_t index)>
    kClassifyContacts;

// Displacement steps share: ComputeVelocityFromDisplacement (UpdateVelocityFromStep).
inline constexpr vdk::guest::Entry<0x821B25A0, void(uint32_t record, float dt)>
    kComputeVelocityFromDisplacement;

// Camera rig share: IsNearZeroVector (1 when every component is below the near-zero tolerance).
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t vector)> kIsNearZeroVector;

}  // namespace tavo::motion::camera
