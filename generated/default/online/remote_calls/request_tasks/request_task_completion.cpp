// The ends of request tasks and the two handlers that act on call records alone.
#include "online/remote_calls/request_tasks/request_task_completion.h"

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_state_operations.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/singleton_access.h"
#include "online/strings/containers/container_accessors.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;

// The task finished, then under one master-lock scope the caller found by its id and `end` run on
// it; the id is read before the finish (whose callback may release what holds the task).
template <typename End>
void FinishThenEndCaller(uint32_t task, End&& end) {
  const uint32_t call_id = At<RequestTaskRecord>(task).call_id;
  core_runtime::AsyncOperationFinish(task);
  const connections::MasterLockScope lock;
  if (const uint32_t caller = FindPendingCallContext(call_id); caller != 0) end(caller);
}

}  // namespace

void CompleteRequestCall(uint32_t task, uint32_t state, uint32_t result) {
  vdk::guest::Enter<"CompleteRequestCall">();
  // By value: the result may lie in the task, whose finish can release it.
  vdk::guest::StackLocal<foundation::FrameworkResult> given;
  foundation::CopyResult(given.address(), result);
  FinishThenEndCaller(task, [&](uint32_t caller) {
    connections::SetCallContextState(caller, state, given.address(), true);
  });
}

void CompleteRequestCallWithCode(uint32_t task, uint32_t state, uint32_t code) {
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  CompleteRequestCall(task, state, result.address());
}

void CompleteRequestCallDefault(uint32_t task, uint32_t state) {
  vdk::guest::Enter<"CompleteRequestCallDefault">();
  FinishThenEndCaller(task, [&](uint32_t caller) {
    if (state == kSucceeded) {
      call_handlers::MarkCallSucceededDefault(caller);
    } else if (state == kFailed) {
      call_handlers::MarkCallFailedDefault(caller);
    }
  });
}

void AbortRequestCall(uint32_t task) {
  vdk::guest::Enter(kAbortRequestCallEntry);
  // Only an owner that is an object with a class whose slot 1 is set is told.
  if (const uint32_t owner = At<RequestTaskRecord>(task).owner;
      strings::MethodSlotReadable(owner, 1) && vdk::guest::MethodAddress(owner, 1) != 0) {
    vdk::guest::CallMethod<void(uint32_t)>(1, owner);
  }
  FinishThenEndCaller(task,
                      [](uint32_t caller) { call_handlers::MarkCallFailedDefault(caller); });
}
VDK_GUEST_FUNCTION(kAbortRequestCallEntry, AbortRequestCall);

bool StartCallAndSucceed(uint32_t /*service*/, uint32_t call) {
  vdk::guest::Enter<"StartCallAndSucceed">();
  if (call == 0 || !vdk::guest::Holds<foundation::CallContextRecord>(call)) return false;
  const connections::MasterLockScope lock;
  if (!connections::BeginCall(call)) return false;
  call_handlers::MarkCallSucceededDefault(call);
  return true;
}

void FailCallsOfConnection(uint32_t /*protocol*/, uint32_t connection) {
  vdk::guest::Enter<"FailCallsOfConnection">();
  if (connection == 0 || !vdk::guest::Holds<connection_manager::TransportConnection>(connection))
    return;
  const connections::MasterLockScope lock;
  const uint32_t table = GetPendingCallTable();
  if (table == 0) return;
  connections::FailCallsOnConnection(
      table, connection, At<connection_manager::TransportConnection>(connection).registration2);
}

}  // namespace tavo::online::remote_calls
