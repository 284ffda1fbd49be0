// The motion-object accessors: small reads and changes of a moving object's record for other
// subsystems (the motion record's layout belongs to the camera and motion subsystem).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/camera/camera_api.h"

namespace tavo::effects::classes {

// Unless the record ignores outside changes (bit 0x80 of +12), composes its transform (+204) with
// the rotation whose three rows of three floats start at rotation, then turns it about its pivot
// when bit 0x4 of +12 is set. Also ApplyMotionRotation.
inline constexpr auto kRotateMotionObject = motion::camera::kApplyMotionRotation;
// Stores speed as the first velocity component (+60); a record in state 1 moves to state 2.
inline constexpr vdk::guest::Entry<0x821AC320, void(uint32_t motion, float speed)>
    kSetMotionSpeedX;
// The words at +4 and +36 of the record.
inline constexpr vdk::guest::Entry<0x821AC340, uint32_t(uint32_t motion)> kGetMotionWordAt4;
inline constexpr vdk::guest::Entry<0x821AC348, uint32_t(uint32_t motion)> kGetMotionWordAt24;
// 1 when the count at +636 is nonzero, else 0.
inline constexpr vdk::guest::Entry<0x821AC350, uint32_t(uint32_t motion)> kHasMotionItems;
// Copies the translation of the transform into the record's position (+416).
inline constexpr vdk::guest::Entry<0x821AC3E8, void(uint32_t motion, uint32_t transform)>
    kStoreMotionPosition;
// Sets the transform's scale from the record's scale (+72); the scale setter's result is
// passed back unchanged.
inline constexpr vdk::guest::Entry<0x821AC408, void(uint32_t motion, uint32_t transform)>
    kApplyMotionScale;

// Unless the motion record ignores outside changes (bit 0x80 of its word +12), copies the three
// axis vectors into the record (+0x120 to +0x140) and sets bit 0x20000000 of its word +8. Also
// known as MotionSetAxes.
inline constexpr vdk::guest::Entry<0x821AC230,
                                   void(uint32_t motion, uint32_t x, uint32_t y, uint32_t z)>
    kSetMotionAxes;
// When the motion record's stateFlags (+12) has 0x800: out = the inverse of in, and 0x800 is
// cleared; else nothing. Also EnsureStartInverse.
inline constexpr vdk::guest::Entry<0x821AC418, void(uint32_t motion, uint32_t out, uint32_t in)>
    kRefreshInverseTransform;
inline constexpr auto kEnsureStartInverse = kRefreshInverseTransform;
// 0 when each scale component of the motion record (+72, +76, +80, in that order) lies within
// the image's tolerance of 1.0, else 1 (a NaN component gives 1). Also IsScaled.
inline constexpr vdk::guest::Entry<0x821AC360, uint32_t(uint32_t motion)> kHasNonUnitScale;
inline constexpr auto kIsScaled = kHasNonUnitScale;

}  // namespace tavo::effects::classes
