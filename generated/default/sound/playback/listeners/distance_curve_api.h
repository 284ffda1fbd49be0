// Distance curves: evaluation through the distance table, the setter and getters, the table's
// accessors, and a float byte swap kept beside them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/listeners/distance_curve_records.h"

namespace tavo::sound::playback {

using CurvePtr = vdk::GuestPtr<objects::SoundDistanceCurve>;

// The near value (0.0) up to the near distance, the far value from the far distance on, and
// between them the table entry reached by moving from the far value's place towards entry 127.
inline constexpr vdk::guest::Entry<0x8215B228, float(CurvePtr curve, float distance)>
    kSoundDistanceCurveEvaluate;
inline constexpr vdk::guest::Entry<0x8215B218, void(CurvePtr curve, float near_distance,
                                                    float far_distance, float far_value)>
    kSoundDistanceCurveSet;
inline constexpr vdk::guest::Entry<0x8215B1A8, float(CurvePtr curve)> kSoundDistanceCurveGetFar;
inline constexpr vdk::guest::Entry<0x8215B1B0, float(CurvePtr curve)> kSoundDistanceCurveGetNear;
inline constexpr vdk::guest::Entry<0x8215B1B8, float(CurvePtr curve)>
    kSoundDistanceCurveGetFarValue;
// Entry `index` of the table (the address wraps at 32 bits; callers pass 0..127).
inline constexpr vdk::guest::Entry<0x8215B1C0, float(uint32_t index)> kSoundDistanceTableValue;
// The smallest i in 0..126 whose entry i + 1 is greater than the value; 127 when none is.
inline constexpr vdk::guest::Entry<0x8215B1D8, uint32_t(float value)> kSoundDistanceTableFind;
// The float whose bit pattern is the argument's with its bytes reversed.
inline constexpr vdk::guest::Entry<0x8215B170, float(float value)> kSoundFloatByteSwap;

}  // namespace tavo::sound::playback
