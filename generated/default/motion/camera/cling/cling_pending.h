// Entries of the subsystem's other routines that the clinging steps and slides call, declared
// with the signatures they are called with.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// CollideMovingObject (share F): sweeps the body from the start transform to the end one into the
// buffer, filters, keeps the blocking contacts and classifies them; 1 when a contact was kept.
inline constexpr vdk::guest::Entry<
    0x821BC068, uint32_t(uint32_t count_word, uint32_t buffer, uint32_t record, uint32_t node,
                         uint32_t start, uint32_t end, uint32_t skip_edge_filter)>
    kCollideMovingObject;
// ClassifyContacts (share F): sorts the contacts into the contact summary's slots.
inline constexpr vdk::guest::Entry<0x821BB050, void(uint32_t record, uint32_t node, int32_t count,
                                                    uint32_t first, int32_t limit)>
    kClassifyContacts;
// CombineContactMotion (share F): folds the contacts' remaining motions into one correction.
inline constexpr vdk::guest::Entry<0x821BB528,
                                   uint32_t(uint32_t out, uint32_t record, int32_t count,
                                            uint32_t first, int32_t limit)>
    kCombineContactMotion;
// ComputeVelocityFromDisplacement (share C): velocity = (current - previous translation) / dt.
inline constexpr vdk::guest::Entry<0x821B25A0, void(uint32_t record, float dt)>
    kComputeVelocityFromDisplacement;
// SetTransformTranslationSum (share C): the transform's translation = a + b.
inline constexpr vdk::guest::Entry<0x821B05A0, void(uint32_t transform, uint32_t a, uint32_t b)>
    kSetTransformTranslationSum;
// FilterCeilingClingContacts (share F; also PruneSideContacts): discards ceilings, upward
// ceiling-cling surfaces and walls the direction leaves.
inline constexpr vdk::guest::Entry<0x821B4790, void(int32_t count, uint32_t first, uint32_t motion,
                                                    uint32_t direction)>
    kFilterCeilingClingContacts;
inline constexpr auto kPruneSideContacts = kFilterCeilingClingContacts;
// FilterSlideContacts (share F; also PruneContactsBelowFloor).
inline constexpr vdk::guest::Entry<0x821B4968, void(int32_t count, uint32_t first, uint32_t motion)>
    kFilterSlideContacts;
inline constexpr auto kPruneContactsBelowFloor = kFilterSlideContacts;
// IsNearZeroVector (share H): 1 when every component is below the near-zero tolerance.
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t vector)> kIsNearZeroVector;

}  // namespace tavo::motion::camera
