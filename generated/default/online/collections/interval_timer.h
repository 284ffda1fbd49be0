// The timed state (collections_timer_records.h), also known as the interval timer: a state with
// a name, a time stamp and an interval, which ends once the framework clock has passed stamp +
// interval. State 1 ends once and stays ended, 2 is cleared when its end is reported, 3 is set
// again (repeats). Constructed in state 0 with the construction time as its stamp, set with an
// interval and a state, cleared. The owner serialises its use; no lock is taken. Times are
// framework milliseconds (strings/timing/framework_clock.h).
#pragma once

#include <cstdint>

#include "online/strings/timing/wait_timer.h"

namespace tavo::online::collections {

// The class: slot 0 its deleting destructor (the name released, then category 3 on flag bit 0).
uint32_t TimedStateTable();
// The name a new state holds.
inline constexpr char kIntervalTimerInitialText[] = "interval timer";

// Interval 0, state 0, stamp 0, the name a copy of the fixed default name / of the C text `name`,
// then the stamp the current framework time. Return the object.
uint32_t TimedStateInit(uint32_t object);
uint32_t TimedStateInitNamed(uint32_t object, uint32_t name);
// State and interval 0, the name emptied (assigned the empty text), the stamp now; then `state`
// and `interval` stored: setting again restarts the interval.
void TimedStateSet(uint32_t object, int32_t interval, uint32_t state);
void TimedStateSet1(uint32_t object, int32_t interval);
void TimedStateSet2(uint32_t object, int32_t interval);
void TimedStateSet3(uint32_t object, int32_t interval);
// State 0, interval 0, the name emptied, stamp 0.
void TimedStateClear(uint32_t object);
// Whether the low 32 bits of the current framework time are at or above the low 32 bits of
// stamp + interval (unsigned comparison): strings::IntervalDue, which reads the record's interval
// and stamp where the timed state keeps them.
inline constexpr auto IntervalElapsed = &strings::IntervalDue;
// When the interval has elapsed: state 2 is cleared, state 3 set again with the same interval,
// state 1 left. True when it has elapsed and the state was not 0.
bool TimedStateUpdate(uint32_t object);
// The destructor body: the class's table back in the object (a derived class's destructor ends
// here too), then the name's block released (category 9).
void TimedStateDestroy(uint32_t object);
// Slot 0: the table, TimedStateDestroy, then the object freed (category 3) on flag bit 0.
uint32_t TimedStateDelete(uint32_t object, uint32_t flags);
// `result` (a FrameworkString) a new string of the fixed name of `state`: one for 1, 2 and 3
// each, a fourth for 0 and every value above 3. Returns `result`.
uint32_t TimedStateName(uint32_t result, uint32_t object, uint32_t state);

// The fixed texts (guest addresses).
uint32_t TimedStateDefaultName();
uint32_t TimedStateNameText(uint32_t state);

// --- The interval timer's names -------------------------------------------------------------

inline uint32_t IntervalTimerTable() {
  return TimedStateTable();
}
// TimedStateInit (the image's second copy of the constructor is IntervalTimerInitAlt).
inline uint32_t IntervalTimerInit(uint32_t timer) {
  return TimedStateInit(timer);
}
inline uint32_t IntervalTimerInitAlt(uint32_t timer) {
  return TimedStateInit(timer);
}
// TimedStateClear (and its second copy).
inline void IntervalTimerReset(uint32_t timer) {
  TimedStateClear(timer);
}
inline void IntervalTimerResetAlt(uint32_t timer) {
  TimedStateClear(timer);
}
// TimedStateSet with the time-out and the mode.
inline void IntervalTimerArm(uint32_t timer, int32_t timeout_ms, uint32_t mode) {
  TimedStateSet(timer, timeout_ms, mode);
}
inline bool IntervalTimerCheck(uint32_t timer) {
  return TimedStateUpdate(timer);
}
inline void IntervalTimerDestroy(uint32_t timer) {
  TimedStateDestroy(timer);
}
inline uint32_t IntervalTimerDelete(uint32_t timer, uint32_t flags) {
  return TimedStateDelete(timer, flags);
}

}  // namespace tavo::online::collections
