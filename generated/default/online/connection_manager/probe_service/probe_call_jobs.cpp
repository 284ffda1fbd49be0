// The retry call job's and the records call job's classes, constructors and steps, and the
// summary of a list of endpoint records.
#include "online/connection_manager/probe_service/probe_call_jobs.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/probe_service/control_datagrams.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Both classes share the operation base's slots and differ only in the step the scheduler runs.
constexpr auto kRetryCallJobSlots = core_runtime::AsyncOperationSlots(kRetryCallJobStepEntry.kAddress);
constexpr auto kRecordsCallJobSlots =
    core_runtime::AsyncOperationSlots(kRecordsCallJobStepEntry.kAddress);
constinit const foundation::FrameworkClass kRetryCallJobClass{"RetryCallJob", kRetryCallJobSlots};
constinit const foundation::FrameworkClass kRecordsCallJobClass{"RecordsCallJob",
                                                                kRecordsCallJobSlots};

constexpr uint32_t kResultSucceeded = 0x00010001;
constexpr uint32_t kResultConnectionGone = 0x80010004;
constexpr uint32_t kResultTimedOut = 0x8001000B;

// The call context registered under `call_id` in the live root's pending-call table, or 0.
uint32_t FindCall(uint32_t call_id) {
  const uint32_t table = remote_calls::GetPendingCallTable();
  if (table == 0) return 0;
  const uint32_t call = serialisation::LookUpPendingCall(table, call_id);
  // A table entry that does not lie in guest memory counts as no call, so callers need only test
  // for 0.
  return vdk::guest::Holds<connections::CallContextRecord>(call) ? call : 0;
}

// The call goes to `state` with {code, location, 27}, stored.
void EndCall(uint32_t call, connections::CallState state, uint32_t code) {
  const vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::SetCallContextState(call, static_cast<uint32_t>(state), result.address(), true);
}

// Whether some record of the list has its flag byte set.
bool AnyRecordFailed(uint32_t records) {
  // The flag is the one SelectRecordAddressWith sets when every address of a record has settled.
  // The job asks only after finding no round trip in the list, so a set flag then means a record
  // with nothing left to wait for.
  return strings::FindNodeInList(records, [](uint32_t node) {
           const uint32_t record = node + strings::kListElement;
           return vdk::guest::Holds<EndpointRecord>(record) && At<EndpointRecord>(record).flag != 0;
         }) != 0;
}

}  // namespace

uint32_t RetryCallJobTable() {
  return kRetryCallJobClass.Table();
}

uint32_t RecordsCallJobTable() {
  return kRecordsCallJobClass.Table();
}

uint32_t ConstructRetryCallJob(uint32_t job, uint32_t call_id, uint32_t target, uint32_t owner) {
  vdk::guest::Enter<"ConstructRetryCallJob">();
  // The base is initialised first and the class table stored after it, so the base's set-up cannot
  // replace this job's step.
  core_runtime::AsyncOperationInit(job, owner);
  RetryCallJob& record = At<RetryCallJob>(job);
  record.base.table = RetryCallJobTable();
  record.call_id = call_id;
  record.target = target;
  record.done = 0;
  record.attempts = 0;
  return job;
}

uint32_t ConstructRecordsCallJob(uint32_t job, uint32_t call_id, uint32_t service,
                                 uint32_t records, int32_t timeout_ms, uint32_t first_delay_ms) {
  vdk::guest::Enter<"ConstructRecordsCallJob">();
  core_runtime::AsyncOperationInit(job, 0);
  RecordsCallJob& record = At<RecordsCallJob>(job);
  record.base.table = RecordsCallJobTable();
  record.call_id = call_id;
  record.records = records;
  record.service = service;
  const uint64_t now = strings::CurrentTime();
  // The deadline is absolute. At a clock of 1000, a time-out of 300 gives 1300, while 0 or -5
  // gives 1000.
  record.deadline = now + static_cast<uint64_t>(timeout_ms > 0 ? timeout_ms : 0);
  if (first_delay_ms != 0) core_runtime::AsyncOperationWaitDelay(job, first_delay_ms);
  return job;
}

// A missing call falls through to the finish without a send. `done` is tested before the attempt
// count, so an answer that arrives after the tenth send still succeeds.
uint32_t RetryCallJobStep(uint32_t job) {
  vdk::guest::Enter(kRetryCallJobStepEntry);
  RetryCallJob& record = At<RetryCallJob>(job);
  {
    // Held from the lookup until the call is ended, so the context cannot be removed by another
    // holder of the lock in between.
    const connections::MasterLockScope master;
    if (const uint32_t call = FindCall(record.call_id); call != 0) {
      if (record.done != 0) {
        EndCall(call, connections::CallState::kSucceeded, kResultSucceeded);
      } else if (record.attempts < kRetrySendLimit) {
        // The first run sends at once and later ones at 250 ms steps: the tenth send falls at
        // about 2250 ms, and the run at about 2500 ms ends the call.
        record.attempts = record.attempts + 1;
        SendControlDatagram(record.target);
        core_runtime::AsyncOperationWaitDelay(job, kRetryIntervalMs);
        // Returning here skips the finish, so the job stays scheduled for its delayed run.
        return 0;
      } else {
        EndCall(call, connections::CallState::kFailed, kResultConnectionGone);
      }
    }
  }
  // Outside the lock's block: the completion callback runs without this function's hold on the
  // master lock.
  core_runtime::AsyncOperationFinish(job);
  return 0;
}
VDK_GUEST_FUNCTION(kRetryCallJobStepEntry, RetryCallJobStep);

uint32_t RecordsCallJobStep(uint32_t job) {
  vdk::guest::Enter(kRecordsCallJobStepEntry);
  RecordsCallJob& record = At<RecordsCallJob>(job);
  {
    const connections::MasterLockScope master;
    if (const uint32_t call = FindCall(record.call_id); call != 0) {
      const uint32_t records = record.records;
      // Selection must come before the summary, which only reads the `selection` words this call
      // updates.
      kSelectAllRecordAddressesEntry(records);
      const vdk::guest::StackLocal<RecordValueSummary> summary;
      SummarizeRecordValues(summary.address(), records);
      // Checked before the deadline, so a round trip found on a late run still completes the call
      // as succeeded.
      if (At<RecordValueSummary>(summary.address()).selected != kNoOutcome) {
        EndCall(call, connections::CallState::kSucceeded, kResultSucceeded);
      } else if (record.deadline < strings::CurrentTime() || AnyRecordFailed(records)) {
        EndCall(call, connections::CallState::kFailed, kResultTimedOut);
      } else {
        core_runtime::AsyncOperationWaitDelay(job, kRecordsPollMs);
        return 0;
      }
    }
  }
  core_runtime::AsyncOperationFinish(job);
  return 0;
}
VDK_GUEST_FUNCTION(kRecordsCallJobStepEntry, RecordsCallJobStep);

// Round trips of 80, none, 40 and 40 give count 4, selected 2, best 40 and measured 3. An empty
// list gives zero counts and no outcome.
void SummarizeRecordValues(uint32_t out, uint32_t records) {
  vdk::guest::Enter<"SummarizeRecordValues">();
  uint32_t count = 0;
  uint32_t selected = kNoOutcome;
  uint32_t best = kNoSelection;
  uint32_t measured = 0;
  strings::FindNodeInList(records, [&](uint32_t node) {
    const uint32_t record = node + strings::kListElement;
    if (vdk::guest::Holds<EndpointRecord>(record)) {
      const uint32_t value = At<EndpointRecord>(record).selection;
      if (value != kNoSelection) {
        ++measured;
        // Strictly lower, so the earliest of several equal records stays selected.
        if (value < best) {
          best = value;
          selected = count;
        }
      }
    }
    // Counts unreadable nodes as well, which keeps `selected` equal to the position in the list.
    ++count;
    return false;
  });
  RecordValueSummary& summary = At<RecordValueSummary>(out);
  summary.count = count;
  summary.selected = selected;
  summary.best = best;
  summary.measured = measured;
}

}  // namespace tavo::online::connection_manager
