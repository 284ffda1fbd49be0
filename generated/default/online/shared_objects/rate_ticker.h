// The rate ticker (shared_objects_thread_records.h): a rate in events per second turned into a
// period in milliseconds, a timing record and a private one-event wake-up object its user sleeps
// on between ticks.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// The reference rate that gives a period of 0, and the milliseconds per second the period is
// worked from.
inline constexpr float kTickerReferenceRate = 0.0f;
inline constexpr float kTickerMillisecondsPerSecond = 1000.0f;

// The ticker's class table.
uint32_t RateTickerTable();
// The period of `rate`: 0 for the reference rate; otherwise 1000 / rate in single precision,
// truncated toward zero through a 64-bit conversion that saturates (a NaN gives the most negative
// value) and cut to its low 32 bits.
int32_t RateTickerPeriod(float rate);
// The table; the timing record built (stopped, started now); the rate; the period; flag2 0,
// active 1; a new one-event wake-up object (category 3) and its only slot's wait record. When the
// object cannot be had (logged) both words stay 0. Returns the ticker.
uint32_t RateTickerInit(uint32_t ticker, float rate);
// With an event object: the wait record's slot given back (when it is set), the event object
// destroyed and freed (category 3), both words cleared; a ticker without one is left as it is. The timing record
// holds nothing to release.
void RateTickerDestroy(uint32_t ticker);

}  // namespace tavo::online::shared_objects
