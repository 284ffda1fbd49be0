// Client call sending: out-parameters, the connection choice, the send and local delivery.
#include "online/client_proxies/calls/client_call_sending.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_methods.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/local_call_delivery.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/calls/call_context.h"
#include "online/containers/container_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/calls/pending_calls.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

uint32_t OutParameterList(uint32_t call) {
  return call + uint32_t{offsetof(ClientCallRecord, out_parameters)};
}

const ProtocolClientRecord& Endpoint(uint32_t proxy) { return At<ProtocolClientRecord>(proxy); }

// Binds the call's pending entry (when it is registered) to the connection and protocol a reply
// must come back with. The pending-call table is changed only under the master lock: the local
// path of a proxy that leaves the lock before sending arrives here without it, so the lock is
// taken (again, when it is held) for the bind.
void BindReplyRoute(uint32_t call, uint32_t connection, uint16_t protocol) {
  connections::MasterLockScope lock;
  const uint32_t table = remote_calls::GetPendingCallTable();
  const uint32_t id = At<foundation::CallContextRecord>(call).call_id;
  if (table != 0 && id != 0) serialisation::BindPendingCall(table, id, connection, protocol);
}

// The connection of `protocol` in `context` when it is a connection context; any other object
// (the word at +56 of an endpoint that is not a service proxy holds something else) has none.
uint32_t ContextConnection(uint32_t context, uint16_t protocol) {
  if (At<foundation::RefCountedRecord>(context).table != call_handlers::ConnectionContextTable()) {
    VDK_LOG_WARN(foundation::OnlineLog(), "object {:#x} is no connection context: no connection",
                 context);
    return 0;
  }
  return call_handlers::FindConnectionForProtocol(context, protocol);
}

}  // namespace

// --- Out-parameters --------------------------------------------------------------------------

bool AddOutParameter(uint32_t call, uint32_t pointer) {
  vdk::guest::Enter<"AddOutParameter">();
  if (OutParameterCount(call) >= kLargestOutParameterCount) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x} holds the most out-parameters", call);
    return false;
  }
  return containers::ContainerVectorPushBack32(OutParameterList(call), pointer);
}

uint32_t GetOutParameterPointer(uint32_t call, uint32_t index) {
  vdk::guest::Enter<"GetOutParameterPointer">();
  if (index >= OutParameterCount(call)) return 0;
  return At<vdk::be_u32>(At<ClientCallRecord>(call).out_parameters.first + 4 * index);
}

uint32_t OutParameterCount(uint32_t call) {
  const auto& list = At<ClientCallRecord>(call).out_parameters;
  const uint32_t first = list.first;
  const uint32_t last = list.last;
  if (first == 0 || last <= first) return 0;
  // Never past the storage: a damaged list whose end lies beyond it names no more entries.
  const uint32_t end = list.storage_end;
  const uint32_t capacity = end > first ? (end - first) / 4 : 0;
  return std::min((last - first) / 4, capacity);
}

void ClearOutParameters(uint32_t call) {
  vdk::guest::Enter(kClearOutParametersEntry);
  auto& list = At<ClientCallRecord>(call).out_parameters;
  list.last = list.first;
}
VDK_GUEST_FUNCTION(kClearOutParametersEntry, ClearOutParameters);

// --- Sending ---------------------------------------------------------------------------------

uint32_t ChooseRequestConnection(uint32_t proxy, uint32_t call) {
  vdk::guest::Enter<"ChooseRequestConnection">();
  const uint16_t protocol = Endpoint(proxy).protocol_id;
  const uint32_t held = At<ClientCallRecord>(call).held_object;
  if (held != 0) return ContextConnection(held, protocol);
  const uint32_t bound = Endpoint(proxy).bound_connection;
  if (bound != 0) return bound;
  const uint32_t target = At<ServiceProtocolClientRecord>(proxy).target;
  if (target != 0) return ContextConnection(target, protocol);
  return 0;
}

bool SendCallRequest(uint32_t proxy, uint32_t call, uint32_t message) {
  vdk::guest::Enter<"SendCallRequest">();
  if (call == 0) return false;
  if (Endpoint(proxy).explicit_target != 0) {
    // The local reply comes back with no connection: the call's entry is bound to that route.
    BindReplyRoute(call, 0, Endpoint(proxy).protocol_id);
    return DeliverCallLocally(proxy, call, message);
  }
  connections::MasterLockScope lock;
  const uint32_t connection = lock.core() != 0 ? ChooseRequestConnection(proxy, call) : 0;
  if (connection == 0) {
    call_handlers::MarkCallFailedDefault(call);
    return false;
  }
  const uint32_t buffer = serialisation::FinishMessage(message);
  StackLocal<foundation::FrameworkResult> result;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(connection, connection_manager::kSendConnectionDataSlot),
      result.address(), connection, buffer, 1);
  if (!foundation::ResultSucceeded(result.address())) {
    connections::MarkCallFailed(call, result.address());
    return false;
  }
  // A forwarding connection's delegate carries the request: its reply comes back there and its
  // close fails the call.
  const uint32_t carrier = call_handlers::CarryingConnection(connection);
  auto& context = At<foundation::CallContextRecord>(call);
  context.connection = carrier;
  context.connection_tag = At<connection_manager::TransportConnection>(connection).registration2;
  BindReplyRoute(call, carrier, Endpoint(proxy).protocol_id);
  return true;
}

// --- The call wrapper's steps ----------------------------------------------------------------

namespace call_wrapper_detail {

bool BeginRequestMessage(uint32_t message, uint32_t proxy) {
  serialisation::CallMessageInit(message);
  if (At<foundation::CallMessageView>(message).buffer == 0) return false;
  WriteProtocolHeader(message, Endpoint(proxy).protocol_id, 1);
  return true;
}

bool BeginRequestCall(uint32_t message, uint32_t call, uint32_t method) {
  if (call == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "request of method {:#x} without a call", method);
    return false;
  }
  if (!BeginCallAndWriteCallId(message, call)) return false;
  vdk::guest::At<foundation::CallContextRecord>(call).request_method = method & kMethodNumberMask;
  BeginMessage(message, method);
  return true;
}

void RegisterOutParameters(uint32_t call, std::span<const uint32_t> out_parameters) {
  for (const uint32_t pointer : out_parameters) AddOutParameter(call, pointer);
}

bool LeavesLockBeforeSending(uint32_t proxy) {
  const auto& endpoint = Endpoint(proxy);
  return endpoint.explicit_target != 0 && (endpoint.flags & kEndpointLocalUnlocked) != 0;
}

void ReleaseRequestMessage(uint32_t message) { foundation::DetachAndReleaseHeld(message); }

}  // namespace call_wrapper_detail

}  // namespace tavo::online::client_proxies
