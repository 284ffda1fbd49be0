// Entries of the other camera-and-motion topics that the collision moves call, with the
// signatures their texts give; the owners' topic headers replace this header when they land.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_records.h"

namespace tavo::motion::camera {

// ---- contacts (share F)
// The collision step of a move: fills the buffer with the contacts of the sweep of the record's
// volume from start to end, writes their number to the count word, filters and classifies them.
// 1 when a blocking contact was kept. skip_step_filter non-zero: the step-edge filter is not run.
// Also QueryContacts.
inline constexpr vdk::guest::Entry<0x821BC068,
                                   uint32_t(uint32_t count_word, uint32_t buffer, uint32_t record,
                                            uint32_t node, uint32_t start, uint32_t end,
                                            uint32_t skip_step_filter)>
    kCollideMovingObject;
// Fills the contact summary from the contacts (the first index_limit ones by equal fraction).
inline constexpr vdk::guest::Entry<0x821BB050, void(uint32_t record, uint32_t node, int32_t count,
                                                    uint32_t first, int32_t index_limit)>
    kClassifyContacts;
// Folds the contacts' push-out vectors into one correction written to out. Also ComputePushOut.
inline constexpr vdk::guest::Entry<0x821BB528, uint32_t(uint32_t out, uint32_t record,
                                                        int32_t count, uint32_t first,
                                                        int32_t index_limit)>
    kCombineContactMotion;
// Discards the contacts that must not stop the record. Also PruneContactsForObjects.
inline constexpr vdk::guest::Entry<0x821B2D80, void(int32_t count, uint32_t first, uint32_t record)>
    kFilterStepContacts;

// ---- contact resolution and ground (share G)
// The supporting floor contact of the run, or 0; writes 1 to the byte, cleared when the choice
// was made by heights. Also SelectGroundContact.
inline constexpr vdk::guest::Entry<0x821B4230, uint32_t(uint32_t record, int32_t count,
                                                        uint32_t first, uint32_t horizontal,
                                                        uint32_t flag_byte)>
    kPickGroundContact;
// 1 for an edge ground contact that the run confirms against the target. Also TestGroundEdge.
inline constexpr vdk::guest::Entry<0x821B4420, uint32_t(uint32_t record, int32_t count,
                                                        uint32_t first, uint32_t ground,
                                                        uint32_t target)>
    kIsGroundEdgeContact;
// Also PruneIsolatedEdgeWalls.
inline constexpr vdk::guest::Entry<0x821B3A50, void(int32_t count, uint32_t first, uint32_t record)>
    kCullRepeatedWallContacts;
// Also PruneWallsBelowGround.
inline constexpr vdk::guest::Entry<0x821B3BA0, void(int32_t count, uint32_t first, uint32_t record,
                                                    uint32_t ground)>
    kCullContactsByGround;
// Also UpdateSqueezeFlag.
inline constexpr vdk::guest::Entry<0x821BBF68, void(uint32_t record, int32_t count, uint32_t first)>
    kDetectCrushContacts;
// The resolution pass of the ground probe over the contacts it found.
inline constexpr vdk::guest::Entry<0x821B4B78, void(uint32_t record, uint32_t node, int32_t count,
                                                    uint32_t contacts, float dt)>
    kResolveMotionContacts;

// ---- cling and slides (share E)
// Writes to out the part of the motion along the crease of the two planes and moves the
// record's current transform by it.
inline constexpr vdk::guest::Entry<0x821B5AF0, void(uint32_t out, uint32_t record, uint32_t motion,
                                                    uint32_t first_normal, uint32_t second_normal,
                                                    float dt, uint32_t mode)>
    kSlideAlongCrease;

// ---- steps (share C)
// The transform's translation = a + b (kind 1 becomes 2, element [3][3] 1.0).
inline constexpr vdk::guest::Entry<0x821B05A0, void(uint32_t transform, uint32_t a, uint32_t b)>
    kSetTransformTranslationSum;
// velocity = (current - previous translation) / dt. Also UpdateVelocityFromStep.
inline constexpr vdk::guest::Entry<0x821B25A0, void(uint32_t record, float dt)>
    kComputeVelocityFromDisplacement;

// ---- rig geometry (share H)
// 1 when every component is below the near-zero tolerance in magnitude.
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t vector)> kIsNearZeroVector;

// ---- ground selection constant (share G's resolution records take it over)
// The preferred fraction of the ground selection; the edge slide-off's reference for the last
// ground contact's support factor.
inline constexpr float kPreferredGroundFraction = 0.5f;

// ---- globals of the moves
// Counted by the crease analysis of every query; read and reset by the edge slide-off.
inline constexpr auto kCreaseCounter = kBodyFilterCounter;

}  // namespace tavo::motion::camera
