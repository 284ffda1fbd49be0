// Elapsed-time timers: the class, construction and the four steps.
#include "online/serialisation/timing/elapsed_timers.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/serialisation/timing/pausable_stopwatch.h"
#include "online/serialisation/timing/serialisation_timer_records.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// Puts a class table around a pausable stopwatch, so a timer can be handled as a framework object.
// Construction must come first: it leaves the timer stopped, the one state from which a start
// succeeds. The steps then pass the address of the embedded timing fields to the stopwatch
// functions, which check and change the state; nothing here tests it.
constexpr std::array<uint32_t, 1> kSlots{kElapsedTimerDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kElapsedTimerClass{"ElapsedTimer", kSlots};

uint32_t Times(uint32_t timer) {
  return timer + static_cast<uint32_t>(offsetof(ElapsedTimer, times));
}

}  // namespace

uint32_t ElapsedTimerTable() {
  return kElapsedTimerClass.Table();
}

uint32_t ElapsedTimerInit(uint32_t timer) {
  vdk::guest::Enter<"ElapsedTimerInit">();
  ElapsedTimer& t = At<ElapsedTimer>(timer);
  t.table = ElapsedTimerTable();
  t.unused = 0;
  // Starting does not move this time: a start or resume stores its own distance from it. Built at
  // 1000 and started at 1500, the timer gets resumed_at 500.
  t.times.start_time = strings::CurrentTime();
  t.times.resumed_at = 0;
  t.times.accumulated = 0;
  t.times.state = strings::kPausableStopped;
  return timer;
}

uint32_t ElapsedTimerDelete(uint32_t timer, uint32_t flags) {
  vdk::guest::Enter(kElapsedTimerDeleteEntry);
  At<ElapsedTimer>(timer).table = ElapsedTimerTable();
  // With bit 0 clear the storage stays with the caller, as a timer embedded in another record
  // needs. With it set, the address returned below is no longer usable memory.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(timer);
  return timer;
}
VDK_GUEST_FUNCTION(kElapsedTimerDeleteEntry, ElapsedTimerDelete);

bool ElapsedTimerStart(uint32_t timer) {
  vdk::guest::Enter<"ElapsedTimerStart">();
  return PausableStopwatchRestart(Times(timer));
}

uint32_t ElapsedTimerStop(uint32_t timer) {
  vdk::guest::Enter<"ElapsedTimerStop">();
  // The cast turns a refused step's -1 into 0xFFFFFFFF, so compare with that before using the
  // result as milliseconds.
  return static_cast<uint32_t>(PausableStopwatchStop(Times(timer)));
}

uint32_t ElapsedTimerPause(uint32_t timer) {
  vdk::guest::Enter<"ElapsedTimerPause">();
  return static_cast<uint32_t>(PausableStopwatchPause(Times(timer)));
}

bool ElapsedTimerResume(uint32_t timer) {
  vdk::guest::Enter<"ElapsedTimerResume">();
  return PausableStopwatchResume(Times(timer));
}

uint32_t ElapsedTimerTotal(uint32_t timer) {
  vdk::guest::Enter<"ElapsedTimerTotal">();
  return strings::PausableStopwatchElapsed(Times(timer));
}

}  // namespace tavo::online::serialisation
