// The receive side of a transport connection.
#include "online/connection_manager/connection/connection_packet_handling.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/results_records.h"
#include "online/serialisation/messages/reorder_buffer.h"
#include "online/serialisation/messages/serialisation_reorder_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using vdk::guest::At;

template <uint32_t kSlot>
inline constexpr vdk::guest::Method<kSlot, uint32_t(uint32_t)> kQuery;
inline constexpr vdk::guest::Method<kSetConnectionStateSlot, void(uint32_t, uint32_t)> kSetState;
inline constexpr vdk::guest::Method<kConnectionOnClosedSlot, void(uint32_t)> kOnClosed;
inline constexpr vdk::guest::Method<kSendConnectionPacketSlot, uint32_t(uint32_t, uint32_t)>
    kSendPacket;
inline constexpr vdk::guest::Method<kHandleTransportAckSlot, void(uint32_t, uint32_t)> kHandleAck;
inline constexpr vdk::guest::Method<kTerminateConnectionSlot, void(uint32_t, uint32_t)> kTerminate;
inline constexpr vdk::guest::Method<kDeliverTransportDataSlot, void(uint32_t, uint32_t, uint64_t)>
    kDeliver;
inline constexpr vdk::guest::Method<kListenerPeerDisconnectedSlot, void(uint32_t, uint32_t)>
    kListenerPeerDisconnected;

// The meters of a connection's statistics block the receive side updates.
inline constexpr uint32_t kBytesReceivedMeter = 1;
inline constexpr uint32_t kLostUnreliableMeter = 4;
// The stream type whose Disconnect carries a flag byte.
inline constexpr uint32_t kFlaggedDisconnectType = 1;

TransportConnection& Connection(uint32_t connection) {
  return At<TransportConnection>(connection);
}
TransportPacketRecord& Packet(uint32_t packet) {
  return At<TransportPacketRecord>(packet);
}
uint32_t MeterOf(uint32_t connection, uint32_t index) {
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, meters)) +
         index * static_cast<uint32_t>(sizeof(core_runtime::RateMeterRecord));
}

// Adds `amount` to the lost-unreliable meters of the connection and of its stream's manager
// (the traffic meters of the manager's network-host part).
void CountLost(uint32_t connection, uint64_t now, uint32_t amount) {
  core_runtime::RateMeterAdd(MeterOf(connection, kLostUnreliableMeter), now, amount);
  const uint32_t stream = Connection(connection).stream;
  if (stream == 0) return;
  const uint32_t manager = At<TransportStream>(stream).manager;
  if (manager == 0) return;
  core_runtime::RateMeterAdd(manager + static_cast<uint32_t>(offsetof(connections::NetworkHost, traffic)) +
                                 kLostUnreliableMeter *
                                     static_cast<uint32_t>(sizeof(core_runtime::RateMeterRecord)),
                             now, amount);
}

// A new packet owned by the connection (0 when no block can be had: the answer is then not sent,
// and the peer's resend asks again).
uint32_t NewPacket(uint32_t connection, uint8_t type, uint8_t flags, uint32_t payload) {
  const uint32_t packet = core_runtime::FrameworkAllocate(
      sizeof(TransportPacketRecord), core_runtime::AllocationCategory::kObject);
  if (packet == 0) return 0;
  return core_runtime::NetPacketInit(packet, connection, type, flags, payload);
}

void SendAndRelease(uint32_t connection, uint32_t packet) {
  if (packet == 0) return;
  kSendPacket(connection, packet);
  foundation::RefCountedReleaseCall(packet);
}

// The Ack of a NeedAck packet: its type, flags Ack only, its sequence and fragment ids; a
// Connect's answer carries the received payload back.
void Acknowledge(uint32_t connection, uint32_t packet, uint8_t type) {
  const TransportPacketRecord& received = Packet(packet);
  const uint32_t payload = type == connections::kPacketConnect ? static_cast<uint32_t>(received.plain.payload) : 0;
  const uint32_t answer = NewPacket(connection, type, connections::kPacketAck, payload);
  if (answer == 0) return;
  Packet(answer).plain.sequence = static_cast<uint16_t>(received.plain.sequence);
  Packet(answer).plain.tag_byte = static_cast<uint8_t>(received.plain.tag_byte);
  SendAndRelease(connection, answer);
}

// Session ids: false when the packet is to be ignored. A Connect request under another session
// id terminates the connection first (the connection may then be gone).
bool SessionAccepts(uint32_t connection, uint32_t packet, uint8_t type, bool ack) {
  if (type == connections::kPacketSyn) return true;
  TransportConnection& record = Connection(connection);
  const uint8_t session = Packet(packet).plain.epoch;
  const uint8_t known = record.remote_session;
  if (known != 0) {
    if (known == session) return true;
    if (type == connections::kPacketConnect && !ack) {
      kTerminate(connection, 0);
    }
    return false;
  }
  if (type != connections::kPacketConnect) return false;
  record.remote_session = session;
  return true;
}

// The opening side's Connect once the peer answered the Syn: under the Syn's give-up deadline,
// the handshake signature the peer's address as seen here.
void SendConnect(uint32_t connection, uint32_t syn_ack) {
  TransportConnection& record = Connection(connection);
  const uint32_t connect = NewPacket(connection, connections::kPacketConnect,
                                     connections::kPacketReliable | connections::kPacketNeedAck,
                                     record.connect.payload);
  const uint32_t syn = record.syn_packet;
  if (connect != 0) {
    Packet(connect).plain.source_id =
        AddressSignature(syn_ack + connections::kPacketPeerAddressOffset);
    if (syn != 0 && (Packet(syn).plain.type_flags & connections::kPacketNeedAck) != 0) {
      Packet(connect).time2 = static_cast<uint64_t>(Packet(syn).time2);
    }
    SendAndRelease(connection, connect);
  }
  if (syn != 0 && record.stream != 0) {
    connections::RemovePacketTimer(
        record.stream + static_cast<uint32_t>(offsetof(TransportStream, resend_list)), syn);
  }
  record.syn_acknowledged = 1;
}

void StartConnectionKeepAlive(uint32_t connection) {
  TransportConnection& record = Connection(connection);
  if (record.stream == 0) return;
  connections::StartKeepAlive(
      connection + static_cast<uint32_t>(offsetof(TransportConnection, ping_packet)), connection,
      record.stream + static_cast<uint32_t>(offsetof(TransportStream, resend_list)),
      record.keep_alive_interval_ms);
}

// The round-trip sample of a Ping answer: unsigned shifts, as the estimate's fixed point wants.
void SampleRoundTrip(uint32_t connection, uint32_t answer) {
  TransportConnection& record = Connection(connection);
  const uint32_t ping = record.ping_packet;
  if (ping == 0 || Packet(ping).plain.sequence != Packet(answer).plain.sequence) return;
  const uint32_t rtt = static_cast<uint32_t>(static_cast<uint64_t>(Packet(answer).plain.time0) -
                                             static_cast<uint64_t>(Packet(ping).plain.time0));
  const uint32_t smoothed = record.smoothed_rtt_x8;
  const uint32_t err = rtt - (smoothed >> 3);
  record.smoothed_rtt_x8 = smoothed + err;
  record.last_rtt_sample = rtt;
  const int32_t signed_err = static_cast<int32_t>(err);
  const uint32_t magnitude = signed_err < 0 ? 0u - err : err;
  const uint32_t variance = record.rtt_variance_x4;
  record.rtt_variance_x4 = variance + magnitude - (variance >> 2);
}

// Hands a Data packet to the connection's delivery holding a use of the connection: a user that
// ends the connection there (terminates it) leaves its removal to this function, after the
// delivery. False when the delivery ended the connection (it may be gone: nothing of it is read).
bool DeliverHeld(uint32_t connection, uint32_t packet, uint64_t stamp) {
  TransportConnection& record = Connection(connection);
  const uint32_t stream = record.stream;
  const bool ended_before = record.state == kConnectionFaulted;
  record.users = record.users + 1;
  kDeliver(connection, packet, stamp);
  TransportConnection& held = Connection(connection);
  if (held.users != 0) held.users = held.users - 1;
  if (ended_before || held.state != kConnectionFaulted) return true;
  if (stream != 0) RemoveStreamConnection(stream, connection);
  return false;
}

// The reliable packets in sequence order from the receive window: Data handed over (with the
// time stamp of the packet that let them through), the rest only consumed. At most the window's
// bound of packets (and the one expected) per pass. False when a delivery ended the connection.
bool DeliverInOrder(uint32_t connection, uint64_t stamp) {
  const uint32_t window = Connection(connection).receive_window;
  if (window == 0) return true;
  for (uint32_t taken = 0; taken <= serialisation::kReorderBufferMaxPackets; ++taken) {
    const uint32_t packet = serialisation::TakeSequencedPacket(window);
    if (packet == 0) return true;
    bool live = true;
    if ((Packet(packet).plain.type_flags & connections::kPacketTypeBits) == connections::kPacketData) {
      live = DeliverHeld(connection, packet, stamp);
    }
    foundation::RefCountedReleaseCall(packet);
    if (!live) return false;
  }
  return true;
}

// A peer's Disconnect request: its flag byte (stream type 1), the close notices and the removal.
void PeerDisconnected(uint32_t connection, uint32_t packet) {
  TransportConnection& record = Connection(connection);
  const uint32_t stream = record.stream;
  if (stream != 0 && At<TransportStream>(stream).head.type == kFlaggedDisconnectType) {
    const uint32_t payload = Packet(packet).plain.payload;
    // A payload that cannot be read counts as a flag byte of 0.
    if (payload != 0 && foundation::PooledBufferSize(payload) != 0 &&
        foundation::PooledBufferCapacity(payload) != 0 &&
        (At<uint8_t>(foundation::PooledBufferData(payload)) & 1) != 0) {
      record.peer_flag = 1;
      if (kQuery<kGetConnectionStateSlot>(connection) == kConnectionDisconnecting) {
        kSetState(connection, kConnectionIdle);
      }
    }
  }
  const bool active = kQuery<kConnectionIsActiveSlot>(connection) != 0;
  // The notices hold a use of the connection: a listener that ends it from inside its notice
  // must not have it deleted before the removal below, which is the one that may delete it.
  record.users = record.users + 1;
  kOnClosed(connection);
  if (const uint32_t listener = Connection(connection).listener; active && listener != 0) {
    kListenerPeerDisconnected(listener, connection);
  }
  // The peer closed the connection: a local disconnect is done, a connect failed.
  EndPendingCompletion(connection, kQuery<kConnectionIsOpeningSlot>(connection) != 0
                                       ? kResultHandshakeTimedOut
                                       : foundation::kResultSuccess);
  // The peer has gone: a connection still opening or established is idle now, so that it leaves
  // its stream once no user holds it and a new connect to the peer does not find it established.
  if (const uint32_t state = kQuery<kGetConnectionStateSlot>(connection);
      state == kConnectionConnecting || state == kConnectionConnected) {
    kSetState(connection, kConnectionIdle);
  }
  TransportConnection& held = Connection(connection);
  if (held.users != 0) held.users = held.users - 1;
  if (stream != 0) RemoveStreamConnection(stream, connection);
}

}  // namespace

int32_t SequenceSerialDifference(uint16_t received, uint16_t expected) {
  return core_runtime::SequenceDistanceOf(received, expected);
}

void HandleConnectionPacket(uint32_t connection, uint32_t packet) {
  vdk::guest::Enter(kHandleConnectionPacketEntry);
  if (connection == 0 || packet == 0) return;
  TransportConnection& record = Connection(connection);
  const TransportPacketRecord& received = Packet(packet);
  const uint8_t type_flags = received.plain.type_flags;
  const uint8_t type = type_flags & connections::kPacketTypeBits;
  const bool ack = (type_flags & connections::kPacketAck) != 0;
  const uint64_t now = strings::CurrentTime();

  if ((type == connections::kPacketSyn && ack) || (type == connections::kPacketConnect && !ack)) {
    record.remote_signature = static_cast<uint32_t>(received.plain.source_id);
  }
  if (type == connections::kPacketData) {
    core_runtime::RateMeterAdd(MeterOf(connection, kBytesReceivedMeter), now,
                               core_runtime::NetPacketWireSize(packet));
  }
  if (!SessionAccepts(connection, packet, type, ack)) return;
  if ((type_flags & connections::kPacketNeedAck) != 0) Acknowledge(connection, packet, type);
  record.last_receive_time = now;
  const bool reliable = (type_flags & connections::kPacketReliable) != 0;
  if (reliable && record.receive_window != 0) {
    serialisation::StoreSequencedPacket(record.receive_window, packet);
  }

  switch (type) {
    case connections::kPacketSyn:
      if (ack && record.syn_acknowledged == 0 && kQuery<kConnectionIsOpeningSlot>(connection) != 0) {
        SendConnect(connection, packet);
      }
      break;
    case connections::kPacketConnect:
      if (ack) {
        if (kQuery<kConnectionIsOpeningSlot>(connection) != 0) {
          if (const uint32_t response = record.connect.response; response != 0) {
            if (const uint32_t payload = received.plain.payload; payload != 0) {
              shared_objects::PooledBufferAssign(response, payload);
            }
          }
          record.connect.response = 0;
          kHandleAck(connection, packet);
          kSetState(connection, kConnectionConnected);
          EndPendingCompletion(connection, foundation::kResultSuccess);
        }
      } else {
        record.peer_flag = static_cast<uint8_t>(kQuery<kConnectionAcceptRequestSlot>(connection));
        // The accepting side is established by the request it accepted: without it no data
        // could ever be sent from this side.
        if (kQuery<kConnectionIsIdleSlot>(connection) != 0) kSetState(connection, kConnectionConnected);
      }
      StartConnectionKeepAlive(connection);
      break;
    case connections::kPacketData:
      if (ack) {
        kHandleAck(connection, packet);
      } else if (!reliable) {
        const uint16_t sequence = received.plain.sequence;
        const int32_t d = SequenceSerialDifference(sequence, record.next_unreliable_expected);
        if (d < 0) {
          CountLost(connection, now, static_cast<uint32_t>(-1));
        } else {
          CountLost(connection, now, static_cast<uint32_t>(d));
          record.next_unreliable_expected = static_cast<uint16_t>(sequence + 1);
        }
        if (!DeliverHeld(connection, packet, received.plain.time0)) return;
      }
      break;
    case connections::kPacketDisconnect:
      if (ack) {
        bool ended = true;
        if (kQuery<kConnectionIsDisconnectingSlot>(connection) != 0) {
          kSetState(connection, kConnectionIdle);
        } else if (kQuery<kConnectionIsFaultedSlot>(connection) != 0) {
          kSetState(connection, kConnectionFaulted);
        } else {
          ended = false;
        }
        kHandleAck(connection, packet);
        // Only an acknowledgement that ended the disconnect ends its completion.
        if (ended) EndPendingCompletion(connection, foundation::kResultSuccess);
      } else {
        // The reliable packets up to the request go first; the removal may delete the
        // connection, so nothing of it is touched afterwards.
        if (!DeliverInOrder(connection, received.plain.time0)) return;
        PeerDisconnected(connection, packet);
        return;
      }
      break;
    case connections::kPacketPing:
      if (ack) SampleRoundTrip(connection, packet);
      break;
    default:
      break;
  }
  DeliverInOrder(connection, received.plain.time0);
}
VDK_GUEST_FUNCTION(kHandleConnectionPacketEntry, HandleConnectionPacket);

}  // namespace tavo::online::connection_manager
