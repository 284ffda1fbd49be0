// Small numeric routines that connection-side objects embed, called under their owners' locks:
// the integer smoothed mean-and-deviation estimator (the fixed-point arithmetic of RFC 6298's
// round-trip estimator, gains 1/8 and 1/4, the deviation starting at 0), a weighted running
// average of floats, a budget word drawn down, and a count clamped to its maximum. Records:
// diagnostics_records.h; addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/ppc/fpu.h>

namespace tavo::online::foundation {

// The weighted step of the framework's running averages, in single precision: total = total +
// weight; the sample's share is weight / total while the total is below 1 (the plain mean so
// far), else its weight; average = (1 - share) x average + share x sample, the first product
// fused with the sum. Returns the new average.
inline float WeightedAverageStep(float average, float sample, float weight, float& total) {
  const float accumulated = total + weight;
  const float share = 1.0f > accumulated ? weight / accumulated : weight;
  total = accumulated;
  return vdk::ppc::Fmadd(1.0f - share, average, share * sample);
}

// lastSample = sample, scaledMean = 8 x sample (modulo 2^32), scaledDeviation 0.
void SmoothedEstimatorInit(uint32_t estimator, uint32_t sample);
// err = sample - mean; scaledMean += err; scaledDeviation += |err| - scaledDeviation / 4 (the
// sign of err read as a signed 32-bit value); lastSample = sample. Unsigned 32-bit arithmetic.
void SmoothedEstimatorUpdate(uint32_t estimator, uint32_t sample);
// scaledMean >> 3 and scaledDeviation >> 2.
uint32_t SmoothedEstimatorMean(uint32_t estimator);
uint32_t SmoothedEstimatorDeviation(uint32_t estimator);

// The initial average and weight, and the weight from which samples enter with their own weight.
inline constexpr float kRunningAverageStart = 0.0f;
inline constexpr float kRunningAverageLimit = 1.0f;
// average = total weight = kRunningAverageStart.
void RunningAverageInit(uint32_t average);
// One WeightedAverageStep of the sample with its weight.
void RunningAverageAdd(uint32_t average, float sample, float weight);

// The budget word at `budget`: above amount (unsigned), drawn down by it and false; else true
// (exhausted), unchanged.
bool ConsumeBudget(uint32_t budget, uint32_t amount);
// The count pair at `pair` (0: false): the current count clamped to the maximum (unsigned), then
// whether it is above 12.
bool ClampAndCheckCount(uint32_t pair);
inline constexpr uint32_t kCountThreshold = 12;

}  // namespace tavo::online::foundation
