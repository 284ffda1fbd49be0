// The moving-object update (the kind-1 motion callback) and the small record routines around it:
// the rest test, the re-centring of the two transforms, the commit, the orientation, the
// re-orthonormalisation, the translation and the contact snapshot into the status.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// The kind-1 callback of the motion callback table: (record, scene node, camera pose (not
// read), descriptor (not read), time step). Gates, integrates and resolves the record's frame,
// writes the result to the node and its subtree, and clears the frame's requests. Also
// MotionStepUpdate, CameraStepKind1 and UpdateMotionObject.
inline constexpr vdk::guest::Entry<0x821AC6D0, void(uint32_t record, uint32_t node, uint32_t pose,
                                                    uint32_t descriptor, float dt)>
    kUpdateObjectMotion;
inline constexpr auto kMotionStepUpdate = kUpdateObjectMotion;

// Copies the frame's contact summary into the record's status (nothing without a status or an
// empty summary).
inline constexpr vdk::guest::Entry<0x821BAD58, void(uint32_t record)> kRecordContactSnapshot;

// 1 when the record is at rest: zero velocity (the sign ignored), no request bits, nothing of the
// extended part pending and no support node of a full record. Else 0.
inline constexpr vdk::guest::Entry<0x821B35F8, uint32_t(uint32_t record)> kIsMotionAtRest;

// out = the previous translation truncated toward zero (saturating), subtracted from the
// translations of the current and the previous transform. Also RebaseMotionOrigin.
inline constexpr vdk::guest::Entry<0x821B2668, void(uint32_t record, uint32_t out)>
    kRecentreTransforms;
inline constexpr auto kRebaseMotionOrigin = kRecentreTransforms;

// Full records keep the previous transform at +724 and the current at +640; then previous =
// current. Also CommitMotionStep.
inline constexpr vdk::guest::Entry<0x821B2608, void(uint32_t record)> kCommitMotionTransforms;
inline constexpr auto kCommitMotionStep = kCommitMotionTransforms;

// The current transform's rotation becomes the orientation matrix (+288). Also
// ApplyRequestedRotation.
inline constexpr vdk::guest::Entry<0x821B0518, void(uint32_t record)> kApplyOrientationMatrix;
inline constexpr auto kApplyRequestedRotation = kApplyOrientationMatrix;

// 1 when the current transform differs from the previous one, else 0. Also HasStepMoved.
inline constexpr vdk::guest::Entry<0x821B19B0, uint32_t(uint32_t record)> kHasTransformChanged;
inline constexpr auto kHasStepMoved = kHasTransformChanged;

// Re-orthonormalises the transform and gives it the record's scale (+72). Also
// RenormalizeCurrentTransform.
inline constexpr vdk::guest::Entry<0x821B1A58, void(uint32_t record, uint32_t transform)>
    kNormaliseCurrentTransform;
inline constexpr auto kRenormalizeCurrentTransform = kNormaliseCurrentTransform;

// Adds the vector to the current transform's translation; two entries with one body.
inline constexpr vdk::guest::Entry<0x821B1AA0, void(uint32_t record, uint32_t vector)>
    kTranslateCurrentTransform;
inline constexpr vdk::guest::Entry<0x821B1B58, void(uint32_t record, uint32_t vector)>
    kTranslateCurrentTransformB;
inline constexpr vdk::guest::EntrySet<kTranslateCurrentTransform, kTranslateCurrentTransformB>
    kTranslateCurrentTransformEntries;


}  // namespace tavo::motion::camera
