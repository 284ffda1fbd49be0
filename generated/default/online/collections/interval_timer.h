// The interval timer (collections_timer_records.h): a time-out in milliseconds from a start time,
// a mode saying what a check after expiry does, and a text. Constructed idle with the
// construction time as its start, armed with a time-out and a mode, reset to idle. The owner
// serialises its use; no lock is taken.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// The class: slot 0 its deleting destructor (the text released, then category 3 on flag bit 0).
uint32_t IntervalTimerTable();
// The text a new timer holds.
inline constexpr char kIntervalTimerInitialText[] = "interval timer";

// Time-out 0, mode 0, the text a copy of the initial text, start = now. Returns `timer`. The
// image's second copy of the constructor is IntervalTimerInitAlt.
uint32_t IntervalTimerInit(uint32_t timer);
inline uint32_t IntervalTimerInitAlt(uint32_t timer) {
  return IntervalTimerInit(timer);
}
// Mode 0, time-out 0, the text the empty text (string assignment from the framework's empty
// text), start 0. The image's second copy is IntervalTimerResetAlt.
void IntervalTimerReset(uint32_t timer);
inline void IntervalTimerResetAlt(uint32_t timer) {
  IntervalTimerReset(timer);
}
// A reset, then start = now, mode = `mode`, time-out = `timeout_ms`: re-arming restarts the
// interval.
void IntervalTimerArm(uint32_t timer, int32_t timeout_ms, uint32_t mode);
// The destructor body: the class's table back in the timer (a derived class's destructor ends
// here too), then the text's block released.
void IntervalTimerDestroy(uint32_t timer);

}  // namespace tavo::online::collections
