// Disconnect, keep-alive and resend time-outs of a transport connection.
#include "online/connection_manager/connection/connection_timeouts.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_operation_calls.h"
#include "online/connection_manager/connection/connection_record_access.h"
#include "online/connection_manager/connection/connection_send.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/instances/strings_instance_records.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using namespace record_access;
using vdk::guest::At;


// The stream type whose Disconnect carries the caller's flag byte.
constexpr uint32_t kFlaggedDisconnectStreamType = 1;

bool StillDisconnecting(uint32_t connection) {
  return operation_calls::IsDisconnecting(connection) || operation_calls::IsFaulted(connection);
}

// A Disconnect given up has its give-up deadline replaced by the deadline's complement, so the
// waiting form that armed it tells a give-up from an acknowledgement by comparing the field with
// the deadline it armed. No fixed value could mark it: the clock starts at 1 and a time-out is
// any 32-bit value, so an armed deadline can be any value. Nothing else writes a Disconnect's
// deadline, and a given-up packet is never armed again.
void MarkDisconnectGivenUp(uint32_t packet) {
  Packet(packet).time2 = ~static_cast<uint64_t>(Packet(packet).time2);
}

// The state a disconnect that ends without its acknowledgement leaves.
void AbandonDisconnect(uint32_t connection) {
  operation_calls::SetState(connection, operation_calls::IsDisconnecting(connection)
                                            ? kConnectionIdle
                                            : kConnectionFaulted);
}

// The Disconnect's payload: one byte (the caller's flag) for stream type 1, else none. The
// result holds one reference (0 for none).
uint32_t DisconnectPayload(uint32_t connection, uint8_t flag) {
  if (At<TransportStream>(Connection(connection).stream).head.type != kFlaggedDisconnectStreamType) {
    return 0;
  }
  vdk::guest::StackLocal<foundation::MessageStreamRecord> stream;
  serialisation::MessageStreamInit(stream.address());
  vdk::guest::StackLocal<uint8_t> byte;
  *byte = flag;
  serialisation::StreamAppendByte(stream.address(), byte.address());
  return stream->buffer;
}

}  // namespace

bool GiveUpDeadlinePassed(uint32_t packet) {
  const uint64_t deadline = Packet(packet).time2;
  return deadline != 0 && deadline < strings::CurrentTime();
}

namespace {

uint32_t Disconnect(uint32_t out, uint32_t connection, uint32_t call, uint32_t argument,
                    uint8_t flag, uint32_t completed, uint32_t timeout_ms) {
  At<uint8_t>(completed) = 0;
  const bool established = operation_calls::IsEstablished(connection);
  if (!established && !operation_calls::IsClosing(connection)) {
    return foundation::StoreResult(out, kResultWrongConnectionState);
  }
  operation_calls::SetState(connection, established ? kConnectionDisconnectStarted
                                                    : kConnectionDisconnectStartedB);
  if (operation_calls::IsDisconnectDone(connection)) {
    At<uint8_t>(completed) = 1;
    AbandonDisconnect(connection);
    return foundation::StoreResult(out, foundation::kResultSuccess);
  }
  // An earlier connect's or disconnect's call still stored fails as its waiting form would; a
  // connect's payload still held by the request is released before the record is reused.
  EndPendingCompletion(connection, kResultHandshakeTimedOut);
  ClearPendingConnectRequest(RequestOf(connection));
  StorePendingConnectRequest(RequestOf(connection), 0, 0, call, argument);
  const uint32_t payload = DisconnectPayload(connection, flag);
  const uint32_t packet =
      NewConnectionPacket(connection, connections::kPacketDisconnect,
                          connections::kPacketReliable | connections::kPacketNeedAck, payload);
  if (payload != 0) foundation::RefCountedReleaseCall(payload);
  // A refused disconnect answers its caller at once: its completion is not ended later.
  if (packet == 0) {
    ClearPendingConnectRequest(RequestOf(connection));
    return foundation::StoreResult(out, kResultPacketNotAccepted);
  }
  strings::ArmDueTime(GiveUpDeadlineOf(packet), static_cast<int32_t>(timeout_ms));
  const uint64_t armed = Packet(packet).time2;
  Packet(packet).timeout_ms = kDisconnectResendMs;
  connections::AddPacketTimer(ResendListOf(connection), packet);
  const bool sent = SendConnectionPacket(connection, packet);
  // A Disconnect the transport refused must not wait in the resend list to be sent after all.
  if (!sent) connections::RemovePacketTimer(ResendListOf(connection), packet);
  if (!sent) {
    foundation::RefCountedReleaseCall(packet);
    ClearPendingConnectRequest(RequestOf(connection));
    return foundation::StoreResult(out, kResultPacketNotAccepted);
  }
  if (call != 0) {
    foundation::RefCountedReleaseCall(packet);
    return foundation::StoreResult(out, foundation::kResultSuccess);
  }

  // The wait holds a use of the connection: a termination while the framework runs (the peer
  // fell silent) cannot delete it under the wait; its removal follows the wait instead.
  const uint32_t stream = Connection(connection).stream;
  Connection(connection).users = Connection(connection).users + 1;
  DriveFrameworkWhile(static_cast<int32_t>(timeout_ms), &StillDisconnecting, connection, false);
  // Begun while established, only a termination leaves it closed (4): a disconnect begun while
  // closing reaches 4 by its acknowledgement and stays where it is, as before.
  const bool terminated = established && Connection(connection).state == kConnectionFaulted;
  ClearPendingConnectRequest(RequestOf(connection));
  At<uint8_t>(completed) = 1;
  // The wait held the Disconnect's own reference: given up, it ended the wait unacknowledged.
  const bool given_up = Packet(packet).time2 != armed;
  foundation::RefCountedReleaseCall(packet);
  uint32_t result = given_up ? kResultHandshakeTimedOut : foundation::kResultSuccess;
  if (!operation_calls::IsIdle(connection) && !operation_calls::IsDead(connection)) {
    AbandonDisconnect(connection);
    result = kResultHandshakeTimedOut;
  }
  TransportConnection& held = Connection(connection);
  if (held.users != 0) held.users = held.users - 1;
  // The connection may be deleted here: nothing of it is read afterwards.
  if (terminated && stream != 0) RemoveStreamConnection(stream, connection);
  return foundation::StoreResult(out, result);
}

}  // namespace

void SendConnectionDisconnect(uint32_t out, uint32_t connection, uint32_t call, uint32_t argument,
                              uint32_t flag, uint32_t completed, uint32_t timeout_ms) {
  vdk::guest::Enter(kSendConnectionDisconnectEntry);
  Disconnect(out, connection, call, argument, static_cast<uint8_t>(flag), completed, timeout_ms);
}
VDK_GUEST_FUNCTION(kSendConnectionDisconnectEntry, SendConnectionDisconnect);

void ScanResendList(uint32_t resend_list) {
  vdk::guest::Enter(kScanResendListEntry);
  const connections::MasterLockScope master;
  const uint32_t stream = resend_list - static_cast<uint32_t>(offsetof(TransportStream, resend_list));
  // Each entry present when the scan starts is handled at most once: one that comes due again
  // at once (a re-armed interval of 0 or less) waits for the next scan.
  const uint32_t entries = connections::CountPacketTimers(resend_list);
  for (uint32_t handled = 0; handled < entries; ++handled) {
    vdk::guest::StackLocal<vdk::be_u64> fire;
    const uint32_t packet = connections::EarliestPacketTimer(resend_list, fire.address());
    if (packet == 0) return;
    const uint64_t now = strings::CurrentTime();
    const uint64_t give_up = Packet(packet).time2;
    if (!(static_cast<uint64_t>(*fire) < now) && !(give_up != 0 && give_up < now)) return;
    // The list's reference is held across the handling, then released.
    foundation::RefCountedAddRefCall(packet);
    connections::RemovePacketTimer(resend_list, packet);
    const uint32_t owner = Packet(packet).connection;
    if (owner != 0 && StreamHoldsConnection(stream, owner)) {
      OnResendTimer(owner, packet);
    } else {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "stream {:#x}: due packet of a connection it no longer holds dropped", stream);
    }
    foundation::RefCountedReleaseCall(packet);
  }
}
VDK_GUEST_FUNCTION(kScanResendListEntry, ScanResendList);

void OnResendTimer(uint32_t connection, uint32_t packet) {
  vdk::guest::Enter<"OnResendTimer">();
  const uint8_t type = TypeOf(packet);
  if (type == connections::kPacketPing) {
    KeepAliveTick(connection);
    return;
  }
  uint32_t max_resends = kFallbackMaxResends;
  if (const uint32_t settings = ConnectionSettings(connection); settings != 0) {
    max_resends = At<strings::InstanceSettingsEntry>(settings).values10[kMaxResendValue];
  }
  if (uint32_t{Packet(packet).half1} < max_resends && !GiveUpDeadlinePassed(packet)) {
    TransmitReliablePacket(connection, packet);
    return;
  }
  const uint32_t state = operation_calls::GetState(connection);
  const bool disconnecting = state == kConnectionDisconnecting ||
                             state == kConnectionDisconnectStarted ||
                             state == kConnectionDisconnectStartedB;
  if (type == connections::kPacketDisconnect && disconnecting) {
    // A Disconnect given up leaves whichever disconnect state it was given up in, as the
    // waiting form leaves it at its time-out (3 and 5 end idle, 6 closed); its call fails, and a
    // waiting form sees its deadline changed and reports the time-out.
    if (state == kConnectionDisconnecting) {
      operation_calls::SetState(connection, kConnectionIdle);
    } else {
      AbandonDisconnect(connection);
    }
    MarkDisconnectGivenUp(packet);
    if (Connection(connection).connect.completion != 0) {
      EndPendingCompletion(connection, kResultHandshakeTimedOut);
    }
  } else if ((type == connections::kPacketConnect || type == connections::kPacketSyn) &&
             state == kConnectionConnecting) {
    operation_calls::SetState(connection, kConnectionIdle);
    EndPendingCompletion(connection, kResultHandshakeTimedOut);
  }
  if (operation_calls::GetState(connection) == kConnectionConnected) {
    operation_calls::Fault(connection, kTerminatedPeerSilent, false);
  }
}

void KeepAliveTick(uint32_t connection) {
  vdk::guest::Enter<"KeepAliveTick">();
  TransportConnection& record = Connection(connection);
  if (const uint32_t reason = record.termination_reason; reason != 0) {
    TerminateConnection(connection, reason);
    return;
  }
  const uint64_t now = strings::CurrentTime();
  const uint32_t timeout = operation_calls::InactivityTimeout(connection);
  if (now - record.last_receive_time > uint64_t{timeout}) {
    TerminateConnection(connection, kTerminatedPeerSilent);
    return;
  }
  // A peer that keeps the connection alive but never ends a fragmented message: its user drops
  // the unfinished message once its last fragment is older than the time-out.
  operation_calls::DropStaleReassembly(connection, now, timeout);
  const uint32_t ping = record.ping_packet;
  if (ping == 0) return;
  bool keep_alive = true;
  if (const uint32_t settings = ConnectionSettings(connection); settings != 0) {
    keep_alive = At<strings::InstanceSettingsEntry>(settings).flags19[kKeepAliveFlag] != 0;
  }
  const uint32_t interval = operation_calls::KeepAliveInterval(connection);
  if (keep_alive && now - Connection(connection).last_send_time > uint64_t{interval}) {
    Packet(ping).plain.sequence = static_cast<uint16_t>(Packet(ping).plain.sequence + 1);
    if (interval != 0 && interval != connections::kKeepAliveNever) {
      SendConnectionPacket(connection, ping);
    }
  }
  connections::AddPacketTimer(ResendListOf(connection), ping);
}

}  // namespace tavo::online::connection_manager
