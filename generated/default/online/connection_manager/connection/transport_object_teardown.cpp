// The teardown of the transport's connections and streams.
#include "online/connection_manager/connection/transport_object_teardown.h"

#include <cstddef>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/connection/addressed_endpoints.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/connections/stream_tables/stream_notifications.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/connections/stream_tables/type_eight_stream.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/crypto/cipher_holders.h"
#include "online/serialisation/messages/reorder_buffer.h"
#include "online/shared_objects/meters/connection_meters.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<kTerminateConnectionSlot, void(uint32_t, uint32_t)> kTerminate;
// The reason a stream's teardown terminates its connections with.
inline constexpr uint32_t kStreamClosingReason = 1;

uint32_t ResendListOf(uint32_t stream) {
  return stream + static_cast<uint32_t>(offsetof(TransportStream, resend_list));
}

// Out of the resend list (when the connection has a stream), released, the field cleared.
void DropTimedPacket(uint32_t stream, vdk::be_u32& field) {
  const uint32_t packet = field;
  if (packet == 0) return;
  if (stream != 0) connections::RemovePacketTimer(ResendListOf(stream), packet);
  field = 0;
  foundation::RefCountedReleaseCall(packet);
}

// The stream's port-table entry removed when its port byte is set and the table maps the key to
// the stream, the port byte then cleared. True when the port byte was set.
bool RemoveStreamPort(uint32_t stream) {
  TransportStream& record = At<TransportStream>(stream);
  const uint8_t port = record.stream_byte;
  if (port == 0) return false;
  if (const uint32_t manager = record.manager; manager != 0) {
    const uint32_t table = manager + kManagerStreamPortTableOffset;
    const uint32_t type = record.head.type;
    if (connections::FindStreamByPort(table, connections::PortKeyOf(type, port)) == stream) {
      connections::RemoveByCompositeByteId(table, type, port);
      record.stream_byte = 0;
    }
  }
  return true;
}

// Under the stream's lock, every connection of its table dead (state 4).
void MarkStreamConnectionsDead(uint32_t stream) {
  TransportStream& record = At<TransportStream>(stream);
  kLockStreamCall(stream);
  const uint32_t count = CountStreamConnections(stream);
  const uint32_t first = record.table.connections.first;
  for (uint32_t i = 0; i < count; ++i) {
    if (const uint32_t connection = At<vdk::be_u32>(first + 4 * i); connection != 0) {
      At<TransportConnection>(connection).state = kConnectionFaulted;
    }
  }
  kUnlockStreamCall(stream);
}

void ReleaseWord(vdk::be_u32& field) {
  const uint32_t object = field;
  field = 0;
  if (object != 0) foundation::RefCountedReleaseCall(object);
}

}  // namespace

void DestroyTransportConnection(uint32_t connection) {
  vdk::guest::Enter<"DestroyTransportConnection">();
  // A connection standing in front of this one lets go of it first.
  if (At<TransportConnection>(connection).base_word != 0)
    kUnbindFrontConnectionEntry(connection, 0, 0);
  TransportConnection& record = At<TransportConnection>(connection);
  record.table = TransportConnectionTable();
  const uint32_t stream = record.stream;
  const uint32_t send = record.send_window;
  const uint32_t receive = record.receive_window;
  {
    const connections::MasterLockScope master;
    DropTimedPacket(stream, record.ping_packet);
    DropTimedPacket(stream, record.syn_packet);
    // Nor does its stream's notification list name it any more.
    if (stream != 0) connections::ForgetStreamNotices(stream, connection);
    if (send != 0 && stream != 0) {
      connections::WindowWalk walk(send);
      for (uint32_t packet = walk.Next(); packet != 0; packet = walk.Next()) {
        connections::RemovePacketTimer(ResendListOf(stream), packet);
      }
    }
  }
  record.send_window = 0;
  record.receive_window = 0;
  if (send != 0) {
    connections::ReleaseWindow(send);
    connections::DeleteSequenceWindow(send, foundation::kDeleteStorage);
  }
  if (receive != 0) {
    serialisation::ReleaseMappedPackets(receive);
    serialisation::DeleteReceiveReorderBuffer(receive, foundation::kDeleteStorage);
  }
  ReleaseWord(record.word_b);
  shared_objects::ConnectionMeterSetDestroy(
      connection + static_cast<uint32_t>(offsetof(TransportConnection, meters)));
  // A connect or disconnect still waiting for its end fails with the connection.
  EndPendingCompletion(connection, kResultHandshakeTimedOut);
  ReleaseWord(record.connect.payload);
  record.connect.response = 0;
  record.connect.completion = 0;
  record.connect.completion_argument = 0;
  // The addressed-endpoint base: the registrations back to the stream, the peer address.
  DestroyAddressedEndpoint(connection);
}

void CloseStreamPort(uint32_t stream) {
  vdk::guest::Enter<"CloseStreamPort">();
  if (!RemoveStreamPort(stream)) return;
  MarkStreamConnectionsDead(stream);
}

void DestroyTransportStream(uint32_t stream) {
  vdk::guest::Enter<"DestroyTransportStream">();
  TransportStream& record = At<TransportStream>(stream);
  record.head.table = TransportStreamTable();
  // The port first, so the dispatch no longer reaches the stream; its connections are marked dead
  // only after their terminations, which tell a listener only while a connection is established
  // or active: marked first, no listener would ever hear that its connection ended.
  const bool had_port = RemoveStreamPort(stream);
  record.closing = 1;
  {
    const connections::MasterLockScope master;
    // The table as it stood: a termination takes its connection out of it, and a listener's
    // notice may end another one.
    std::vector<uint32_t> held;
    const uint32_t count = CountStreamConnections(stream);
    const uint32_t first = record.table.connections.first;
    for (uint32_t i = 0; i < count; ++i) held.push_back(At<vdk::be_u32>(first + 4 * i));
    for (const uint32_t connection : held) {
      if (connection != 0 && StreamHoldsConnection(stream, connection)) {
        kTerminate(connection, kStreamClosingReason);
      }
    }
  }
  if (had_port) MarkStreamConnectionsDead(stream);
  connections::DrainStreamNotifications(stream);
  const uint32_t notifications =
      stream + static_cast<uint32_t>(offsetof(TransportStream, notifications));
  if (At<strings::LinkedList>(notifications).head != 0) {
    collections::ContainerListDestroy(notifications);
  }
  connections::DestroyRegistrationPair(
      stream + static_cast<uint32_t>(offsetof(TransportStream, keyed_maps)));
  serialisation::OwnedObjectHolderDelete(
      stream + static_cast<uint32_t>(offsetof(TransportStream, member)), 0);
  DestroyConnectionTable(stream);
  connections::DestroyPacketTimerIndex(ResendListOf(stream));
  // The ServiceHostUser base: the host reference the construction took.
  DestroyServiceHostUser(stream, record.host_held != 0);
  record.host_held = 0;
}

uint32_t DeleteTransportStream(uint32_t stream, uint32_t flags) {
  vdk::guest::Enter(kDeleteTransportStreamEntry);
  DestroyTransportStream(stream);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(stream);
  return stream;
}
VDK_GUEST_FUNCTION(kDeleteTransportStreamEntry, DeleteTransportStream);

void DestroySharedSocketMember(uint32_t member) {
  vdk::guest::Enter(kDestroySharedSocketMemberEntry);
  SharedSocket& record = At<SharedSocket>(member);
  if (record.registered != 0 && record.manager != 0) {
    const uint8_t key = connections::PortKeyOf(connections::kTypeEightStreamType,
                                               kSharedSocketStreamPort);
    record.registered =
        connections::FindStreamByPort(record.manager + kManagerStreamPortTableOffset, key) != 0 ? 0
                                                                                                : 1;
  }
  connections::DeleteTypeEightStream(member + static_cast<uint32_t>(offsetof(SharedSocket, stream)),
                                     0);
}
VDK_GUEST_FUNCTION(kDestroySharedSocketMemberEntry, DestroySharedSocketMember);

}  // namespace tavo::online::connection_manager
