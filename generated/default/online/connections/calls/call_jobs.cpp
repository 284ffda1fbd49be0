// Call jobs and request start: the call job's endings, the polling job's step, the owner job's
// scheduling and destruction, and the start of a request on a network host.
#include "online/connections/calls/call_jobs.h"

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/master_lock/master_lock_operations.h"
#include "online/serialisation/master_lock/serialisation_master_lock_records.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

constexpr auto kPollingJobSlots = core_runtime::AsyncOperationSlots(kPollingJobStepEntry.kAddress);
constexpr auto kOwnerJobSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kOwnerJobDeleteEntry.kAddress);
constinit const foundation::FrameworkClass kPollingJobClass{"PollingJob", kPollingJobSlots};
constinit const foundation::FrameworkClass kOwnerJobClass{"OwnerJob", kOwnerJobSlots};

inline constexpr vdk::guest::Method<kNetworkHostTargetSlot, uint32_t(uint32_t)> kHostTarget;

// A FrameworkResult {code, location, 27} in a frame of the caller's.
class FixedResult {
 public:
  explicit FixedResult(uint32_t code) {
    foundation::StoreResult(result_.address(), code, foundation::kResultLineCode);
  }
  uint32_t address() const { return result_.address(); }

 private:
  vdk::guest::StackLocal<foundation::FrameworkResult> result_;
};

// The call job's endings: the call of its id to `state`, then the job finished.
void EndCallJob(uint32_t job, CallState state, uint32_t code, bool hand_back_request) {
  const FixedResult result(code);
  CompleteCallJobWithState(job, static_cast<uint32_t>(state), result.address());
  if (hand_back_request) {
    CallJobRecord& record = At<CallJobRecord>(job);
    if (const uint32_t request = record.owner; request != 0) {
      HandReplyToOwner(request);
      record.owner = 0;
    }
  }
  core_runtime::AsyncOperationFinish(job);
}

// Whether a guest function answered a true byte.
bool AskByte(uint32_t function, uint32_t argument) {
  return vdk::guest::Call<uint8_t(uint32_t)>(function, argument) != 0;
}

}  // namespace

// --- The call job --------------------------------------------------------------------------------

void CompleteCallJobWithState(uint32_t job, uint32_t state, uint32_t result) {
  vdk::guest::Enter<"CompleteCallJobWithState">();
  SetPendingCallState(At<CallJobRecord>(job).call_id, state, result);
}

void FailCallJob(uint32_t job) {
  vdk::guest::Enter<"FailCallJob">();
  EndCallJob(job, CallState::kFailed, kResultCallJobFailed, false);
}

void CancelCallJob(uint32_t job) {
  vdk::guest::Enter<"CancelCallJob">();
  EndCallJob(job, CallState::kCancelled, kResultConnectionGone, true);
}

// --- The polling job -----------------------------------------------------------------------------

uint32_t PollingJobTable() {
  return kPollingJobClass.Table();
}

uint32_t RunPollingJob(uint32_t job) {
  vdk::guest::Enter(kPollingJobStepEntry);
  PollingJobRecord& record = At<PollingJobRecord>(job);
  const uint32_t argument = job + offsetof(PollingJobRecord, p3);
  const uint32_t check = record.p1;
  if (check == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "polling job {:#x} has no check function", job);
    const FixedResult failure(foundation::kResultFailure);
    CompleteJobCall(job, failure.address());
    return 0;
  }
  if (AskByte(check, argument)) {
    const uint32_t decide = record.p2;
    const bool well = decide != 0 && AskByte(decide, argument);
    const FixedResult result(well ? foundation::kResultSuccess : foundation::kResultFailure);
    CompleteJobCall(job, result.address());
    return 0;
  }
  const uint64_t deadline = record.deadline;
  if (deadline != 0 && strings::CurrentTime() > deadline) {
    const FixedResult timed_out(kResultCallTimedOut);
    CompleteJobCall(job, timed_out.address());
    return 0;
  }
  core_runtime::AsyncOperationWaitDelay(job, kPollingJobRetryMs);
  return 0;
}
VDK_GUEST_FUNCTION(kPollingJobStepEntry, RunPollingJob);

// --- The owner job -------------------------------------------------------------------------------

uint32_t OwnerJobTable() {
  return kOwnerJobClass.Table();
}

bool ScheduleOwnerJob(uint32_t owner, uint32_t call, uint32_t kind, uint32_t value) {
  vdk::guest::Enter<"ScheduleOwnerJob">();
  if (!vdk::guest::Holds<serialisation::JobOwnerRecord>(owner)) return false;
  const MasterLockScope lock;
  serialisation::JobOwnerRecord& record = At<serialisation::JobOwnerRecord>(owner);
  if (record.job_link != 0) return false;
  if (kind != kOwnerJobKind || record.target == 0) return false;
  if (!BeginCall(call)) return false;
  const uint32_t core = lock.core() != 0 ? lock.core() : remote_calls::GetFrameworkCore();
  const uint32_t job =
      core == 0 ? 0
                : core_runtime::FrameworkAllocate(sizeof(OwnerJobRecord),
                                                  core_runtime::AllocationCategory::kObject);
  if (job == 0) {
    // Nothing can carry the begun call: it fails now rather than stay InProgress for ever.
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: no owner job could be made", call);
    const FixedResult failure(kResultCallJobFailed);
    SetCallContextState(call, static_cast<uint32_t>(CallState::kFailed), failure.address(), true);
    return false;
  }
  core_runtime::CallJobInit(job, At<CallContextRecord>(call).call_id, owner, value);
  At<OwnerJobRecord>(job).base.table = OwnerJobTable();
  record.job_link = job;
  shared_objects::ScheduleJob(core, job, false);
  return true;
}

void DestroyOwnerJob(uint32_t job) {
  vdk::guest::Enter<"DestroyOwnerJob">();
  OwnerJobRecord& record = At<OwnerJobRecord>(job);
  record.base.table = OwnerJobTable();
  if (const uint32_t owner = record.owner;
      owner != 0 && vdk::guest::Holds<serialisation::JobOwnerRecord>(owner)) {
    serialisation::ClearJobLink(owner);
  }
  foundation::RefCountedDestroy(job);
}

uint32_t DeleteOwnerJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kOwnerJobDeleteEntry);
  DestroyOwnerJob(job);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(job);
  return job;
}
VDK_GUEST_FUNCTION(kOwnerJobDeleteEntry, DeleteOwnerJob);

// --- Request start -------------------------------------------------------------------------------

bool StartNetworkHostRequest(uint32_t host, uint32_t call, uint32_t request) {
  vdk::guest::Enter<"StartNetworkHostRequest">();
  // Nothing can be sent without a host and a request whose classes, up to the slots called, lie
  // in guest memory: the call is not begun.
  const auto has_slot = [](uint32_t object, uint32_t slot) {
    const uint32_t table = vdk::guest::HoldsBytes(object, 4) ? At<vdk::be_u32>(object) : 0u;
    return table != 0 && vdk::guest::HoldsBytes(table + 4 * slot, 4);
  };
  if (!vdk::guest::HoldsBytes(request, 8) || !has_slot(host, kNetworkHostTargetSlot) ||
      !has_slot(request, kRequestSendSlot)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: no host or request to start it on", call);
    return false;
  }
  const MasterLockScope lock;
  if (!BeginCall(call)) return false;
  vdk::guest::StackLocal<vdk::be_u32> call_id;
  *call_id = static_cast<uint32_t>(At<CallContextRecord>(call).call_id);
  const uint32_t target = kHostTarget(host);
  vdk::guest::StackLocal<foundation::FrameworkResult> sent;
  vdk::guest::StackLocal<vdk::be_u8> answered;
  const uint32_t send = vdk::guest::MethodAddress(request, kRequestSendSlot);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      send, sent.address(), request, kCompleteReplyCallEntry.kAddress, call_id.address(), target,
      answered.address(), kRequestSendWaitMs);
  if (!foundation::ResultSucceeded(sent.address())) {
    HandReplyToOwner(request);
    return false;
  }
  // An answer at once ends the call, unless the send already ended it through the routine (which
  // handed the request back): ending it again would run its callbacks and end steps twice.
  if (*answered == 1 &&
      At<CallContextRecord>(call).state == static_cast<uint32_t>(CallState::kInProgress)) {
    const FixedResult success(foundation::kResultSuccess);
    SetCallContextState(call, static_cast<uint32_t>(CallState::kSucceeded), success.address(),
                        true);
    HandReplyToOwner(request);
  }
  return true;
}

}  // namespace tavo::online::connections
