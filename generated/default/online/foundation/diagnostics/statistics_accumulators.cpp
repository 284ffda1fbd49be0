// Minimum/maximum accumulators and sample statistics readings.
#include "online/foundation/diagnostics/statistics_accumulators.h"

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "online/foundation/diagnostics/diagnostics_records.h"
#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::foundation {
namespace {

using strings::SampleStatistics;
using vdk::guest::At;

// The callers pass the owner's address, so the offset is added here and must not be added by them
// as well.
MinMaxAccumulator& AccumulatorOf(uint32_t owner) {
  return At<MinMaxAccumulator>(owner + kMinMaxAccumulatorOffset);
}

}  // namespace

void MinMaxAdd(uint32_t owner, uint32_t sample) {
  vdk::guest::Enter<"MinMaxAdd">();
  MinMaxAccumulator& record = AccumulatorOf(owner);
  record.sum = record.sum + sample;
  record.count = record.count + 1;
  // A sample equal to a reset value needs no store: 0 leaves the maximum at 0 and 0xFFFFFFFF
  // leaves the minimum as it is, and both are then correct.
  if (sample < record.minimum) record.minimum = sample;
  if (record.maximum < sample) record.maximum = sample;
}

void MinMaxReset(uint32_t owner) {
  vdk::guest::Enter<"MinMaxReset">();
  MinMaxAccumulator& record = AccumulatorOf(owner);
  // The extremes start at the far ends of the range so that real samples replace them. Until then
  // the minimum is above the maximum, so readers should check the count first.
  record.minimum = 0xFFFFFFFFu;
  record.maximum = 0;
  record.sum = 0;
  record.count = 0;
}

double SampleStatsMean(uint32_t statistics) {
  vdk::guest::Enter<"SampleStatsMean">();
  const SampleStatistics& record = At<SampleStatistics>(statistics);
  const uint32_t count = record.count;
  if (count == 0) return kEmptyMean;
  return static_cast<double>(record.sum.get()) / static_cast<double>(count);
}

double SampleStatsVariance(uint32_t statistics) {
  vdk::guest::Enter<"SampleStatsVariance">();
  const SampleStatistics& record = At<SampleStatistics>(statistics);
  const uint32_t count = record.count;
  if (count < 2) return kEmptyVariance;
  // The mean cannot be the empty answer here, as the count is at least 2.
  const double mean = SampleStatsMean(statistics);
  const double n = static_cast<double>(count);
  const double squares = static_cast<double>(record.sum_of_squares.get());
  // -((n x mean) x mean - squares), the product with the difference fused.
  const double spread = vdk::ppc::NegativeMultiplySubtract(n * mean, mean, squares);
  // Samples 2, 4 and 6 have sum 12, mean 4 and squares 56; the spread is 56 - 12 x 4 = 8, and
  // divided by 2 the variance is 4.
  return spread / static_cast<double>(count - 1);
}

uint64_t SampleStatsSum(uint32_t statistics) {
  return At<SampleStatistics>(statistics).sum;
}
uint64_t SampleStatsThird(uint32_t statistics) {
  return At<SampleStatistics>(statistics).minimum;
}
uint64_t SampleStatsFourth(uint32_t statistics) {
  return At<SampleStatistics>(statistics).maximum;
}
uint64_t SampleStatsFifth(uint32_t statistics) {
  return At<SampleStatistics>(statistics).last;
}
uint32_t SampleStatsCount(uint32_t statistics) {
  return At<SampleStatistics>(statistics).count;
}
// The limit shares its storage with the record's period, so setting one changes the other.
void SampleStatsSetLimit(uint32_t statistics, uint32_t limit) {
  At<SampleStatistics>(statistics).period_ms = limit;
}
uint32_t SampleStatsValue(uint32_t statistics) {
  return At<SampleStatistics>(statistics).name;
}
// Returns the id word, not the latest sample; SampleStatsFifth reads that.
uint32_t SampleStatsLast(uint32_t statistics) {
  return At<SampleStatistics>(statistics).id;
}
// Only one byte is written, so the other three bytes of its word keep their values. In big-endian
// order it is the word's lowest byte.
void SampleStatsSetFlag(uint32_t statistics, uint8_t flag) {
  At<vdk::be_u8>(statistics + kSampleStatsFlagOffset) = flag;
}

}  // namespace tavo::online::foundation
