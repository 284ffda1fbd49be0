// The framework timer's start modes, poll and deleting destructor. The timer is the collections'
// timed state (collections/interval_timer.h, collections_timer_records.h): its interval, start
// time, mode (0 stopped, 1 latched, 2 one-shot, 3 periodic) and label.
#pragma once

#include "online/collections/interval_timer.h"

namespace tavo::online::shared_objects {

// Arm the timer from now with the interval in the mode of the name.
inline constexpr auto TimerStartLatched = &collections::TimedStateSet1;
inline constexpr auto TimerStartOneShot = &collections::TimedStateSet2;
inline constexpr auto TimerStartPeriodic = &collections::TimedStateSet3;
// True when the timer is running and its interval has passed: a one-shot timer is then stopped,
// a periodic one armed again from this poll, a latched one left expired.
inline constexpr auto TimerPoll = &collections::TimedStateUpdate;
// The label released; with bit 0 of flags the timer goes back (category 3). Returns the timer.
inline constexpr auto TimerDeletingDestroy = &collections::TimedStateDelete;

}  // namespace tavo::online::shared_objects
