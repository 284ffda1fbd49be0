// A transport connection's connect and termination.
#include "online/connection_manager/connection/connection_connect.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "online/connection_manager/connection/connection_operation_calls.h"
#include "online/connection_manager/connection/connection_record_access.h"
#include "online/connection_manager/connection/connection_send.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/strings/timing/strings_timing_records.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using namespace record_access;
using vdk::guest::At;

bool StillOpening(uint32_t connection) {
  return operation_calls::IsOpening(connection);
}

}  // namespace

void StorePendingConnectRequest(uint32_t request, uint32_t payload, uint32_t response,
                                uint32_t completion, uint32_t argument) {
  vdk::guest::Enter<"StorePendingConnectRequest">();
  PendingConnectRequest& record = At<PendingConnectRequest>(request);
  record.response = response;
  if (payload != 0) foundation::RefCountedAddRefCall(payload);
  record.payload = payload;
  record.completion = completion;
  record.completion_argument =
      argument != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(argument)) : 0u;
}

void ClearPendingConnectRequest(uint32_t request) {
  vdk::guest::Enter<"ClearPendingConnectRequest">();
  PendingConnectRequest& record = At<PendingConnectRequest>(request);
  const uint32_t payload = record.payload;
  record.payload = 0;
  if (payload != 0) foundation::RefCountedReleaseCall(payload);
  record.response = 0;
  record.completion = 0;
}

void EndPendingCompletion(uint32_t connection, uint32_t code) {
  vdk::guest::Enter<"EndPendingCompletion">();
  const uint32_t request = RequestOf(connection);
  const uint32_t call = At<PendingConnectRequest>(request).completion;
  if (call == 0) return;
  // Cleared before the call ends: its callbacks may connect or disconnect again.
  ClearPendingConnectRequest(request);
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::MarkCallCompleted(call, result.address());
}

bool DriveFrameworkWhile(int32_t timeout_ms, bool (*keep_waiting)(uint32_t), uint32_t c,
                         bool test_first) {
  vdk::guest::Enter<"DriveFrameworkWhile">();
  vdk::guest::StackLocal<strings::WaitTimer> window;
  strings::WaitTimerInit(window.address(), kConnectionPollMs, timeout_ms);
  window->on_timeout = strings::kWaitTimerFail;
  bool in_time = true;
  if (!test_first || keep_waiting(c)) {
    do {
      // One framework update for the calling thread's instance (also `FrameworkPollStep`).
      PumpFrameworkInstance(0);
      if (!strings::WaitTimerStep(window.address())) {
        in_time = false;
        break;
      }
    } while (keep_waiting(c));
  }
  strings::WaitTimerDestroy(window.address());
  return in_time;
}

namespace {

uint32_t Connect(uint32_t out, uint32_t connection, uint32_t payload, uint32_t response,
                 uint32_t completion, uint32_t argument, uint32_t timeout_ms) {
  const uint32_t timeout = timeout_ms == 0xFFFFFFFF ? kUnlimitedConnectMs : timeout_ms;
  TransportConnection& record = Connection(connection);
  if (At<TransportStream>(record.stream).stream_byte == 0) {
    return foundation::StoreResult(out, kResultStreamWithoutPort);
  }
  if (!operation_calls::IsActive(connection) && record.state != kConnectionIdle) {
    return foundation::StoreResult(out, kResultWrongConnectionState);
  }
  if (operation_calls::IsOpening(connection) || operation_calls::IsEstablished(connection)) {
    return foundation::StoreResult(out, kResultWrongConnectionState);
  }
  const uint32_t syn = record.syn_packet;
  if (syn == 0) return foundation::StoreResult(out, kResultPacketNotAccepted);
  record.syn_acknowledged = 0;
  operation_calls::SetState(connection, kConnectionConnecting);
  // A disconnect's call still stored (a connect from an active connection) fails as its
  // waiting form would; an earlier connect's payload still held by the request is released.
  EndPendingCompletion(connection, kResultHandshakeTimedOut);
  ClearPendingConnectRequest(RequestOf(connection));
  StorePendingConnectRequest(RequestOf(connection), payload, response, completion, argument);
  // The Syn carries NeedAck: it gives up at the same time-out as the wait.
  strings::ArmDueTime(GiveUpDeadlineOf(syn), static_cast<int32_t>(timeout));
  CopyPeerAddress(connection, syn);
  TransmitReliablePacket(connection, syn);
  if (completion != 0) return foundation::StoreResult(out, foundation::kResultSuccess);

  DriveFrameworkWhile(static_cast<int32_t>(timeout), &StillOpening, connection, true);
  ClearPendingConnectRequest(RequestOf(connection));
  if (operation_calls::IsEstablished(connection)) {
    return foundation::StoreResult(out, foundation::kResultSuccess);
  }
  operation_calls::SetState(connection, kConnectionIdle);
  return foundation::StoreResult(out, kResultHandshakeTimedOut);
}

}  // namespace

void ConnectTransportConnection(uint32_t out, uint32_t connection, uint32_t payload,
                                uint32_t response, uint32_t completion, uint32_t argument,
                                uint32_t timeout_ms) {
  vdk::guest::Enter(kConnectTransportConnectionEntry);
  Connect(out, connection, payload, response, completion, argument, timeout_ms);
}
VDK_GUEST_FUNCTION(kConnectTransportConnectionEntry, ConnectTransportConnection);

void TerminateConnection(uint32_t connection, uint32_t reason) {
  vdk::guest::Enter(kTerminateConnectionEntry);
  TransportConnection& record = Connection(connection);
  if (operation_calls::IsEstablished(connection) || operation_calls::IsActive(connection)) {
    const uint32_t listener = record.listener;
    if (listener == 0 || !operation_calls::ListenerOwnsTermination(listener)) {
      operation_calls::SetState(connection, kConnectionFaulted);
    }
    if (const uint32_t ping = record.ping_packet; ping != 0) {
      connections::RemovePacketTimer(ResendListOf(connection), ping);
      Connection(connection).ping_packet = 0;
      foundation::RefCountedReleaseCall(ping);
    }
    // The notices hold a use of the connection: a listener that lets it go from inside its
    // notice (its last user's close) must not delete it under the closed notice that follows.
    const uint32_t stream = record.stream;
    record.users = record.users + 1;
    if (listener != 0) operation_calls::ListenerOnTerminated(listener, connection, reason);
    operation_calls::OnClosed(connection);
    // A disconnect waiting for its acknowledgement ends with the connection closed, as the
    // waiting form answers for a connection terminated under it.
    EndPendingCompletion(connection, foundation::kResultSuccess);
    TransportConnection& held = Connection(connection);
    if (held.users != 0) held.users = held.users - 1;
    // The connection may be deleted here: nothing of it is read afterwards.
    RemoveStreamConnection(stream, connection);
    return;
  }
  const uint32_t state = record.state;
  if (state == kConnectionConnecting || state == kConnectionDisconnecting) {
    operation_calls::SetState(connection, kConnectionIdle);
    // A connect ended before its handshake fails as the waiting form's does.
    if (state == kConnectionConnecting) EndPendingCompletion(connection, kResultHandshakeTimedOut);
  }
}

VDK_GUEST_FUNCTION(kTerminateConnectionEntry, TerminateConnection);

void FaultConnection(uint32_t connection, uint32_t reason, uint32_t immediately) {
  vdk::guest::Enter(kFaultConnectionEntry);
  if (immediately != 0) {
    TerminateConnection(connection, reason);
    return;
  }
  Connection(connection).termination_reason = reason;
}

VDK_GUEST_FUNCTION(kFaultConnectionEntry, FaultConnection);

}  // namespace tavo::online::connection_manager
