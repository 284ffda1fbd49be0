// The motion-object accessors: small reads and changes of a moving object's record for other
// subsystems (the motion record's layout belongs to the camera and motion subsystem).
// SetMotionAxes, RefreshInverseTransform and HasNonUnitScale are in classes_api.h.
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

}  // namespace tavo::effects::classes
