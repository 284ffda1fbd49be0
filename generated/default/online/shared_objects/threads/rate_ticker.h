// The rate ticker (shared_objects_thread_records.h): a rate in events per second turned into a
// period in milliseconds, a timing record and a private one-event wake-up object its user sleeps
// on between ticks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/shared_objects/threads/framework_threads.h"

namespace tavo::online::shared_objects {

// Slot 0 of the ticker's class, its deleting destructor (in the threads' run of methods).
inline constexpr vdk::guest::Entry<kThreadMethods.Address(8), uint32_t(uint32_t, uint32_t)>
    kRateTickerDeleteEntry;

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
// destroyed and freed (category 3), both words cleared; a ticker without one is left as it is. The
// timing record holds nothing to release.
void RateTickerDestroy(uint32_t ticker);
// RateTickerDestroy, then with bit 0 of flags the ticker goes back (category 3). Returns it.
uint32_t RateTickerDeletingDestroy(uint32_t ticker, uint32_t flags);

}  // namespace tavo::online::shared_objects
