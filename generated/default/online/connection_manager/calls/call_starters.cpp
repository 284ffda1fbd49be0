/*
 * Begins calls and ties them to scheduled jobs, or ends them on the spot when there is nothing to
 * wait for. The starters that need a job follow one order: begin the call, get a block, construct
 * the job with the call's id, then queue it. AllocateCallJob ends the call itself when it has no
 * block, so its callers only return false. A separate periodic job, made by StartCallExpiryJob,
 * sweeps a pending-call table and rearms itself after each pass.
 */
#include "online/connection_manager/calls/call_starters.h"

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/secure_addresses/qos_lookup_job.h"
#include "online/connection_manager/secure_addresses/secure_address_records.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/call_jobs.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/calls/connections_jobs_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/serialisation_pending_records.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr auto kExpirySlots = core_runtime::AsyncOperationSlots(kExpireTimedOutCallsStepEntry.kAddress);
// constinit has the class object initialised statically, so CallExpiryJobTable can be asked for it
// even during other objects' start-up.
constinit const foundation::FrameworkClass kCallExpiryJobClass{"CallExpiryJob", kExpirySlots};

uint32_t CallIdOf(uint32_t call) {
  return At<foundation::CallContextRecord>(call).call_id;
}

// Ends a call in `state`; the code is first stored in a FrameworkResult on the guest stack,
// because SetCallContextState takes the address of one.
void EndCall(uint32_t call, connections::CallState state, uint32_t code) {
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::SetCallContextState(call, static_cast<uint32_t>(state), result.address(), true);
}

}  // namespace

// The block is allocated by this constant and a QosLookupJob is constructed in it, so the sizes
// must agree.
static_assert(sizeof(QosLookupJob) == kQosLookupJobSize);
VDK_GUEST_FUNCTION(kConstructQosLookupJobEntry, ConstructQosLookupJob);

uint32_t AllocateCallJob(uint32_t call, uint32_t lock_core, uint32_t size, const char* what) {
  const uint32_t core = lock_core != 0 ? lock_core : remote_calls::GetFrameworkCore();
  // A missing core and a failed allocation both give 0 and share the failure path below. A block
  // that is returned is still unconstructed.
  const uint32_t job =
      core == 0 ? 0 : core_runtime::FrameworkAllocate(size, core_runtime::AllocationCategory::kObject);
  if (job == 0) {
    // A begun call nothing carries would stay InProgress for ever: it fails now.
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: no {} could be made", call, what);
    EndCall(call, connections::CallState::kFailed, foundation::kResultFailure);
  }
  return job;
}

void CompleteCallAtOnce(uint32_t, uint32_t call) {
  vdk::guest::Enter<"CompleteCallAtOnce">();
  connections::BeginCall(call);
  EndCall(call, connections::CallState::kSucceeded, foundation::kResultSuccess);
}

bool StartQosLookupCall(uint32_t, uint32_t call, uint32_t endpoints, int32_t timeout_ms,
                        uint32_t owner_word) {
  vdk::guest::Enter<"StartQosLookupCall">();
  const connections::MasterLockScope lock;
  connections::BeginCall(call);
  const uint32_t job = AllocateCallJob(call, lock.core(), kQosLookupJobSize, "QoS lookup job");
  if (job == 0) return false;
  // The block is raw until this constructor has run, so it must come before ScheduleJob.
  vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t)>(
      kConstructQosLookupJobEntry.kAddress, job, owner_word, CallIdOf(call), endpoints, timeout_ms);
  // The same choice of core as in AllocateCallJob: the lock's own, or the current one when the
  // lock has none.
  shared_objects::ScheduleJob(lock.core() != 0 ? lock.core() : remote_calls::GetFrameworkCore(),
                              job, false);
  return true;
}

bool StartPolledCall(uint32_t object, uint32_t job_type, uint32_t accept, uint32_t poll,
                     uint32_t finish, uint32_t context_word, uint32_t call, int32_t timeout_ms) {
  vdk::guest::Enter<"StartPolledCall">();
  connections::BeginCall(call);
  // Only the low byte counts: 0x100 is a refusal, 0x101 an acceptance. The call has already begun,
  // so a refusal must end it as well as answer false.
  if ((accept & 0xFF) == 0) {
    EndCall(call, connections::CallState::kFailed, foundation::kResultFailure);
    return false;
  }
  const uint32_t job =
      AllocateCallJob(call, 0, sizeof(connections::PollingJobRecord), "polling job");
  if (job == 0) return false;
  strings::CallJobInit(job, poll, finish, context_word, timeout_ms, object);
  connections::PollingJobRecord& record = At<connections::PollingJobRecord>(job);
  // The class and the call id are written after CallJobInit, so they replace whatever it left in
  // those words.
  record.base.table = job_type != 0 ? job_type : connections::PollingJobTable();
  record.call_id = CallIdOf(call);
  shared_objects::ScheduleJob(remote_calls::GetFrameworkCore(), job, false);
  return true;
}

uint32_t CallExpiryJobTable() {
  return kCallExpiryJobClass.Table();
}

uint32_t StartCallExpiryJob(uint32_t table) {
  vdk::guest::Enter<"StartCallExpiryJob">();
  const uint32_t job = core_runtime::FrameworkAllocate(sizeof(core_runtime::PeriodicOperationRecord),
                                                       core_runtime::AllocationCategory::kObject);
  // The table's job word is left as it was, and no expiry pass is scheduled for the table.
  if (job == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "pending-call table {:#x}: no expiry job", table);
    return 0;
  }
  core_runtime::PeriodicOperationInit(job, table);
  core_runtime::PeriodicOperationRecord& record = At<core_runtime::PeriodicOperationRecord>(job);
  record.base.table = CallExpiryJobTable();
  record.period = static_cast<int32_t>(kCallExpiryIntervalMs);
  // The delay is set before queuing, so the first pass comes after an interval instead of at once.
  core_runtime::AsyncOperationWaitDelay(job, kCallExpiryIntervalMs);
  serialisation::PendingCallTableRecord& pending = At<serialisation::PendingCallTableRecord>(table);
  pending.unused_word = job;  // the table's expiry job: its reference is the table's
  // Taken before the job is queued, so the table already holds its reference by the time the
  // scheduler can run or release the job.
  foundation::RefCountedAddRefCall(job);
  // Queued on the core that owns the table, which need not be the caller's current one.
  shared_objects::ScheduleJob(pending.owner, job, false);
  return job;
}

uint32_t ExpireTimedOutCallsStep(uint32_t job) {
  vdk::guest::Enter(kExpireTimedOutCallsStepEntry);
  const core_runtime::PeriodicOperationRecord& record = At<core_runtime::PeriodicOperationRecord>(job);
  connections::ExpireTimedOutCalls(record.base.owner);
  // Each pass asks for the next one, using the period StartCallExpiryJob stored (100 ms); without
  // this the delay would not be renewed. A call that times out just after a pass is therefore
  // ended only by the next, about 100 ms later.
  core_runtime::AsyncOperationWaitDelay(job, static_cast<uint32_t>(int32_t{record.period}));
  return 0;
}
VDK_GUEST_FUNCTION(kExpireTimedOutCallsStepEntry, ExpireTimedOutCallsStep);

}  // namespace tavo::online::connection_manager
