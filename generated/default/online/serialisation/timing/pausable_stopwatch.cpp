// The message layer's pausable stopwatch.
#include "online/serialisation/timing/pausable_stopwatch.h"

#include <vdk/guest/guest.h>

#include "online/serialisation/instances/system_error.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/strings_timing_records.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::serialisation {
namespace {

using strings::PausableStopwatchTimes;
using vdk::guest::At;

// Ends the running stretch in `state`; -1 (reported) when not running.
int32_t EndStretch(uint32_t times, uint32_t state) {
  if (At<PausableStopwatchTimes>(times).state != strings::kPausableRunning) {
    ReportSystemError(kSystemErrorWrongState, 0);
    return -1;
  }
  strings::PausableStopwatchAccumulate(times);
  // The state leaves running before the reading, which is then the accumulated total with no
  // running part added: 200 already kept and a stretch of 50 return 250.
  At<PausableStopwatchTimes>(times).state = state;
  return static_cast<int32_t>(strings::PausableStopwatchElapsed(times));
}

// Runs again from `from`; false (reported) in any other state.
bool RunAgain(uint32_t times, uint32_t from) {
  PausableStopwatchTimes& s = At<PausableStopwatchTimes>(times);
  if (s.state != from) {
    ReportSystemError(kSystemErrorWrongState, 0);
    return false;
  }
  // The new stretch counts from this offset, so time spent paused or stopped is left out. The
  // accumulated time is not touched here, which is what lets a resume continue the old total.
  s.resumed_at = strings::CurrentTime() - s.start_time;
  s.state = strings::kPausableRunning;
  return true;
}

}  // namespace

int32_t PausableStopwatchPause(uint32_t times) {
  vdk::guest::Enter<"PausableStopwatchPause">();
  return EndStretch(times, strings::kPausablePaused);
}

// Differs from a pause only in the state left behind, which decides whether a restart or a resume
// is accepted next. A paused stopwatch is refused here; it has to be resumed first.
int32_t PausableStopwatchStop(uint32_t times) {
  vdk::guest::Enter<"PausableStopwatchStop">();
  return EndStretch(times, strings::kPausableStopped);
}

bool PausableStopwatchResume(uint32_t times) {
  vdk::guest::Enter<"PausableStopwatchResume">();
  return RunAgain(times, strings::kPausablePaused);
}

bool PausableStopwatchRestart(uint32_t times) {
  vdk::guest::Enter<"PausableStopwatchRestart">();
  if (!RunAgain(times, strings::kPausableStopped)) return false;
  // Cleared only once the restart is accepted, so a refused one keeps the total. Until then a
  // stopped stopwatch still holds its last result.
  At<PausableStopwatchTimes>(times).accumulated = 0;
  return true;
}

}  // namespace tavo::online::serialisation
