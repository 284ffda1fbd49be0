// Rate meter adapters: counting with a time, the traffic statistics block and RateMeterStatistic.
#include "online/strings/timing/rate_meter_adapters.h"

#include <cmath>
#include <limits>

#include <vdk/guest/guest.h>

#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// MeterOf steps through the block by kRateMeterSize, so a record of any other size must stop the
// build here.
static_assert(sizeof(core_runtime::RateMeterRecord) == kRateMeterSize);

// Plain address arithmetic without a range check; callers keep index below 13. Index 12 lies 12 *
// 112 = 1344 bytes past stats.
uint32_t MeterOf(uint32_t stats, uint32_t index) {
  return stats + index * kRateMeterSize;
}

}  // namespace

void RateMeterCount(uint32_t meter, uint32_t amount, uint64_t now) {
  vdk::guest::Enter<"RateMeterCount">();
  core_runtime::RateMeterAdd(meter, now, amount);
}

void RateMeterUncount(uint32_t meter, uint32_t amount, uint64_t now) {
  vdk::guest::Enter<"RateMeterUncount">();
  // Unsigned wrap-around makes the subtraction: an amount of 5 is passed as 0xFFFFFFFB, which
  // lowers a 32-bit sum by 5.
  core_runtime::RateMeterAdd(meter, now, 0u - amount);
}

void TrafficStatsReset(uint32_t stats) {
  vdk::guest::Enter<"TrafficStatsReset">();
  for (uint32_t i = 0; i < kTrafficStatsMeterCount; ++i) {
    // A window length of 0 keeps the meter's own.
    core_runtime::RateMeterRestart(MeterOf(stats, i), CurrentTime(), 0);
  }
}

void TrafficStatsAdd(uint32_t stats, uint32_t index, uint32_t amount) {
  vdk::guest::Enter<"TrafficStatsAdd">();
  // Without this test an index of 13 or more would count into memory behind the block.
  if (index >= kTrafficStatsMeterCount) return;
  core_runtime::RateMeterAdd(MeterOf(stats, index), CurrentTime(), amount);
}

void TrafficStatsAddAt(uint32_t stats, uint32_t index, uint32_t amount, uint64_t now) {
  vdk::guest::Enter<"TrafficStatsAddAt">();
  if (index >= kTrafficStatsMeterCount) return;
  core_runtime::RateMeterAdd(MeterOf(stats, index), now, amount);
}

uint32_t TrafficStatsMeter(uint32_t stats, uint32_t index) {
  return index < kTrafficStatsMeterCount ? MeterOf(stats, index) : 0;
}

int64_t TruncateToInt64Saturating(float value) {
  constexpr float kTwoTo63 = 9223372036854775808.0f;
  // NaN needs its own test, since every comparison with it is false and it would reach the cast,
  // which C++ leaves undefined for it.
  if (std::isnan(value) || value < -kTwoTo63) return std::numeric_limits<int64_t>::min();
  if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(value);
}

uint32_t RateMeterStatistic(uint32_t meter, uint32_t kind) {
  vdk::guest::Enter<"RateMeterStatistic">();
  // Kind 0 wraps to 0xFFFFFFFF, so one comparison rejects both 0 and anything above 5.
  if (kind - 1 > 4) return 0;
  const uint64_t now = CurrentTime();
  if (kind == kRateMeterAveragePerWindow) {
    const float average = core_runtime::RateMeterAverage(meter, now);
    const auto rounded = static_cast<float>(static_cast<double>(average) +
                                            static_cast<double>(kRateMeterRoundingOffset));
    // Averages of 2.4 and 2.5 give 2 and 3. NaN ends as 0, the low half of INT64_MIN.
    return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64Saturating(rounded)));
  }
  // Counting 0 moves the meter's windows up to now; the fields are read only after that.
  core_runtime::RateMeterAdd(meter, now, 0);
  const core_runtime::RateMeterRecord& record = At<core_runtime::RateMeterRecord>(meter);
  switch (kind) {
    case kRateMeterWindowSum:
      return record.window_sum;
    case kRateMeterMinimum:
      return record.window_min;
    case kRateMeterMaximum:
      return record.window_max;
    // Only kind 5 gets here: the range test and the average branch took the others.
    default:
      return record.total;
  }
}

}  // namespace tavo::online::strings
