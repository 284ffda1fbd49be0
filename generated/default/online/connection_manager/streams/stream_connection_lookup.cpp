// Looking a stream's connections up by address, and the sends that need no connection.
#include "online/connection_manager/streams/stream_connection_lookup.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/collections_id_table_records.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::connection_manager {
namespace {

using connections::TransportPacketRecord;
using vdk::guest::At;

// Finds connections by the peer's address alone and sends messages that need no connection. The
// lookups all end in one linear walk over a stream's connection table, FindConnection, and differ
// in how they compare a peer's socket block. Both sends check the address, then the payload, then
// allocate a packet, so the result code names the first step that failed. An Unconnected packet
// goes straight to the manager's send, while a local message is queued under the master lock and
// the network thread is woken to pick it up.
inline constexpr uint32_t kInvalidAddress = 0x80050003;
inline constexpr uint32_t kLocalSchemeKind = 3;
// The most keys a stream port table holds.
inline constexpr uint32_t kMostPortKeys = 256;
// An addressed endpoint's EndpointAddress (after its class and owner words).
inline constexpr uint32_t kEndpointAddressOffset = 8;

inline constexpr vdk::guest::Method<kConnectionIsEstablishedSlot, uint32_t(uint32_t)> kIsEstablished;
inline constexpr vdk::guest::Method<kConnectionIsActiveSlot, uint32_t(uint32_t)> kIsActive;

// The manager's default socket key (its published port); 0 without a manager.
uint16_t DefaultSocketKey(uint32_t manager) {
  return manager != 0 ? static_cast<uint16_t>(At<ConnectionManager>(manager).published_port) : 0;
}

uint32_t PeerOf(uint32_t connection) {
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, peer));
}

// The first connection of the table (in order, at most its bound) that `matches` accepts.
template <typename Matches>
uint32_t FindConnection(uint32_t stream, Matches matches) {
  // The count and the start of the array are read once, so the table must not change during the
  // walk; the caller's lock ensures that.
  const uint32_t count = CountStreamConnections(stream);
  const uint32_t first = At<TransportStream>(stream).table.connections.first;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t connection = At<vdk::be_u32>(first + 4 * i);
    // An empty slot is skipped and does not end the walk, as connections may follow it.
    if (connection == 0) continue;
    // The peer address is parsed on demand, so this must come before its socket block is read.
    EnsureAddressParsed(PeerOf(connection));
    const uint32_t block = GetAddressSocketBlock(PeerOf(connection));
    // The test for 0 comes first because the matchers read through the block.
    if (block != 0 && matches(block)) return connection;
  }
  return 0;
}

// IPv4 address << 32 | port of a socket-address block.
uint64_t AddressAndPort(uint32_t block) {
  const auto& address = At<foundation::SocketAddressBlock>(block).address;
  return (uint64_t{static_cast<uint32_t>(address.address)} << 32) |
         static_cast<uint16_t>(address.port);
}

// A new packet with no owner and no flags, `payload` counted, addressed to the address's first
// 32 socket-block bytes; 0 when no block can be had.
uint32_t NewAddressedPacket(uint8_t type, uint32_t payload, uint32_t block) {
  const uint32_t packet = core_runtime::FrameworkAllocate(
      sizeof(TransportPacketRecord), core_runtime::AllocationCategory::kObject);
  if (packet == 0) return 0;
  core_runtime::NetPacketInit(packet, 0, type, 0, payload);
  // The block is copied into the packet, so the packet does not depend on the caller's address
  // staying alive. `block` must not be 0; both senders check that first.
  std::copy_n(&At<uint8_t>(block), kSocketBlockCopied,
              &At<uint8_t>(packet + connections::kPacketPeerAddressOffset));
  return packet;
}

}  // namespace

uint32_t FindConnectionBySocketAddress(uint32_t stream, uint32_t block) {
  vdk::guest::Enter<"FindConnectionBySocketAddress">();
  // The wanted value is worked out once, before the walk, and `block` must not be 0. Where one
  // host has several connections with different stream bytes, the first in table order is
  // returned.
  const uint64_t wanted = AddressAndPort(block);
  return FindConnection(stream, [wanted](uint32_t own) { return AddressAndPort(own) == wanted; });
}

uint32_t FindConnectionBySignature(uint32_t stream, uint32_t signature) {
  vdk::guest::Enter<"FindConnectionBySignature">();
  // The signature is recomputed for each peer from its current socket block, and the first match
  // in table order wins.
  return FindConnection(stream,
                        [signature](uint32_t own) { return AddressSignature(own) == signature; });
}

uint32_t FindConnectionForEndpoint(uint32_t stream, uint32_t endpoint) {
  vdk::guest::Enter<"FindConnectionForEndpoint">();
  // The lock is taken before the endpoint's address is parsed and is held through the table walk,
  // but not after the return, so a caller that goes on using the connection needs its own hold on
  // the lock.
  const connections::MasterLockScope master;
  if (endpoint == 0) return 0;
  const uint32_t block = GetEndpointSocketBlock(endpoint);
  return block != 0 ? FindConnectionBySocketAddress(stream, block) : 0;
}

uint32_t GetEndpointSocketBlock(uint32_t endpoint) {
  vdk::guest::Enter<"GetEndpointSocketBlock">();
  // The offset is added without a test, so `endpoint` must not be 0. The result can still be 0
  // when the address has no socket block.
  EnsureAddressParsed(endpoint + kEndpointAddressOffset);
  return GetAddressSocketBlock(endpoint + kEndpointAddressOffset);
}

bool CanSendToAddress(uint32_t stream, uint32_t address) {
  vdk::guest::Enter<"CanSendToAddress">();
  EnsureAddressParsed(address);
  const uint32_t block = GetAddressSocketBlock(address);
  if (!IsAddressValid(address) || block == 0) return false;
  const uint32_t connection = FindConnectionBySocketAddress(stream, block);
  // Either state is enough, and the second is asked only when the first says no. The null test
  // must stay in front of both, as they call through the connection's class.
  return connection != 0 && (kIsEstablished(connection) != 0 || kIsActive(connection) != 0);
}

void SendUnconnectedMessage(uint32_t result, uint32_t stream, uint32_t address, uint32_t payload) {
  vdk::guest::Enter<"SendUnconnectedMessage">();
  EnsureAddressParsed(address);
  const uint32_t block = GetAddressSocketBlock(address);
  // Validity and block are tested separately because both are needed: a valid address without a
  // block gives the packet no destination.
  if (!IsAddressValid(address) || block == 0) {
    foundation::StoreResult(result, kInvalidAddress);
    return;
  }
  if (payload == 0) {
    foundation::StoreResult(result, foundation::kResultNullDestination);
    return;
  }
  const uint32_t packet = NewAddressedPacket(connections::kPacketUnconnected, payload, block);
  if (packet == 0) {
    foundation::StoreResult(result, foundation::kResultTransitionFailed);
    return;
  }
  const TransportStream& record = At<TransportStream>(stream);
  const uint16_t own = record.socket_key;
  // The stream's own key wins. With an own key of 0 and a published port of 1000, the packet
  // leaves on key 1000.
  const uint32_t key = own != 0 ? own : DefaultSocketKey(record.manager);
  // There is no connection to tell the peer's stream byte, so the stream's own byte is passed for
  // both ends and the message reaches the stream with the same byte on the other side.
  const uint32_t sent = kSendTransportPacketEntry(record.manager, key, record.head.type,
                                                  record.stream_byte, record.stream_byte, packet, 0);
  // This drops the reference from the allocation whether or not the send worked, so `packet` must
  // not be used below.
  foundation::RefCountedReleaseCall(packet);
  // Only the low byte of the returned word carries the answer, so the upper bits are masked off
  // before the test.
  foundation::StoreResult(result, (sent & 0xFF) != 0 ? foundation::kResultSuccess
                                                     : foundation::kResultTransitionFailed);
}

void SendLocalMessage(uint32_t result, uint32_t manager, uint32_t address, uint32_t payload) {
  vdk::guest::Enter<"SendLocalMessage">();
  EnsureAddressParsed(address);
  const uint32_t block = GetAddressSocketBlock(address);
  // The kind is checked along with validity, so a valid address of another kind gets the same
  // invalid-address result.
  if (GetAddressSchemeKind(address) != static_cast<int32_t>(kLocalSchemeKind) ||
      !IsAddressValid(address) || block == 0) {
    foundation::StoreResult(result, kInvalidAddress);
    return;
  }
  if (payload == 0) {
    foundation::StoreResult(result, foundation::kResultNullDestination);
    return;
  }
  const uint32_t packet = NewAddressedPacket(connections::kPacketRaw, payload, block);
  if (packet == 0) {
    foundation::StoreResult(result, foundation::kResultTransitionFailed);
    return;
  }
  // The key is written before the packet is queued, because the network thread may take the packet
  // as soon as the lock is released.
  At<TransportPacketRecord>(packet).plain.half0 = DefaultSocketKey(manager);
  bool queued = false;
  {
    // The lock covers just the queueing. It is left before the wake, so this scope does not hold
    // up the woken thread.
    const connections::MasterLockScope master;
    queued = connections::QueueOutgoingPacket(
        manager + static_cast<uint32_t>(offsetof(ConnectionManager, pending)), packet);
  }
  // The list took the packet's reference over; a refused packet is let go here.
  if (!queued) foundation::RefCountedReleaseCall(packet);
  // The wake follows a successful queueing only; a refused packet leaves nothing new to send.
  if (queued) WakeNetworkThread(manager);
  foundation::StoreResult(result, queued ? foundation::kResultSuccess
                                         : foundation::kResultTransitionFailed);
}

void RequestManagerStop(uint32_t manager) {
  vdk::guest::Enter<"RequestManagerStop">();
  // The byte is set before the wake, so the thread finds it when it runs. In the other order it
  // could wake, see no stop and wait again.
  At<ConnectionManager>(manager).stop = 1;
  WakeNetworkThread(manager);
}

bool ManagerKnowsAddress(uint32_t manager, uint32_t address) {
  vdk::guest::Enter<"ManagerKnowsAddress">();
  // The lock is held over both walks, the port table here and each stream's connections inside the
  // loop, so neither can change midway.
  const connections::MasterLockScope master;
  if (manager == 0 || address == 0) return false;
  EnsureAddressParsed(address);
  const uint32_t block = GetAddressSocketBlock(address);
  if (block == 0) return false;
  const strings::Vector& table =
      At<strings::Vector>(manager + kManagerStreamPortTableOffset);
  // The count comes from the vector's byte span divided by the entry size, then is capped: a span
  // of 300 entries is walked as 256.
  const uint32_t count = std::min<uint32_t>(
      strings::VectorElementCount(table.first, table.last, sizeof(collections::ByteIdEntry)),
      kMostPortKeys);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t stream =
        At<collections::ByteIdEntry>(table.first + i * sizeof(collections::ByteIdEntry)).object;
    // Only transport streams hold connections.
    if (stream == 0 || At<connections::StreamHead>(stream).table != TransportStreamTable()) continue;
    // The first hit ends the search, since the caller learns only that the address is known, not
    // by which stream.
    if (FindConnectionBySocketAddress(stream, block) != 0) return true;
  }
  return false;
}
VDK_GUEST_FUNCTION(kManagerKnowsAddressEntry, ManagerKnowsAddress);

}  // namespace tavo::online::connection_manager
