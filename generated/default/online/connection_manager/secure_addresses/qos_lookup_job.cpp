/*
 * Runs a QoS lookup as a repeating asynchronous operation and ends a pending call with its
 * outcome. While no result is held, QosLookupJobStep tries to start the lookup; once there is one,
 * each step applies it to the endpoint records and checks whether a record has been selected. The
 * call ends on a selection, a failed start or a passed deadline; until then the job reschedules
 * itself. The call is kept by id and looked up again in each step, so a call that has disappeared
 * simply ends the job. The network result is released when the job finishes or, failing that, when
 * it is deleted.
 */
#include "online/connection_manager/secure_addresses/qos_lookup_job.h"

#include <cstddef>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/connection_manager/probe_service/address_selection.h"
#include "online/connection_manager/probe_service/probe_call_job_records.h"
#include "online/connection_manager/probe_service/probe_call_jobs.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/secure_addresses/secure_address_records.h"
#include "online/connection_manager/secure_addresses/secure_addresses.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// AsyncOperationSlots builds the operation class's slots around the job's own step and deleting
// destructor.
constexpr auto kQosJobSlots = core_runtime::AsyncOperationSlots(kQosLookupJobStepEntry.kAddress,
                                                                kDeleteQosLookupJobEntry.kAddress);
constinit const foundation::FrameworkClass kQosJobClass{"QosLookupJob", kQosJobSlots};

constexpr uint32_t kResultSucceeded = 0x00010001;
constexpr uint32_t kResultCannotStart = 0x80010001;
constexpr uint32_t kResultTimedOut = 0x8001000B;
constexpr uint32_t kRescheduleMs = 50;
// The network layer's caller word for the framework's QoS calls.
constexpr uint32_t kQosCaller = 1;

// The key material of the job: the three slot arrays, side by side.
constexpr uint32_t kKeySlotsBegin = offsetof(QosLookupJob, secure_addresses);
constexpr uint32_t kKeySlotsEnd = offsetof(QosLookupJob, secure_address_pointers);

// Clears a byte range, not named fields, so it depends on the layout: the key slot arrays must
// stay together, directly before secure_address_pointers. A member inserted between them would be
// cleared too.
void WipeKeySlots(uint32_t job) {
  for (uint32_t at = kKeySlotsBegin; at < kKeySlotsEnd; ++at)
    At<uint8_t>(job + at) = 0;
}

void ReleaseResult(uint32_t job) {
  QosLookupJob& record = At<QosLookupJob>(job);
  if (const uint32_t result = record.result; result != 0) {
    // The field is cleared before the release, so a second call finds 0 and does nothing. This
    // matters because both the final step and the destructor come through here.
    record.result = 0;
    vdk::net::NetDll_XNetQosRelease(kQosCaller, result);
  }
}

// The call under `call_id` in the live root's pending-call table, or 0.
uint32_t FindQosCall(uint32_t call_id) {
  const uint32_t table = remote_calls::GetPendingCallTable();
  return table != 0 ? serialisation::LookUpPendingCall(table, call_id) : 0;
}

// `succeeded` chooses how the call is marked and `code` is only what gets stored, so the caller
// must pass a matching pair.
void EndQosCall(uint32_t call, bool succeeded, uint32_t code) {
  const vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  if (succeeded) {
    connections::MarkCallSucceeded(call, result.address());
  } else {
    connections::MarkCallFailed(call, result.address());
  }
}

}  // namespace

uint32_t ConstructQosLookupJob(uint32_t job, uint32_t owner, uint32_t call_id, uint32_t endpoints,
                               int32_t timeout_ms) {
  vdk::guest::Enter<"ConstructQosLookupJob">();
  core_runtime::TimedOperationInit(job, owner);
  QosLookupJob& record = At<QosLookupJob>(job);
  // Written after TimedOperationInit so that the job's own class is the one left in the table
  // word.
  record.base.base.table = kQosJobClass.Table();
  record.call_id = call_id;
  // Only the address of the endpoint records is kept, and the destructor does not release it, so
  // the records must outlive the job's steps.
  record.endpoints = endpoints;
  record.deadline = strings::MakeDeadlineValue(timeout_ms);
  record.completion_word = 0;
  WipeKeySlots(job);
  // WipeKeySlots stops just before the pointer arrays, so they are cleared separately.
  for (uint32_t i = 0; i < kQosJobMaxEndpoints; ++i) {
    record.secure_address_pointers[i] = 0;
    record.key_id_pointers[i] = 0;
    record.key_pointers[i] = 0;
  }
  record.result = 0;
  return job;
}

void ApplyQosResults(uint32_t job) {
  vdk::guest::Enter<"ApplyQosResultsOfJob">();
  const QosLookupJob& record = At<QosLookupJob>(job);
  ApplyQosResultsTo(record.endpoints, record.result);
}

uint32_t QosLookupJobStep(uint32_t job) {
  vdk::guest::Enter(kQosLookupJobStepEntry);
  QosLookupJob& record = At<QosLookupJob>(job);
  bool finished = true;
  {
    // The call is found and ended under one hold of the master lock. The scope closes before the
    // job is rescheduled or finished below.
    const connections::MasterLockScope master;
    // If the call is gone, `finished` keeps its initial true and the job ends without reporting to
    // anyone.
    if (const uint32_t call = FindQosCall(record.call_id); call != 0) {
      bool ended = false;
      if (record.result != 0) {
        ApplyQosResults(job);
        // The selected record: the summary's second word (also SelectListedEndpoint's).
        const vdk::guest::StackLocal<RecordValueSummary> summary;
        SummarizeRecordValues(summary.address(), record.endpoints);
        // No selection yet is not a failure: the job waits and applies the results again in the
        // next step.
        if (summary->selected != kNoOutcome) {
          EndQosCall(call, true, kResultSucceeded);
          ended = true;
        }
      } else if (!StartQosLookup(job)) {
        EndQosCall(call, false, kResultCannotStart);
        ended = true;
      }
      // Checked only if the call has not ended, so a selection found in this step wins even when
      // the deadline has passed. A deadline of 0 means no time limit. The comparison is strict:
      // with a deadline of 5000, a step at 5000 carries on and one at 5001 times out.
      if (!ended && record.deadline != 0 && record.deadline < strings::CurrentTime()) {
        EndQosCall(call, false, kResultTimedOut);
        ended = true;
      }
      finished = ended;
    }
  }
  if (!finished) {
    // The next step comes after the 50 ms delay. Both paths return 0; whether the job goes on is
    // decided by this call or AsyncOperationFinish, not by the return value.
    core_runtime::AsyncOperationWaitDelay(job, kRescheduleMs);
    return 0;
  }
  core_runtime::AsyncOperationFinish(job);
  ReleaseResult(job);
  return 0;
}
VDK_GUEST_FUNCTION(kQosLookupJobStepEntry, QosLookupJobStep);

uint32_t DeleteQosLookupJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kDeleteQosLookupJobEntry);
  // The result is released and the key slots cleared while the record is still intact, before the
  // base is destroyed and the block possibly freed. Clearing them here keeps key material from
  // staying behind in returned memory.
  ReleaseResult(job);
  WipeKeySlots(job);
  foundation::RefCountedDestroy(job);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(job);
  return job;
}
VDK_GUEST_FUNCTION(kDeleteQosLookupJobEntry, DeleteQosLookupJob);

}  // namespace tavo::online::connection_manager
