// The motion steps of a moving object's update: each reshapes the frame's displacement (current
// translation minus previous translation of the motion record) or one of the record's per-frame
// vectors and writes the result back as the new current translation. Also the record's position
// and velocity routines, the translation from a sum and the scalar routines the steps use.
//
// The steps that work in the start frame take the start transform and the address of its
// inverse; the inverse is computed on first need, while stateFlags 0x800 is set (then cleared),
// by the effect layer's kRefreshInverseTransform.
// Fields of the extended part (+332 on) or the full part (+468 on) are read only when the
// record's size bits say they exist; a step whose fields are missing does nothing.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/camera/steps/steps_records.h"

namespace tavo::motion::camera {

// ---- Displacement steps

// Unless stateFlags has 0x8000: current z = previous z + velocity z * dt (fused).
inline constexpr vdk::guest::Entry<0x821AC698, void(uint32_t record, float dt)>
    kIntegrateHeightLinear;
// Replaces the displacement's x, y, z (behaviourFlags 0x20000, 0x40000, 0x80000) by the velocity
// override +36 times dt, in start-frame axes unless behaviourFlags has 0x4000.
inline constexpr vdk::guest::Entry<0x821B0C38, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kOverrideDisplacementComponents;
// Scales the displacement and the three velocity overrides by the record's scale along the
// start frame's axes (the overrides given in world axes turned there and back).
inline constexpr vdk::guest::Entry<0x821B1710,
                                   void(uint32_t record, uint32_t start, uint32_t start_inverse)>
    kApplyScaleToMotion;
// v *= the record's scale (+72 .. +80), component by component, in place.
inline constexpr vdk::guest::Entry<0x821B1AA8, void(uint32_t record, uint32_t v)>
    kScaleVectorByMotionScale;
// Moves the object along its displacement's direction by the distance its velocity covers along
// it in dt; back to the previous translation when the displacement is near zero.
inline constexpr vdk::guest::Entry<0x821B28B0, void(uint32_t record, float dt)>
    kClampDisplacementToVelocity;
// Full records: turns the current transform by minus the pending turn (+480) about (0, 1, 0),
// keeping its translation, and clears the pending turn; nothing while it is zero.
inline constexpr vdk::guest::Entry<0x821B0B38, void(uint32_t record)> kApplyPendingTurn;
inline constexpr auto kApplyMotionPivotTurn = kApplyPendingTurn;
// Extended records: the frame offset (+428) = the drift step + the pending offset (+108); the
// drift uses the ground factor unless the drift selector +344 is 1.0.
inline constexpr vdk::guest::Entry<0x821B1BD0, void(uint32_t record, float dt)> kRecordFrameOffset;
// out = drift direction (+380) * (drift speed +348 * dt), times the ground factor +364 when the
// flag is non-zero; (0, 0, 0) for a record without the extended part.
inline constexpr vdk::guest::Entry<0x821B1B60,
                                   void(uint32_t out, uint32_t record, float dt, uint32_t flag)>
    kComputeDriftStep;
inline constexpr auto kComputeDriveDisplacement = kComputeDriftStep;

// ---- Position integrators

// Unless stateFlags has 0x8000: vz' = velocity z + g * dt (g = the image's gravity constant
// times the gravity factor +16), current z = previous z + vz' * dt, both fused.
inline constexpr vdk::guest::Entry<0x821B0830, void(uint32_t record, float dt)>
    kIntegrateHeightWithGravity;
inline constexpr auto kApplyGravityStep = kIntegrateHeightWithGravity;
// Current translation += the drift step (kComputeDriftStep with the flag).
inline constexpr vdk::guest::Entry<0x821B12B0, void(uint32_t record, float dt, uint32_t flag)>
    kApplyDriftOffset;
inline constexpr auto kApplyDriveStep = kApplyDriftOffset;
// Current translation += the pending offset (+108 .. +116); the kind word is not touched.
inline constexpr vdk::guest::Entry<0x821B1320, void(uint32_t record)> kAddPositionOffset;
inline constexpr auto kApplyRequestedOffset = kAddPositionOffset;

// ---- Axis velocity set, add and clamp (start-frame steps)

// Sets the chosen components (behaviourFlags 0x100000, 0x200000, 0x400000) of the displacement
// to the set velocity +48 times dt; world axes when behaviourFlags has 0x8000.
inline constexpr vdk::guest::Entry<0x821B1088, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kOverrideDisplacementComponentsB;
inline constexpr auto kSetAxisVelocity = kOverrideDisplacementComponentsB;
// Adds the added velocity +392 times dt to the chosen components (0x800000, 0x1000000,
// 0x2000000); world axes when behaviourFlags has 0x10000. Extended records.
inline constexpr vdk::guest::Entry<0x821B0E60, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kOverrideDisplacementComponentsC;
inline constexpr auto kAddAxisVelocity = kOverrideDisplacementComponentsC;
// Limits each start-frame component of the displacement to the speed limit (+368 .. +376) times
// dt, keeping its sign. Extended records.
inline constexpr vdk::guest::Entry<0x821B14A0, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kShapeDisplacementInStartFrame;
inline constexpr auto kClampAxisSpeed = kShapeDisplacementInStartFrame;

// ---- Damping and the grid

// Up to two blends of the displacement with the inertia displacement (behaviourFlags 0x400 with
// the factors +332; behaviourFlags 0x20 with stateFlags 0x20000 and the factors +352 times the
// shaped ground factor), each snapped to the grid. Extended records.
inline constexpr vdk::guest::Entry<0x821B0880, void(uint32_t record, float dt, uint32_t start,
                                                    uint32_t start_inverse)>
    kApplyRateSteps;
inline constexpr auto kApplyStepDamping = kApplyRateSteps;
// One blend: per start-frame axis w = d + (velocity * dt - self-propelled - d) * f, fused; the
// result snapped to the grid of the update rate and placed from the previous translation.
inline constexpr vdk::guest::Entry<0x821B0610,
                                   void(uint32_t record, float dt, float fx, float fy, float fz,
                                        uint32_t start, uint32_t start_inverse)>
    kDampStepDisplacement;
// Each component of the three floats at v becomes kTruncateToMultiple(component, step).
void SnapVectorToGrid(uint32_t v, float step);
// The grid step of the update rate r = 1 / dt: E * (D * (r - B) + C * (A - r)) with the
// constants of steps_records.h.
float GridStepForTimeStep(float dt);

// ---- Plane constraints

// While the extended record's constraint normal (+440) is not zero: removes the displacement's
// part along it, then the velocity from the displacement.
inline constexpr vdk::guest::Entry<0x821B99B8, void(uint32_t record, float dt)>
    kCountdownBehaviour20;
inline constexpr auto kConstrainStepToPlane = kCountdownBehaviour20;
// Per axis whose barrier bit is set (behaviourFlags 0x4000000, 0x8000000, 0x10000000): when the
// barrier (+404, +408, +412) lies in [min, max) of the previous and current coordinate, the
// current coordinate becomes the start position's. Extended records.
inline constexpr vdk::guest::Entry<0x821B1358, void(uint32_t record, uint32_t start_position)>
    kStopAtAxisPlanes;
inline constexpr auto kApplyPlaneBarriers = kStopAtAxisPlanes;

// ---- Motion lean

// Full records: the lean angle (+480) follows speed times the turn of the axes, smoothed by
// +472; the current transform turns by the change about (0, 1, 0) through the pivot +476 along
// its Z axis. dt is not read.
inline constexpr vdk::guest::Entry<0x821B0990, void(uint32_t record, float dt)> kApplyTurnStep;
inline constexpr auto kUpdateMotionLean = kApplyTurnStep;

// ---- Position and velocity of the record

// T's translation = a + b (all six inputs read first, so a or b may be T's own translation).
inline constexpr vdk::guest::Entry<0x821B05A0, void(uint32_t transform, uint32_t a, uint32_t b)>
    kSetTransformTranslationSum;
inline constexpr auto kSetTranslationToSum = kSetTransformTranslationSum;
// velocity = (current - previous translation) * (1.0 / dt).
inline constexpr vdk::guest::Entry<0x821B25A0, void(uint32_t record, float dt)>
    kComputeVelocityFromDisplacement;
inline constexpr auto kUpdateVelocityFromStep = kComputeVelocityFromDisplacement;
// The current translation becomes the point; the previous transform moves by the same offset.
inline constexpr vdk::guest::Entry<0x821B27B0, void(uint32_t record, uint32_t point)>
    kPlaceMotionRecord;
inline constexpr auto kMoveCurrentPositionTo = kPlaceMotionRecord;
// kPlaceMotionRecord with the transform's translation.
inline constexpr vdk::guest::Entry<0x821B28A8, void(uint32_t record, uint32_t transform)>
    kPlaceMotionRecordAtTransform;
// out = (current - previous translation) / n; the current translation goes back to the previous.
inline constexpr vdk::guest::Entry<0x821B3548, void(uint32_t out, uint32_t record, int32_t n)>
    kRewindMotionStep;

// ---- Scalar routines

// value / step truncated toward zero to a whole number (saturating like the console's
// conversion: NaN and below-range give -2^31, 2^31 and up 2^31 - 1), times step.
inline constexpr vdk::guest::Entry<0x821B1AE0, float(float value, float step)> kTruncateToMultiple;
inline constexpr auto kQuantizeToStep = kTruncateToMultiple;
// Below 1.0: 1 - (1 - x)^4 for x above 0.0, else 0.0; x itself from 1.0 up (and for NaN). With
// the low byte of correction set and the frame scale away from its reference, raised to the
// power (rate constant * frame scale).
inline constexpr vdk::guest::Entry<0x821B29D8, float(float x, uint32_t correction)>
    kEaseOutFraction;
inline constexpr auto kShapeDampingFactor = kEaseOutFraction;
// The float at +20 of the record, and the same with its sign bit flipped.
inline constexpr vdk::guest::Entry<0x821B4B30, float(uint32_t record)> kGetFloatAt20;
inline constexpr vdk::guest::Entry<0x821B4B10, float(uint32_t record)> kGetNegatedFloatAt20;

}  // namespace tavo::motion::camera
