// Entries of the camera and motion layer's other topics (and of two neighbouring routines) that
// the moving-object update calls by address. Each names the topic that builds it; the signatures
// follow their register use (a float takes the slot of the register it skips).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// ---- Displacement steps and support (share C)

// IntegrateHeightWithGravity: the current z from the previous z, the vertical velocity and the
// gravity factor (unless stateFlags 0x8000).
inline constexpr vdk::guest::Entry<0x821B0830, void(uint32_t record, float dt)>
    kIntegrateHeightWithGravity;
// IntegrateHeightLinear: the current z from the previous z and the vertical velocity.
inline constexpr vdk::guest::Entry<0x821AC698, void(uint32_t record, float dt)>
    kIntegrateHeightLinear;
// ApplyRateSteps: the rate vectors applied in start-frame axes (r5 start, r6 its inverse).
inline constexpr vdk::guest::Entry<0x821B0880, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kApplyRateSteps;
// OverrideDisplacementComponents: displacement components replaced by the velocity override.
inline constexpr vdk::guest::Entry<0x821B0C38, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kOverrideDisplacementComponents;
// OverrideDisplacementComponentsB: components set from the vector +48 (x, y, z bits 0x100000,
// 0x200000, 0x400000).
inline constexpr vdk::guest::Entry<0x821B1088, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kOverrideDisplacementComponentsB;
// OverrideDisplacementComponentsC: the vector +392 added to components (bits 0x800000,
// 0x1000000, 0x2000000).
inline constexpr vdk::guest::Entry<0x821B0E60, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kOverrideDisplacementComponentsC;
// ShapeDisplacementInStartFrame: the displacement reshaped in start-frame axes.
inline constexpr vdk::guest::Entry<0x821B14A0, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kShapeDisplacementInStartFrame;
// ApplyDriftOffset: adds the drift step (with or without the ground factor) to the translation.
inline constexpr vdk::guest::Entry<0x821B12B0, void(uint32_t record, float dt, uint32_t use_factor)>
    kApplyDriftOffset;
// AddPositionOffset: current translation += the pending offset.
inline constexpr vdk::guest::Entry<0x821B1320, void(uint32_t record)> kAddPositionOffset;
// ApplyScaleToMotion: the displacement and the overrides scaled in start-frame axes (r4 start,
// r5 its inverse).
inline constexpr vdk::guest::Entry<0x821B1710, void(uint32_t record, uint32_t start,
                                                    uint32_t start_inverse)>
    kApplyScaleToMotion;
// RecordFrameOffset: the frame offset +428 = drift step + pending offset.
inline constexpr vdk::guest::Entry<0x821B1BD0, void(uint32_t record, float dt)> kRecordFrameOffset;
// ClampDisplacementToVelocity: the displacement cut to what the velocity covers along it.
inline constexpr vdk::guest::Entry<0x821B28B0, void(uint32_t record, float dt)>
    kClampDisplacementToVelocity;
// ApplyTurnStep: the turn step of behaviourFlags 0x8.
inline constexpr vdk::guest::Entry<0x821B0990, void(uint32_t record, float dt)> kApplyTurnStep;
// ApplyPendingTurn: the pending turn +480 of a full record.
inline constexpr vdk::guest::Entry<0x821B0B38, void(uint32_t record)> kApplyPendingTurn;
// ComputeVelocityFromDisplacement: velocity = (current - previous translation) / dt.
inline constexpr vdk::guest::Entry<0x821B25A0, void(uint32_t record, float dt)>
    kComputeVelocityFromDisplacement;
// StopAtAxisPlanes: components put back to the start position where they cross a barrier.
inline constexpr vdk::guest::Entry<0x821B1358, void(uint32_t record, uint32_t start_position)>
    kStopAtAxisPlanes;
// CountdownBehaviour20: the step that runs while an extended record's countdown runs.
inline constexpr vdk::guest::Entry<0x821B99B8, void(uint32_t record, float dt)>
    kCountdownBehaviour20;
// UpdateSupportNode: attaches to or detaches from the support; non-zero when the node's
// transform must be rewritten.
inline constexpr vdk::guest::Entry<0x821BABC0, uint32_t(uint32_t record, uint32_t node)>
    kUpdateSupportNode;
// CarryChildObjects: the carrier's frame motion applied to its child objects.
inline constexpr vdk::guest::Entry<0x821BAB38, void(uint32_t record, uint32_t node, uint32_t start,
                                                    uint32_t start_inverse)>
    kCarryChildObjects;

// ---- Movement steps (shares D, E, G)

// MoveObjectInSubsteps (D): the sub-stepped collision move.
inline constexpr vdk::guest::Entry<0x821AC600, void(uint32_t record, uint32_t node, float dt)>
    kMoveObjectInSubsteps;
// MoveWithSubstepsSimple (D): the sub-stepped vertical move.
inline constexpr vdk::guest::Entry<0x821AC570, void(uint32_t record, uint32_t node, float dt)>
    kMoveWithSubstepsSimple;
// GetContactFactor (D): the ground factor +28 for a contact under behaviourFlags 0x80, else 0.
inline constexpr vdk::guest::Entry<0x821B19E8, float(uint32_t record, uint32_t contact)>
    kGetContactFactor;
// ResolveCeilingClingStep and ResolveWallClingStep (E).
inline constexpr vdk::guest::Entry<0x821B6910, void(uint32_t record, uint32_t node, float dt)>
    kResolveCeilingClingStep;
inline constexpr vdk::guest::Entry<0x821B7390, void(uint32_t record, uint32_t node, float dt)>
    kResolveWallClingStep;
// BehaviourRoutine100000 (G): the contact-move model of stateFlags 0x100000.
inline constexpr vdk::guest::Entry<0x821B9AF8, void(uint32_t record, uint32_t node, float dt)>
    kBehaviourRoutine100000;

// ---- Neighbours outside this layer (the effect kinds' motion-object routines)

// EnsureStartInverse (C builds it with the effect kinds): out = the inverse of in when
// stateFlags has 0x800, which it then clears; else nothing.
inline constexpr vdk::guest::Entry<0x821AC418, void(uint32_t record, uint32_t out, uint32_t in)>
    kEnsureStartInverse;
// IsScaled: 1 when a scale component (+72, +76, +80) differs from 1.0 by the tolerance or more.
inline constexpr vdk::guest::Entry<0x821AC360, uint32_t(uint32_t record)> kIsScaled;

}  // namespace tavo::motion::camera
