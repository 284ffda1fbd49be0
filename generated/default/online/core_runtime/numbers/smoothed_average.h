// The smoothed average (numbers_records.h): the plain mean of its first samples, then a moving
// average. Records are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Adds one sample, in single precision: w = smoothing; total = total_weight + w; while total is
// below 1, w = w / total (the plain mean so far); total_weight = total; average = (1 - w) x
// average + w x sample, the first product fused with the sum.
void SmoothedAverageAdd(uint32_t average, float sample);

}  // namespace tavo::online::core_runtime
