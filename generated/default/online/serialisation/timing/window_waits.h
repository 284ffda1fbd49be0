// The polling wait's step and the stopwatch pause under the message layer's names. A time window
// is the strings layer's wait timer (strings_timing_records.h: mode 1 goes on, 2 reports
// kSystemErrorWaitExpired and stops; the window length, start, elapsed, step and expired byte);
// the stopwatch record is the pausable stopwatch's four timing fields.
#pragma once

#include "online/serialisation/timing/pausable_stopwatch.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::serialisation {

// Sleeps one step, stores elapsed = now - start (32 bits); past the window length (strictly)
// marks the window expired and, in mode 2, reports the expiry and answers false.
inline constexpr auto TimedWindowStep = &strings::WaitTimerStep;
// From running: the running stretch folded into the accumulated time, paused, and the elapsed
// milliseconds returned; otherwise kSystemErrorWrongState reported and 0xFFFFFFFF (-1).
inline constexpr auto StopwatchPause = &PausableStopwatchPause;

}  // namespace tavo::online::serialisation
