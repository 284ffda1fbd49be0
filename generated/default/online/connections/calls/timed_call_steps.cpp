// The steps of a timed call operation.
#include "online/connections/calls/timed_call_steps.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job_records.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/connections_jobs_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/jobs/timed_operations.h"
#include "online/connections/calls/connections_call_records.h"

namespace tavo::online::connections {
namespace {

using connection_manager::CallStepRecord;
using connection_manager::EndpointListJobRecord;
using vdk::guest::At;

EndpointListJobRecord& Operation(uint32_t operation) {
  return At<EndpointListJobRecord>(operation);
}

// The call of the operation's id to `state` with {code}, then the operation finished.
void EndCall(uint32_t operation, uint32_t state, uint32_t code) {
  // The result lives in this frame, so its address is good only until EndCall returns.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  // Only the call changes state here; CancelOperationCall and FailCallOnTimeout finish the
  // operation themselves once this returns.
  SetPendingCallState(Operation(operation).call_id, state, result.address());
}

}  // namespace

bool TimeoutStillNeeded(uint32_t operation) {
  vdk::guest::Enter<"TimeoutStillNeeded">();
  const uint32_t table = remote_calls::GetPendingCallTable();
  // The table is tested first so that the lookup never runs on table 0. Without a registered call
  // the answer is true even when the switch is 0; the switch decides only for a call still in the
  // table.
  if (table == 0 || serialisation::LookUpPendingCall(table, Operation(operation).call_id) == 0)
    return true;
  return Operation(operation).timeout_switch != 0;
}

void ArmCallTimeout(uint32_t operation) {
  vdk::guest::Enter<"ArmCallTimeout">();
  if (TimeoutStillNeeded(operation))
    connection_manager::ArmEndpointListStep(operation, kCancelOperationCallEntry.kAddress);
}

void ArmNextCallStep(uint32_t operation) {
  vdk::guest::Enter<"ArmNextCallStep">();
  const uint32_t queue = operation + static_cast<uint32_t>(offsetof(EndpointListJobRecord,
                                                                    step_queue));
  const strings::LinkedList& list = At<strings::LinkedList>(queue);
  const uint32_t head = list.head;
  // The list is circular around its head node, so the first element is the head's next. With size
  // 0 this yields the head itself, and with no head node it yields 0; the test below treats both
  // as an empty queue.
  const uint32_t first = list.size != 0 && head != 0 ? At<strings::ListNode>(head).next : head;
  if (first == 0 || first == head) {
    connection_manager::ArmEndpointListStep(operation, kFailCallOnTimeoutEntry.kAddress);
    return;
  }
  // The record is copied out before the erase, because the node that holds it leaves the list
  // there. Each run takes one record: with two queued, two runs arm them in order and a third arms
  // FailCallOnTimeout.
  vdk::guest::StackLocal<CallStepRecord> record;
  *record = At<CallStepRecord>(first + strings::kListElement);
  collections::ContainerListErase(queue, first);
  strings::TimedOperationArm(operation, record.address());
}
VDK_GUEST_FUNCTION(connection_manager::kArmNextCallStepEntry, ArmNextCallStep);

void CancelOperationCall(uint32_t operation) {
  vdk::guest::Enter<"CancelOperationCall">();
  EndCall(operation, static_cast<uint32_t>(CallState::kCancelled), kResultConnectionGone);
  EndpointListJobRecord& record = Operation(operation);
  if (const uint32_t link = record.link; link != 0) {
    // The use is ended only if it was acquired, but the link is cleared either way. With both
    // fields at 0, a repeated run would not end the same use twice.
    if (record.acquired != 0) foundation::LifecycleEndUse(link);
    record.acquired = 0;
    record.link = 0;
  }
  core_runtime::AsyncOperationFinish(operation);
}
// ArmCallTimeout arms the step by this entry's address, so the binding is what leads a fired
// time-out here.
VDK_GUEST_FUNCTION(kCancelOperationCallEntry, CancelOperationCall);

void FailCallOnTimeout(uint32_t operation) {
  vdk::guest::Enter<"FailCallOnTimeout">();
  // The operation's link and acquired mark stay untouched on this path, unlike in
  // CancelOperationCall.
  EndCall(operation, static_cast<uint32_t>(CallState::kFailed), kResultCallJobFailed);
  core_runtime::AsyncOperationFinish(operation);
}
VDK_GUEST_FUNCTION(kFailCallOnTimeoutEntry, FailCallOnTimeout);

}  // namespace tavo::online::connections
