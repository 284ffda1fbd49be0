// The float sample summary: a FloatBlock (numbers/numbers_records.h) read as count, sum,
// maximum, minimum and an embedded SmoothedAverage (average, smoothing, total weight) from +16.
// FloatBlockReset empties it keeping the smoothing. Its owners reach FloatBlockInit and
// FloatBlockAddSample through their method tables, so each has an address of its own.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::core_runtime {

// The smoothing weight FloatBlockInit stores: once warmed up, a new sample moves the average a
// tenth of the way.
inline constexpr float kDefaultSmoothing = 0.1f;
// Where the SmoothedAverage lies in a FloatBlock.
inline constexpr uint32_t kFloatBlockAverageOffset = 16;

// The first word and the five floats 0; the word between the fourth and the fifth float kept.
void FloatBlockReset(uint32_t block);
// count 0, the floats 0, smoothing kDefaultSmoothing.
void FloatBlockInit(uint32_t block);
// The first sample sets maximum and minimum, later ones move them (a NaN moves neither); the
// average takes the sample (SmoothedAverageAdd); count + 1; sum + sample in single precision.
void FloatBlockAddSample(uint32_t block, float sample);

inline constexpr vdk::own::Block kDiagnosticsMethods = MethodRun(43, MethodGroup::kDiagnostics);
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(0), void(uint32_t)>
    kFloatBlockInitEntry;
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(1), void(uint32_t, float)>
    kFloatBlockAddSampleEntry;

}  // namespace tavo::online::core_runtime
