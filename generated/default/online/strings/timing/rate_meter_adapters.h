// Rate meters fed and read with the framework clock: counting and uncounting an amount, the
// traffic statistics block (13 meters in a row, by index) and one statistic of a meter by kind,
// after bringing the meter up to the current time (core_runtime/statistics/rate_meter.h).
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The traffic statistics block: kTrafficStatsMeterCount rate meters of kRateMeterSize bytes.
inline constexpr uint32_t kTrafficStatsMeterCount = 13;
inline constexpr uint32_t kRateMeterSize = 112;

// RateMeterAdd(meter, now, amount) / RateMeterAdd(meter, now, -amount) (modulo 2^32).
void RateMeterCount(uint32_t meter, uint32_t amount, uint64_t now);
void RateMeterUncount(uint32_t meter, uint32_t amount, uint64_t now);

// Each of the 13 meters restarted at a reading of its own: buckets, window sum, total and
// maximum 0, minimum 0xFFFFFFFF, last sample 0, start = the reading; links, id, name, window
// length and flags kept.
void TrafficStatsReset(uint32_t stats);
// RateMeterAdd(meter `index`, now, amount) for an index up to 12; any other index changes nothing.
void TrafficStatsAdd(uint32_t stats, uint32_t index, uint32_t amount);
// The same at a time the caller read (one reading for several meters counted together).
void TrafficStatsAddAt(uint32_t stats, uint32_t index, uint32_t amount, uint64_t now);
// The guest address of meter `index` of the block (0 for an index past the block's meters).
uint32_t TrafficStatsMeter(uint32_t stats, uint32_t index);

// Statistic kinds of RateMeterStatistic.
inline constexpr uint32_t kRateMeterWindowSum = 1;
inline constexpr uint32_t kRateMeterAveragePerWindow = 2;
inline constexpr uint32_t kRateMeterMinimum = 3;
inline constexpr uint32_t kRateMeterMaximum = 4;
inline constexpr uint32_t kRateMeterTotal = 5;
// What kind 2 adds to the average before truncating it: rounds to the nearest integer.
inline constexpr float kRateMeterRoundingOffset = 0.5f;

// One statistic of the meter at the current time: kinds 1, 3, 4 and 5 update with an amount of 0
// and read the field; kind 2 is the average per window plus kRateMeterRoundingOffset, truncated
// toward zero (saturating: NaN gives the most negative 64-bit value), its low 32 bits. Any other
// kind answers 0 without touching the meter. A window length of 0 counts windows of one
// millisecond instead of dividing by zero.
uint32_t RateMeterStatistic(uint32_t meter, uint32_t kind);
// The truncation kind 2 uses: toward zero, NaN and values below -2^63 to INT64_MIN, 2^63 and
// above to INT64_MAX.
int64_t TruncateToInt64Saturating(float value);

}  // namespace tavo::online::strings
