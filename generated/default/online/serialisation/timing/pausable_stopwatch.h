// The message layer's pausable stopwatch: pausing, stopping, resuming and restarting the four
// timing fields at `times` (strings_timing_records.h; their readings are in strings/timing/wait_timer.h).
// A step the stopwatch's state does not allow reports kSystemErrorWrongState for the calling
// thread (system_error.h) and changes nothing.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// While running: the current stretch added to the accumulated time, the state paused (1) or
// stopped (2), and the elapsed time returned. Otherwise -1.
int32_t PausableStopwatchPause(uint32_t times);
int32_t PausableStopwatchStop(uint32_t times);
// From paused: running again from now (resumed_at = now - start_time), true. Otherwise false.
bool PausableStopwatchResume(uint32_t times);
// From stopped: the same, with the accumulated time cleared. Otherwise false.
bool PausableStopwatchRestart(uint32_t times);

}  // namespace tavo::online::serialisation
