// Loop pacing and the bound-member job's run.
#include "online/serialisation/timing/loop_pacing.h"

#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connections/core/connections_core_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/state.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/timing/pausable_stopwatch.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// Holds a loop to a fixed period and keeps statistics of its passes, and separately runs a job's
// bound member while the job stays Running. Pacing works on the timer embedded in the pacer: read
// the work time, wait out the remainder, stop, record, restart. The timer therefore runs between
// calls, and each call closes one pass and opens the next. The job run is steered by the job's
// state word, which the prepare operation and the member can change.
uint32_t TimesOf(uint32_t pacer) {
  return pacer + static_cast<uint32_t>(offsetof(LoopPacerRecord, timer) +
                                       offsetof(ElapsedTimerRecord, times));
}

// The timer started afresh whatever its state.
void RestartTimer(uint32_t times) {
  if (At<strings::PausableStopwatchTimes>(times).state != strings::kPausableStopped)
    PausableStopwatchStop(times);
  PausableStopwatchRestart(times);
}

}  // namespace

void PaceIteration(uint32_t pacer) {
  vdk::guest::Enter<"PaceIteration">();
  LoopPacerRecord& record = At<LoopPacerRecord>(pacer);
  const uint32_t times = TimesOf(pacer);
  // The flag is cleared as it is used, so it drops a single pass: the time so far is discarded and
  // the statistics stay as they were.
  if (record.skip_once != 0) {
    record.skip_once = 0;
    RestartTimer(times);
    return;
  }
  const int32_t period = record.period_ms;
  int32_t work = static_cast<int32_t>(strings::PausableStopwatchElapsed(times));
  // The unsigned reading is taken as signed; one above 0x7FFFFFFF comes out negative and counts as
  // a full period, which also rules out a wait.
  if (work < 0) work = period;
  // With a period of 100 and 30 of work, the wait lasts at most 70. Work of 100 or more skips it,
  // and so does a pacer with no event set.
  if (work < period && record.wake_events != 0) {
    vdk::guest::StackLocal<vdk::be_u32> entry;
    shared_objects::WaitForAnyEvent(record.wake_events, static_cast<uint32_t>(period - work),
                                    entry.address());
  }
  const uint32_t measured = static_cast<uint32_t>(work);
  // Stopped only after the wait, so the total covers it: 30 of work and 70 of waiting add 30 to
  // work_ms and about 100 to total_ms. If the stop is refused, the work time stands in for the
  // total.
  const int32_t total = PausableStopwatchStop(times);
  const uint32_t pass = total < 0 ? measured : static_cast<uint32_t>(total);
  // While the flag is 0 the old figures mean nothing, so the first pass overwrites them all
  // instead of being compared with them. Clearing the flag is enough to begin new statistics.
  if (record.statistics_valid != 0) {
    record.passes = record.passes + 1;
    record.work_ms = record.work_ms + measured;
    record.total_ms = record.total_ms + pass;
    if (measured > record.longest_ms) record.longest_ms = measured;
    if (measured < record.shortest_ms) record.shortest_ms = measured;
  } else {
    record.total_ms = pass;
    record.passes = 1;
    record.work_ms = measured;
    record.longest_ms = measured;
    record.shortest_ms = measured;
    record.statistics_valid = 1;
  }
  PausableStopwatchRestart(times);
}

void RunBoundMemberJob(uint32_t job) {
  vdk::guest::Enter<"RunBoundMemberJob">();
  core_runtime::AsyncOperationRecord& record = At<core_runtime::AsyncOperationRecord>(job);
  constexpr uint32_t kRunning = 4;
  for (uint32_t runs = 0;; ++runs) {
    vdk::guest::CallMethod<void(uint32_t)>(kBoundMemberPrepareSlot, job);
    if (record.state != kRunning) return;
    // Tested after prepare and before the call, so the member runs at most 1,048,576 times here.
    // The state is left Running, and a later call can carry on.
    if (runs == kBoundMemberRunLimit) {
      VDK_LOG_WARN(foundation::OnlineLog(), "job {:#x} still running after {} runs: left for now",
                   job, runs);
      return;
    }
    const uint32_t core = remote_calls::GetFrameworkCore();
    if (core != 0 && At<connections::FrameworkCore>(core).trace_jobs != 0) {
      const uint32_t text = vdk::guest::CallMethod<uint32_t(uint32_t)>(kJobDescriptionSlot, job);
      if (text != 0) {
        foundation::FrameworkTraceText(text);
        // The description text belongs to this function once returned, so it is freed after
        // tracing.
        strings::FreeStringBuffer(text);
      }
    }
    // Read afresh on each round, so a change the member or prepare makes to the pair takes effect
    // on the next call.
    const uint32_t function = At<vdk::be_u32>(job + BoundMemberJobLayout::kFunction);
    const uint32_t offset = At<vdk::be_u32>(job + BoundMemberJobLayout::kOffset);
    // A job at 0x1000 with offset 0x40 passes 0x1040. The record is used again right after, so the
    // job must outlive the call.
    vdk::guest::Call<void(uint32_t)>(function, job + offset);
    record.run_count = record.run_count + 1;
    // Leaving here keeps prepare from being called on a job that its own member has just ended.
    if (record.state != kRunning) return;
  }
}

}  // namespace tavo::online::serialisation
