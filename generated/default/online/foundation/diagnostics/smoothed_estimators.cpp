// Smoothed estimators, the running average, budgets and clamped counts.
#include "online/foundation/diagnostics/smoothed_estimators.h"

#include <vdk/guest/guest.h>

#include "online/foundation/diagnostics/diagnostics_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

void SmoothedEstimatorInit(uint32_t estimator, uint32_t sample) {
  vdk::guest::Enter<"SmoothedEstimatorInit">();
  SmoothedEstimator& record = At<SmoothedEstimator>(estimator);
  record.last_sample = sample;
  // The mean is kept times 8 so that its fraction survives integer arithmetic: a sample of 100 is
  // stored as 800. From 0x20000000 on, the product wraps.
  record.scaled_mean = sample * 8u;
  record.scaled_deviation = 0;
}

void SmoothedEstimatorUpdate(uint32_t estimator, uint32_t sample) {
  vdk::guest::Enter<"SmoothedEstimatorUpdate">();
  SmoothedEstimator& record = At<SmoothedEstimator>(estimator);
  const uint32_t mean = record.scaled_mean;
  // With a mean of 100 (stored 800) and a sample of 116, the error is 16. Adding it unscaled to
  // the stored 800 gives 816, a mean of 102, which is the gain of 1/8.
  uint32_t error = sample - (mean >> 3);
  record.scaled_mean = mean + error;
  // The sign is dropped only after the mean has taken the error. A sample of 84 gives 0xFFFFFFF0,
  // which lowers 800 to 784, and then counts as 16 for the deviation.
  if (static_cast<int32_t>(error) < 0) error = 0u - error;
  record.last_sample = sample;
  const uint32_t deviation = record.scaled_deviation;
  record.scaled_deviation = deviation - (deviation >> 2) + error;
}

uint32_t SmoothedEstimatorMean(uint32_t estimator) {
  return At<SmoothedEstimator>(estimator).scaled_mean >> 3;
}

uint32_t SmoothedEstimatorDeviation(uint32_t estimator) {
  return At<SmoothedEstimator>(estimator).scaled_deviation >> 2;
}

void RunningAverageInit(uint32_t average) {
  vdk::guest::Enter<"RunningAverageInit">();
  RunningAverage& record = At<RunningAverage>(average);
  record.average = kRunningAverageStart;
  record.total_weight = kRunningAverageStart;
}

void RunningAverageAdd(uint32_t average, float sample, float weight) {
  vdk::guest::Enter<"RunningAverageAdd">();
  static_assert(kRunningAverageLimit == 1.0f, "WeightedAverageStep's limit");
  RunningAverage& record = At<RunningAverage>(average);
  // A local copy, because the step updates its total through a float reference and the field is
  // big-endian. From a fresh record, sample 10 with weight 0.25 gives average 10; sample 20 with
  // the same weight then has share 0.5 and gives 15.
  float total = record.total_weight;
  record.average = WeightedAverageStep(record.average, sample, weight, total);
  record.total_weight = total;
}

bool ConsumeBudget(uint32_t budget, uint32_t amount) {
  vdk::guest::Enter<"ConsumeBudget">();
  vdk::be_u32& word = At<vdk::be_u32>(budget);
  const uint32_t left = word;
  // Equality counts as exhausted: 10 left and an amount of 10 returns true and keeps 10, while an
  // amount of 4 leaves 6.
  if (left > amount) {
    word = left - amount;
    return false;
  }
  return true;
}

bool ClampAndCheckCount(uint32_t pair) {
  vdk::guest::Enter<"ClampAndCheckCount">();
  if (pair == 0) return false;
  CountPair& record = At<CountPair>(pair);
  // The clamp is written back, not just used for the test: current 20 with maximum 15 is stored as
  // 15 and returns true. With a maximum of 12 or less the answer is always false.
  if (record.maximum < record.current) record.current = record.maximum.get();
  return record.current > kCountThreshold;
}

}  // namespace tavo::online::foundation
