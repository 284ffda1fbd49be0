// Rate meters: the ten-bucket window update and its readers.
#include "online/core_runtime/statistics/rate_meter.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lock.h"
#include "online/core_runtime/statistics/statistics_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

RateMeterRecord& Meter(uint32_t meter) {
  return At<RateMeterRecord>(meter);
}

// The bucket width; a window below ten milliseconds (which no framework meter has) is taken as
// buckets of one millisecond rather than a division by zero.
uint64_t BucketWidth(const RateMeterRecord& meter) {
  const uint64_t width = meter.window / kRateMeterBuckets;
  return width == 0 ? 1 : width;
}

// a / b, through the 32-bit divide when both fit in 32 bits (the same quotient, at a fraction of
// the 64-bit divide's cost; millisecond readings fit for the first 49 days).
uint64_t Quotient(uint64_t a, uint64_t b) {
  if (((a | b) >> 32) == 0) return static_cast<uint32_t>(a) / static_cast<uint32_t>(b);
  return a / b;
}

void Update(RateMeterRecord& meter, uint64_t now, uint32_t amount) {
  const uint64_t window = meter.window;
  const uint64_t width = BucketWidth(meter);
  const uint64_t last = meter.last_time;
  const uint32_t current = static_cast<uint32_t>(Quotient(now, width) % kRateMeterBuckets);
  if (now - last >= window) {
    for (vdk::be_u32& bucket : meter.buckets)
      bucket = 0;
  } else if (now != last) {  // at the same time as the last update no bucket has passed
    // Only the two bucket indices are compared: a gap of exactly ten bucket numbers clears none.
    const uint32_t previous = static_cast<uint32_t>(Quotient(last, width) % kRateMeterBuckets);
    for (uint32_t i = 0; i < kRateMeterBuckets; ++i) {
      const bool passed = current > previous ? (i > previous && i <= current)
                                             : current < previous && (i <= current || i > previous);
      if (passed) meter.buckets[i] = 0;
    }
  }
  meter.total = meter.total + amount;
  vdk::be_u32& bucket = meter.buckets[current];
  bucket = bucket + amount;
  meter.last_time = now;
  uint32_t sum = 0;
  for (const vdk::be_u32& each : meter.buckets)
    sum += each;
  meter.window_sum = sum;
  if (now - meter.start_time > window) {
    if (sum < meter.window_min) meter.window_min = sum;
    if (sum > meter.window_max) meter.window_max = sum;
  }
}

}  // namespace

void RateMeterAdd(uint32_t meter, uint64_t now, uint32_t amount) {
  vdk::guest::Enter<"RateMeterAdd">();
  // StatisticsLockAddress has logged a lock guest memory refused; the update still counts.
  const FrameworkScopedLock lock(StatisticsLockAddress());
  Update(Meter(meter), now, amount);
}

void RateMeterAddEach(std::span<const RateMeterAddition> additions, uint64_t now) {
  vdk::guest::Enter<"RateMeterAddEach">();
  const FrameworkScopedLock lock(StatisticsLockAddress());
  for (const RateMeterAddition& addition : additions) {
    if (addition.meter != 0) Update(Meter(addition.meter), now, addition.amount);
  }
}

namespace {

// A reader: the meter brought up to date, then its field read after the lock is left.
uint32_t ReadAfterUpdate(uint32_t meter, uint64_t now, vdk::be_u32 RateMeterRecord::*field) {
  RateMeterAdd(meter, now, 0);
  return Meter(meter).*field;
}

}  // namespace

uint32_t RateMeterTotal(uint32_t meter, uint64_t now) {
  vdk::guest::Enter<"RateMeterTotal">();
  return ReadAfterUpdate(meter, now, &RateMeterRecord::total);
}

uint32_t RateMeterMinimum(uint32_t meter, uint64_t now) {
  vdk::guest::Enter<"RateMeterMinimum">();
  return ReadAfterUpdate(meter, now, &RateMeterRecord::window_min);
}

uint32_t RateMeterMaximum(uint32_t meter, uint64_t now) {
  vdk::guest::Enter<"RateMeterMaximum">();
  return ReadAfterUpdate(meter, now, &RateMeterRecord::window_max);
}

uint32_t RateMeterWindowSum(uint32_t meter, uint64_t now) {
  vdk::guest::Enter<"RateMeterWindowSum">();
  return ReadAfterUpdate(meter, now, &RateMeterRecord::window_sum);
}

float RateMeterAverage(uint32_t meter, uint64_t now) {
  vdk::guest::Enter<"RateMeterAverage">();
  RateMeterAdd(meter, now, 0);
  const RateMeterRecord& record = Meter(meter);
  const uint64_t elapsed = now - record.start_time;
  const uint64_t window = record.window;
  if (elapsed <= window) return kRateMeterAverageBeforeWindow;
  // The whole count of windows (a window of 0 counts milliseconds), converted as it is: cut to
  // 32 bits, a count of 2^32 windows would divide by zero.
  const uint64_t periods = elapsed / (window == 0 ? 1 : window);
  const auto total = static_cast<float>(static_cast<double>(static_cast<uint32_t>(record.total)));
  return total / static_cast<float>(periods);
}

void RateMeterRestart(uint32_t meter, uint64_t start, uint64_t window) {
  vdk::guest::Enter<"RateMeterRestart">();
  RateMeterRecord& record = At<RateMeterRecord>(meter);
  record.total = 0;
  record.window_max = 0;
  record.window_sum = 0;
  for (auto& bucket : record.buckets)
    bucket = 0;
  record.last_time = 0;
  record.window_min = 0xFFFFFFFFu;
  record.start_time = start;
  if (window != 0) record.window = window;
}

}  // namespace tavo::online::core_runtime
