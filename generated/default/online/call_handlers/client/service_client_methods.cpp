// The service client's and its ticket request operation's small methods.
#include "online/call_handlers/client/service_client_methods.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/instances/shared_service.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/results_records.h"
#include "online/foundation/text/c_string.h"
#include "online/remote_calls/remote_calls_service_client_records.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;
using Client = remote_calls::ServiceClientRecord;
using Operation = TicketRequestOperationRecord;

inline constexpr vdk::guest::Method<kNotifySlot, void(uint32_t object, uint32_t, uint32_t)> kNotify;
inline constexpr vdk::guest::Method<kNotifySlot, void(uint32_t object)> kDetach;
inline constexpr vdk::guest::Method<kTransportCloseSlot, void(uint32_t, uint32_t, uint32_t)>
    kTransportClose;

bool Busy(uint32_t op) {
  return op != 0 && At<core_runtime::AsyncOperationRecord>(op).state !=
                        static_cast<uint32_t>(core_runtime::AsyncState::kFinished);
}

// The attached object detached, released and its word cleared; false when there was none.
bool DetachAttached(uint32_t attached_word) {
  const uint32_t attached = At<vdk::be_u32>(attached_word);
  if (attached == 0) return false;
  kDetach(attached);
  foundation::RefCountedRelease(attached);
  At<vdk::be_u32>(attached_word) = 0;
  return true;
}

void CloseTransports(uint32_t transports) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t transport = At<vdk::be_u32>(transports + 4 * i);
    if (transport != 0) kTransportClose(transport, 6, 1);
  }
}

}  // namespace

void SetClientSettingA(uint32_t client, uint32_t value) {
  At<Client>(client).first_setting = value;
}
void SetClientSettingB(uint32_t client, uint32_t value) {
  At<Client>(client).second_setting = value;
}
void SetClientSettingC(uint32_t client, uint32_t value) {
  At<Client>(client).third_setting = value;
}
void SetOperationParameter(uint32_t client, uint32_t value) {
  At<Client>(client).operation_parameter = value;
}
bool HasOperationParameter(uint32_t client) {
  return At<Client>(client).operation_parameter != 0;
}

bool IsTicketRequestBusy(uint32_t client) {
  return Busy(At<Client>(client).ticket_request);
}
bool IsSecondOperationBusy(uint32_t client) {
  return Busy(At<Client>(client).second_operation);
}
bool IsThirdOperationBusy(uint32_t client) {
  return Busy(At<Client>(client).third_operation);
}

void NotifyTicketRequest(uint32_t client, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"NotifyTicketRequest">();
  if (const uint32_t op = At<Client>(client).ticket_request; op != 0) kNotify(op, first, second);
}

void DropConnectionContext(uint32_t client) {
  vdk::guest::Enter<"DropConnectionContext">();
  const uint32_t context = At<Client>(client).context;
  if (context == 0) return;
  At<Client>(client).context = 0;
  foundation::RefCountedRelease(context);
}

bool IsContextNamed(uint32_t client, uint32_t name) {
  vdk::guest::Enter<"IsContextNamed">();
  const uint32_t context = At<Client>(client).context;
  if (context == 0) return false;
  return foundation::StringEquals(At<ConnectionContextRecord>(context).second_text.chars, name);
}

uint32_t GetClientContextPrincipal(uint32_t client) {
  const uint32_t context = At<Client>(client).context;
  return context == 0 ? 0 : static_cast<uint32_t>(At<ConnectionContextRecord>(context).principal);
}

uint32_t GetClientContextPrincipalField(uint32_t client) {
  const uint32_t principal = GetClientContextPrincipal(client);
  return principal == 0 ? 0 : static_cast<uint32_t>(At<TicketPrincipalRecord>(principal).identity);
}

bool AddServedHandler(uint32_t client, uint32_t handler) {
  vdk::guest::Enter<"AddServedHandler">();
  const uint32_t endpoint = At<Client>(client).server_endpoint;
  return endpoint != 0 && client_proxies::AddServerProtocolMember(endpoint, handler);
}

bool RemoveServedHandler(uint32_t client, uint32_t handler) {
  vdk::guest::Enter<"RemoveServedHandler">();
  const uint32_t endpoint = At<Client>(client).server_endpoint;
  return endpoint != 0 && client_proxies::RemoveServerProtocolMember(endpoint, handler);
}

uint32_t GetOperationResult(uint32_t result, uint32_t op) {
  At<foundation::FrameworkResult>(result) = At<Operation>(op).result;
  return result;
}

bool IsDeadlinePassed(uint32_t op) {
  vdk::guest::Enter<"IsDeadlinePassed">();
  const uint64_t deadline = At<Operation>(op).deadline;
  return deadline < strings::CurrentTime();
}

void ResumeWithLastCallResult(uint32_t op) {
  vdk::guest::Enter<"ResumeWithLastCallResult">();
  vdk::guest::StackLocal<foundation::FrameworkResult> copy;
  *copy = At<Operation>(op).last_call_result;
  remote_calls::OnOperationCallCompleted(op, copy.address());
}

void NotifyAuxiliaryObject(uint32_t op, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"NotifyAuxiliaryObject">();
  if (const uint32_t auxiliary = At<Operation>(op).auxiliary; auxiliary != 0)
    kNotify(auxiliary, first, second);
}

void CloseTicketRequest(uint32_t op) {
  vdk::guest::Enter<"CloseTicketRequest">();
  Operation& record = At<Operation>(op);
  if (record.closed != 0) return;
  record.closed = 1;
  DetachAttached(op + static_cast<uint32_t>(offsetof(Operation, attached)));
  CloseTransports(op + static_cast<uint32_t>(offsetof(Operation, transports)));
}

void CloseRelayOperation(uint32_t closed, uint32_t attached, uint32_t transports) {
  vdk::guest::Enter<"CloseRelayOperation">();
  if (At<vdk::be_u8>(closed) != 0) return;
  At<vdk::be_u8>(closed) = 1;
  if (DetachAttached(attached)) return;
  CloseTransports(transports);
}

void CancelEmbeddedCall(uint32_t call) {
  vdk::guest::Enter<"CancelEmbeddedCall">();
  if (At<foundation::CallContextRecord>(call).state ==
      static_cast<uint32_t>(foundation::CallState::kInProgress))
    connections::RequestCallState(call, static_cast<uint32_t>(foundation::CallState::kCancelled));
}

void OnCallEvent(uint32_t event, uint32_t target) {
  vdk::guest::Enter<"OnCallEvent">();
  const uint32_t kind = At<CallEventView>(event).kind;
  if (kind == kCallEventSignalled) {
    At<CallEventTarget>(target).signalled = 1;
  } else if (kind == kCallEventCancelled) {
    if (const uint32_t call = At<CallEventTarget>(target).call; call != 0) CancelEmbeddedCall(call);
  }
  core_runtime::ReleaseSharedService();  // also ReleaseSharedGlobalObject
}

}  // namespace tavo::online::call_handlers
