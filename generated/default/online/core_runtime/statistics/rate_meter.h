// Rate meters (statistics_records.h): amounts added over the last window in ten buckets, a
// running total, the extremes of the window sum once a whole window has passed since the start,
// and the average per window since the start. Every update holds StatisticsLock; the readers
// update with an amount of 0 and read their field after the lock is left. `now` is a FrameworkTime
// in milliseconds.
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::core_runtime {

// The average a meter reports before a whole window has passed since its start.
inline constexpr float kRateMeterAverageBeforeWindow = 0.0f;

// Clears the buckets the time since the last update has passed (all of them after a window or
// more), adds `amount` (modulo 2^32) to the total and to the bucket of `now`, sums the window and,
// more than a window after the start, records the sum's extremes.
void RateMeterAdd(uint32_t meter, uint64_t now, uint32_t amount);

// One addition of several made at one time: the meter's guest address (0: none) and the amount.
struct RateMeterAddition {
  uint32_t meter;
  uint32_t amount;
};
// RateMeterAdd(meter, now, amount) for each addition in order, under one hold of the lock (the
// meters counted together, as the separate adds would count them).
void RateMeterAddEach(std::span<const RateMeterAddition> additions, uint64_t now);

uint32_t RateMeterTotal(uint32_t meter, uint64_t now);
uint32_t RateMeterMinimum(uint32_t meter, uint64_t now);  // 0xFFFFFFFF until recorded
uint32_t RateMeterMaximum(uint32_t meter, uint64_t now);
uint32_t RateMeterWindowSum(uint32_t meter, uint64_t now);
// The total divided by the whole windows since the start (single precision), or
// kRateMeterAverageBeforeWindow while no whole window has passed.
float RateMeterAverage(uint32_t meter, uint64_t now);

// total, windowMax, windowSum, the buckets and lastTime 0; windowMin all ones; startTime = start;
// window = window when non-zero. No lock.
void RateMeterRestart(uint32_t meter, uint64_t start, uint64_t window);

}  // namespace tavo::online::core_runtime
