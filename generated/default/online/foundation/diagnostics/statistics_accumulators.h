// Two accumulators that summarise series of samples for the objects embedding them: minimum,
// maximum, sum and count of u32 samples (MinMaxAccumulator, diagnostics_records.h),
// and the readings of a SampleStatistics record (strings/timing/strings_timing_records.h: its sums,
// extremes, count and the words after them), with its mean and sample variance.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// --- MinMaxAccumulator (operations take its owner's address; the record is at +12) ----------

// sum += sample (modulo 2^32), count += 1; then minimum and maximum (unsigned), the minimum
// tested first, so the first sample after a reset sets both.
void MinMaxAdd(uint32_t owner, uint32_t sample);
// minimum 0xFFFFFFFF, maximum, sum and count 0.
void MinMaxReset(uint32_t owner);

// --- SampleStatistics readings --------------------------------------------------------------

// What the mean and the variance answer without enough samples.
inline constexpr double kEmptyMean = 0.0;
inline constexpr double kEmptyVariance = 0.0;

// sum / count in double; kEmptyMean for count 0.
double SampleStatsMean(uint32_t statistics);
// (sum of squares - count x mean x mean) / (count - 1), the three-term product and difference
// one fused step; kEmptyVariance for a count below 2.
double SampleStatsVariance(uint32_t statistics);

// The sum, and the third, fourth and fifth totals (the minimum, maximum and last sample).
uint64_t SampleStatsSum(uint32_t statistics);
uint64_t SampleStatsThird(uint32_t statistics);
uint64_t SampleStatsFourth(uint32_t statistics);
uint64_t SampleStatsFifth(uint32_t statistics);
uint32_t SampleStatsCount(uint32_t statistics);
// The words after the count: the limit word (the period), the value word (the name) and the last
// word (the id).
void SampleStatsSetLimit(uint32_t statistics, uint32_t limit);
uint32_t SampleStatsValue(uint32_t statistics);
uint32_t SampleStatsLast(uint32_t statistics);
// Stores the flag byte, the fourth byte of the word after the value word (+63).
void SampleStatsSetFlag(uint32_t statistics, uint8_t flag);
inline constexpr uint32_t kSampleStatsFlagOffset = 63;

}  // namespace tavo::online::foundation
