// The transport's connections and a stream's connection table.
#include "online/connection_manager/connection/transport_connections.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection/addressed_endpoints.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/secure_random.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/messages/reorder_buffer.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Every slot of the class, in its virtual order: the entries of its run (the topic files that
// write the operations bind them).
constexpr std::array<uint32_t, kConnectionSlotCount> kConnectionSlots = [] {
  std::array<uint32_t, kConnectionSlotCount> slots{};
  for (uint32_t slot = 0; slot < kConnectionSlotCount; ++slot) {
    slots[slot] = kConnectionMethods.Address(slot);
  }
  return slots;
}();
constinit const foundation::FrameworkClass kConnectionClass{"TransportConnection",
                                                            kConnectionSlots};

inline constexpr vdk::guest::Method<kListenerAcceptSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kListenerAcceptConnection;
// A connection the table lets go is deleted through its class (slot 0), so that a connection
// whose class is a user's releases what its user holds.
inline constexpr vdk::guest::Method<kConnectionDeleteSlot, uint32_t(uint32_t, uint32_t)>
    kDeleteConnectionCall;

// The settings block's fields the connection takes (strings::InstanceSettingsEntry): the
// keep-alive interval and inactivity time-out (values10[1], [2]), the send window size
// (values10[3], read as 16-bit) and the initial round trip (values16[1]).
inline constexpr uint32_t kKeepAliveValue = 1;
inline constexpr uint32_t kInactivityValue = 2;
inline constexpr uint32_t kWindowSizeValue = 3;
inline constexpr uint32_t kInitialRoundTripValue = 1;
// The same defaults when a stream type has no settings block.
inline constexpr uint32_t kFallbackKeepAlive = 1000;
inline constexpr uint32_t kFallbackInactivity = 5000;
inline constexpr uint16_t kFallbackWindowSize = 8;
inline constexpr uint32_t kFallbackRoundTrip = 250;

// Draws of the secure source before a session id gives up on avoiding 0 (each is 0 with
// probability 1/256).
inline constexpr uint32_t kSessionIdDraws = 16;

TransportConnection& Connection(uint32_t connection) {
  return At<TransportConnection>(connection);
}
TransportStream& Stream(uint32_t stream) {
  return At<TransportStream>(stream);
}
uint32_t PeerOf(uint32_t connection) {
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, peer));
}
uint32_t TableOf(uint32_t stream) {
  return stream + static_cast<uint32_t>(offsetof(TransportStream, table));
}
uint32_t VectorOf(uint32_t stream) {
  return TableOf(stream) + static_cast<uint32_t>(offsetof(ConnectionTable, connections));
}

// The connections' slots from first up to last; never more than the table's bound, so a
// damaged vector does not send a walk through memory past it.
uint32_t SlotCount(uint32_t stream) {
  const strings::Vector& vector = At<strings::Vector>(VectorOf(stream));
  const uint32_t count = strings::VectorElementCount(vector.first, vector.last, 4);
  const uint32_t bound = At<ConnectionTable>(TableOf(stream)).bound;
  return count < bound ? count : bound;
}

// The connection's key: its peer address's socket block and stream byte.
bool ConnectionHasKey(uint32_t connection, uint32_t block, uint8_t peer_stream) {
  const uint32_t peer = PeerOf(connection);
  EnsureAddressParsed(peer);
  const uint32_t own = GetAddressSocketBlock(peer);
  if (own == 0 || GetAddressStream(peer) != peer_stream) return false;
  for (uint32_t i = 0; i < kSocketBlockCopied; ++i) {
    if (At<uint8_t>(own + i) != At<uint8_t>(block + i)) return false;
  }
  return true;
}

// The connection's own answer (slot 6 of its class).
inline constexpr vdk::guest::Method<kConnectionIsActiveSlot, uint32_t(uint32_t)> kIsActive;

// Whether the connection must stay in its stream: its class calls it active, or it is still
// connecting, connected or disconnecting. Packets it sent may still wait in the stream's resend
// list naming it as their owner until it is idle or faulted, so it is not deleted before.
bool ConnectionStays(uint32_t connection) {
  const uint32_t state = Connection(connection).state;
  return kIsActive(connection) != 0 ||
         (state != kConnectionIdle && state != kConnectionFaulted);
}

// Takes the connection out of the table's vector (the later ones move down); false when absent.
bool EraseFromTable(uint32_t stream, uint32_t connection) {
  strings::Vector& vector = At<strings::Vector>(VectorOf(stream));
  const uint32_t count = SlotCount(stream);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = vector.first + 4 * i;
    if (At<vdk::be_u32>(slot) != connection) continue;
    for (uint32_t j = i + 1; j < count; ++j) {
      At<vdk::be_u32>(vector.first + 4 * (j - 1)) =
          static_cast<uint32_t>(At<vdk::be_u32>(vector.first + 4 * j));
    }
    vector.last = vector.first + 4 * (count - 1);
    return true;
  }
  return false;
}

}  // namespace

uint32_t TransportConnectionTable() {
  return kConnectionClass.Table();
}

uint32_t ConstructTransportConnectionBase(uint32_t connection, uint32_t stream, uint32_t address) {
  vdk::guest::Enter<"ConstructTransportConnectionBase">();
  TransportConnection& record = Connection(connection);
  record.table = TransportConnectionTable();
  record.stream = stream;
  ConstructEndpointAddressCopy(PeerOf(connection), address);
  record.listener = 0;
  record.base_word = 0;
  record.registration1 = 0;
  record.registration2 = 0;
  record.users = 0;
  return connection;
}

uint8_t NewLocalSessionId() {
  vdk::guest::Enter<"NewLocalSessionId">();
  for (uint32_t draw = 0; draw < kSessionIdDraws; ++draw) {
    std::array<uint8_t, 1> byte{};
    core_runtime::FillSecureRandom(byte);
    if (byte[0] != 0) return byte[0];
  }
  return 1;
}

uint32_t ConstructTransportConnection(uint32_t connection, uint32_t stream, uint32_t address) {
  vdk::guest::Enter<"ConstructTransportConnection">();
  {
    uint8_t* bytes = &At<uint8_t>(connection);
    std::fill(bytes, bytes + sizeof(TransportConnection), uint8_t{0});
  }
  ConstructTransportConnectionBase(connection, stream, address);
  TransportConnection& record = Connection(connection);

  uint32_t keep_alive = kFallbackKeepAlive, inactivity = kFallbackInactivity;
  uint32_t round_trip = kFallbackRoundTrip;
  uint16_t window_size = kFallbackWindowSize;
  const uint32_t settings = serialisation::GetPacketKindSettings(Stream(stream).head.type);
  if (settings != 0) {
    const strings::InstanceSettingsEntry& entry = At<strings::InstanceSettingsEntry>(settings);
    keep_alive = entry.values10[kKeepAliveValue];
    inactivity = entry.values10[kInactivityValue];
    window_size = static_cast<uint16_t>(static_cast<uint32_t>(entry.values10[kWindowSizeValue]));
    round_trip = entry.values16[kInitialRoundTripValue];
  }
  record.inactivity_timeout_ms = inactivity;
  record.keep_alive_interval_ms = keep_alive;
  record.smoothed_rtt_x8 = 8 * round_trip;
  record.rtt_variance_x4 = 0;
  record.last_rtt_sample = round_trip;
  record.last_receive_time = strings::CurrentTime();
  record.flag_b = 1;
  record.local_session = NewLocalSessionId();

  const uint32_t receive = core_runtime::FrameworkAllocate(
      sizeof(serialisation::ReceiveReorderBuffer), core_runtime::AllocationCategory::kObject);
  // A window whose map could not be made holds nothing: its block goes back as it is.
  if (receive != 0 && !serialisation::ReceiveReorderBufferInit(receive)) {
    core_runtime::FrameworkRelease(receive, core_runtime::AllocationCategory::kObject);
  } else {
    record.receive_window = receive;
  }
  const uint32_t send = core_runtime::FrameworkAllocate(sizeof(connections::SequenceWindow),
                                                        core_runtime::AllocationCategory::kObject);
  if (send != 0 && !connections::ConstructSequenceWindow(send, window_size)) {
    core_runtime::FrameworkRelease(send, core_runtime::AllocationCategory::kObject);
  } else {
    record.send_window = send;
  }
  const uint32_t syn = core_runtime::FrameworkAllocate(
      sizeof(connections::TransportPacketRecord), core_runtime::AllocationCategory::kObject);
  if (syn != 0) {
    core_runtime::NetPacketInit(syn, connection, connections::kPacketSyn,
                                connections::kPacketNeedAck, 0);
  }
  record.syn_packet = syn;
  shared_objects::ConnectionMeterSetInit(connection +
                                         static_cast<uint32_t>(offsetof(TransportConnection, meters)));
  return connection;
}

uint32_t DeleteTransportConnection(uint32_t connection, uint32_t flags) {
  vdk::guest::Enter(kDeleteTransportConnectionEntry);
  DestroyTransportConnection(connection);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(connection);
  return connection;
}
VDK_GUEST_FUNCTION(kDeleteTransportConnectionEntry, DeleteTransportConnection);

void InitConnectionTable(uint32_t stream, uint32_t bound) {
  ConnectionTable& table = At<ConnectionTable>(TableOf(stream));
  table.connections.first = 0;
  table.connections.last = 0;
  table.connections.storage_end = 0;
  table.bound = bound != 0 ? bound : kDefaultConnectionBound;
}

void DestroyConnectionTable(uint32_t stream) {
  vdk::guest::Enter<"DestroyConnectionTable">();
  const connections::MasterLockScope master;
  const strings::Vector& vector = At<strings::Vector>(VectorOf(stream));
  const uint32_t count = SlotCount(stream);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t connection = At<vdk::be_u32>(vector.first + 4 * i);
    if (connection != 0) kDeleteConnectionCall(connection, foundation::kDeleteStorage);
  }
  containers::ContainerVectorRelease(VectorOf(stream));
}

uint32_t CountStreamConnections(uint32_t stream) {
  return SlotCount(stream);
}

bool StreamHoldsConnection(uint32_t stream, uint32_t connection) {
  const strings::Vector& vector = At<strings::Vector>(VectorOf(stream));
  const uint32_t count = SlotCount(stream);
  for (uint32_t i = 0; i < count; ++i) {
    if (At<vdk::be_u32>(vector.first + 4 * i) == connection) return true;
  }
  return false;
}

uint32_t FindStreamConnection(uint32_t stream, uint32_t block, uint8_t peer_stream) {
  vdk::guest::Enter<"FindStreamConnection">();
  const strings::Vector& vector = At<strings::Vector>(VectorOf(stream));
  const uint32_t count = SlotCount(stream);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t connection = At<vdk::be_u32>(vector.first + 4 * i);
    if (connection != 0 && ConnectionHasKey(connection, block, peer_stream)) return connection;
  }
  return 0;
}

uint32_t FindOrCreateConnection(uint32_t stream, uint32_t address, uint16_t socket_key) {
  vdk::guest::Enter<"FindOrCreateConnection">();
  const connections::MasterLockScope master;
  EnsureAddressParsed(address);
  if (!IsAddressValid(address)) return 0;
  const uint32_t block = GetAddressSocketBlock(address);
  if (block == 0) return 0;
  const uint8_t peer_stream = static_cast<uint8_t>(GetAddressStream(address));
  if (const uint32_t found = FindStreamConnection(stream, block, peer_stream); found != 0) {
    return found;
  }
  // A stream in its teardown makes no new connection: one made from a listener's ending notice
  // would go with the table, under its maker's hands.
  if (Stream(stream).closing != 0) return 0;
  const ConnectionTable& table = At<ConnectionTable>(TableOf(stream));
  if (SlotCount(stream) >= table.bound) {
    VDK_LOG_WARN(foundation::OnlineLog(), "stream {:#x}: connection table full ({} connections)",
                 stream, static_cast<uint32_t>(table.bound));
    return 0;
  }
  const uint32_t connection = core_runtime::FrameworkAllocate(
      sizeof(TransportConnection), core_runtime::AllocationCategory::kObject);
  if (connection == 0) return 0;
  ConstructTransportConnection(connection, stream, address);
  Connection(connection).socket_key = socket_key;
  if (!containers::ContainerVectorPushBack32(VectorOf(stream), connection)) {
    DeleteTransportConnection(connection, foundation::kDeleteStorage);
    return 0;
  }
  return connection;
}

uint32_t OpenConnection(uint32_t stream, uint32_t address, uint16_t default_key) {
  vdk::guest::Enter<"OpenConnection">();
  const connections::MasterLockScope master;
  const uint16_t own = Stream(stream).socket_key;
  const uint32_t connection = FindOrCreateConnection(stream, address, own != 0 ? own : default_key);
  if (connection != 0) Connection(connection).users = Connection(connection).users + 1;
  return connection;
}

void CloseConnection(uint32_t stream, uint32_t connection) {
  vdk::guest::Enter<"CloseConnection">();
  const connections::MasterLockScope master;
  TransportConnection& record = Connection(connection);
  if (record.users != 0) record.users = record.users - 1;
  RemoveStreamConnection(stream, connection);
}

void RemoveStreamConnection(uint32_t stream, uint32_t connection) {
  vdk::guest::Enter<"RemoveStreamConnection">();
  const connections::MasterLockScope master;
  if (Connection(connection).users != 0 || ConnectionStays(connection)) return;
  // The table's vector is also the stream's list of connections (insertion order): one erase
  // takes the connection out of both.
  const uint32_t peer = PeerOf(connection);
  EnsureAddressParsed(peer);
  if (!EraseFromTable(stream, connection)) return;
  TransportConnection& record = Connection(connection);
  if (const uint32_t owner = record.stream; owner != 0) {
    if (const uint32_t first = record.registration1; first != 0) {
      kReleaseFirstRegistrationCall(owner, first, connection);
      Connection(connection).registration1 = 0;
    }
    if (const uint32_t second = Connection(connection).registration2; second != 0) {
      kReleaseSecondRegistrationCall(owner, second, connection);
      Connection(connection).registration2 = 0;
    }
  }
  kDeleteConnectionCall(connection, foundation::kDeleteStorage);
}

uint32_t AcceptStreamConnection(uint32_t stream, uint32_t block, uint32_t payload,
                                uint16_t socket_key, uint8_t peer_stream) {
  vdk::guest::Enter<"AcceptStreamConnection">();
  // The temporary address lives in a frame of its own (guest heap, category 3).
  const uint32_t temporary = core_runtime::FrameworkAllocate(
      sizeof(shared_objects::EndpointAddressRecord), core_runtime::AllocationCategory::kObject);
  if (temporary == 0) return 0;
  ConstructEndpointAddress(temporary);
  ParseEndpointAddress(temporary);
  SetAddressSocketBlock(temporary, block);
  SetAddressStream(temporary, peer_stream);
  uint32_t connection = FindOrCreateConnection(stream, temporary, socket_key);
  if (connection != 0) {
    bool accepted = true;
    if (const uint32_t listener = Stream(stream).listener; listener != 0) {
      const uint32_t offered =
          payload != 0 && foundation::PooledBufferSize(payload) != 0 ? payload : 0;
      accepted = kListenerAcceptConnection(listener, stream, PeerOf(connection), offered,
                                           connection) != 0;
    }
    if (!accepted) {
      RemoveStreamConnection(stream, connection);
      connection = 0;
    }
  }
  DestroyEndpointAddress(temporary);
  core_runtime::FrameworkRelease(temporary, core_runtime::AllocationCategory::kObject);
  return connection;
}

}  // namespace tavo::online::connection_manager
