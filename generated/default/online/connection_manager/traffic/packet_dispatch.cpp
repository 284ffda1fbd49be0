// The manager's datagram intake, packet dispatch and packet send.
#include "online/connection_manager/traffic/packet_dispatch.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_id_table_records.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/traffic/manager_packet_internal.h"
#include "online/connection_manager/traffic/manager_transport_methods.h"
#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connection_manager/streams/stream_addresses.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/datagram_decoding.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using packet_members::Manager;
using packet_members::Member;
using packet_members::MetersOf;
using vdk::guest::At;
using Queue = core_runtime::IntrusiveList;
// Names the pair of link words inside a packet that thread the received-packet queue; the erase in
// DispatchReceivedPackets has to use the same pair the queue was built with.
constexpr auto kQueueLinks = core_runtime::ListLinks::kWords3And4;

// Guest method called through the stream's own slot. A non-zero result means the stream has taken
// over the packet reference passed to it; on zero the caller still owns that reference.
inline constexpr vdk::guest::Method<connections::kHandleStreamPacketSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kHandleStreamPacket;

// Most packets one dispatch pass hands on: a stream that keeps queuing received packets (or a
// damaged queue) ends the pass, logged, instead of holding the receive path.
inline constexpr uint32_t kMostDispatchedPerPass = 1u << 20;

// Has a mutex of its own because the intake checks the list before it takes the master lock.
struct BlockedAddresses {
  std::mutex mutex;
  std::vector<uint32_t> addresses;
};
// A function-local static is built on first use, so a call made during static initialization still
// finds a constructed list.
BlockedAddresses& Blocked() {
  static BlockedAddresses blocked;
  return blocked;
}
// Exists only for its initializer, which registers the reset handler at static initialization;
// nothing reads the value.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ClearBlockedAddresses);

// The manager's drop_list member serves as the received-packet queue: the intake's decoding
// appends to it and DispatchReceivedPackets drains it.
uint32_t QueueOf(uint32_t manager) {
  return Member(manager, offsetof(ConnectionManager, drop_list));
}
uint32_t PortTableOf(uint32_t manager) {
  return Member(manager, kManagerStreamPortTableOffset);
}

// The key the manager's socket table lists `socket` under (0 when it is not listed).
uint16_t KeyOfSocket(uint32_t manager, uint32_t socket) {
  const strings::Vector& table = Manager(manager).socket_table;
  const uint32_t first = table.first, last = table.last;
  if (first == 0 || last < first) return 0;
  // The cap equals the number of distinct 16-bit keys, so a damaged end pointer cannot cause an
  // unbounded scan. The division drops a partial entry at the end.
  const uint32_t count = std::min<uint32_t>((last - first) / sizeof(SocketTableEntry), 0x10000);
  for (uint32_t i = 0; i < count; ++i) {
    const SocketTableEntry& entry = At<SocketTableEntry>(first + i * sizeof(SocketTableEntry));
    if (entry.object == socket) return entry.id;
  }
  return 0;
}

}  // namespace

void AddBlockedAddress(uint32_t ipv4) {
  BlockedAddresses& blocked = Blocked();
  const std::lock_guard lock(blocked.mutex);
  // Duplicates are kept: a lookup stops at the first match and a clear removes them all.
  blocked.addresses.push_back(ipv4);
}

void AddBlockedAddresses(uint32_t addresses, uint32_t count) {
  vdk::guest::Enter<"AddBlockedAddresses">();
  const connections::MasterLockScope master;
  // The byte count is computed in 64 bits: a count of 0x40000000 gives 0x100000000, where 32-bit
  // arithmetic would wrap to 0 and pass the check. A list not wholly in guest memory adds nothing.
  if (count != 0 && !vdk::guest::HoldsBytes(addresses, uint64_t{count} * 4)) return;
  for (uint32_t i = 0; i < count; ++i)
    AddBlockedAddress(At<vdk::be_u32>(addresses + 4 * i));
}

bool IsBlockedAddress(uint32_t ipv4) {
  BlockedAddresses& blocked = Blocked();
  const std::lock_guard lock(blocked.mutex);
  return std::find(blocked.addresses.begin(), blocked.addresses.end(), ipv4) !=
         blocked.addresses.end();
}

void ClearBlockedAddresses() {
  BlockedAddresses& blocked = Blocked();
  const std::lock_guard lock(blocked.mutex);
  blocked.addresses.clear();
  blocked.addresses.shrink_to_fit();
}

uint32_t FindManagerSocket(uint32_t manager, uint16_t socket_key) {
  return connections::FindByShortId(Member(manager, offsetof(ConnectionManager, socket_table)),
                                    socket_key);
}

bool DeliverDatagramToSocket(uint32_t manager, uint16_t socket_key, uint32_t datagram,
                             uint32_t block) {
  vdk::guest::Enter<"DeliverDatagramToSocket">();
  const uint32_t socket = FindManagerSocket(manager, socket_key);
  if (socket == 0) return false;
  return HandleReceivedDatagram(manager, socket, datagram, block);
}

bool HandleReceivedDatagram(uint32_t manager, uint32_t socket, uint32_t datagram, uint32_t block) {
  vdk::guest::Enter<"HandleReceivedDatagram">();
  // Checked ahead of the master lock and the decoder, so a blocked sender's datagram reaches
  // neither the queue nor the raw listeners. The block is read unconditionally and must be a valid
  // address.
  if (IsBlockedAddress(At<foundation::SocketAddressBlock>(block).address.address)) return false;
  // The update pass delivers local datagrams here without the master lock when it does not flush
  // at once; the queue is shared with other threads' receive passes and dispatches.
  const connections::MasterLockScope master;
  // Called for its effect on the buffer, the cut of size to capacity, so the result is discarded;
  // it has to precede the decoding, which reads the datagram.
  if (datagram != 0) (void)foundation::PooledBufferSize(datagram);
  // A socket missing from the table is passed on with key 0 rather than refused.
  const connections::DatagramSocket from{KeyOfSocket(manager, socket), false};
  if (connections::DecodeDatagram(from, datagram, block, QueueOf(manager), MetersOf(manager)) !=
      0) {
    return true;
  }
  // The listeners get the address of a copy on the guest stack, so whatever they write there
  // leaves the caller's block unchanged.
  vdk::guest::StackLocal<foundation::SocketAddressBlock> copy;
  *copy = At<foundation::SocketAddressBlock>(block);
  // The sense is inverted: OfferToRawListeners gives zero when a listener took the datagram, which
  // the intake reports as true.
  return !OfferToRawListeners(manager, datagram, copy.address());
}

// The receive pass reaches the intake through its entry; non-zero when the datagram was taken.
uint32_t HandleReceivedDatagramFromPass(uint32_t manager, uint32_t socket, uint32_t datagram,
                                        uint32_t block) {
  vdk::guest::Enter(kHandleReceivedDatagramEntry);
  return HandleReceivedDatagram(manager, socket, datagram, block) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kHandleReceivedDatagramEntry, HandleReceivedDatagramFromPass);

void DispatchPacketToStream(uint32_t manager, uint32_t packet) {
  vdk::guest::Enter<"DispatchPacketToStream">();
  const core_runtime::NetPacketRecord& record =
      At<connections::TransportPacketRecord>(packet).plain;
  // The lookup uses the whole destination byte, type and stream bits together: type 3 with stream
  // byte 5 is registered under 0x35.
  const uint32_t stream = connections::FindStreamByPort(PortTableOf(manager), record.flag_byte_b);
  if (stream == 0) {
    const connections::MasterLockScope master;
    foundation::RefCountedReleaseCall(packet);
    return;
  }
  // The mask strips the stream type, so source byte 0x32 passes peer stream byte 2. The early
  // return skips the release because the stream now owns the reference.
  if (kHandleStreamPacket(stream, record.half0, record.flag_byte_a & 0x0F, packet) != 0) return;
  (void)OfferToRawListeners(
      manager, record.payload,
      packet + static_cast<uint32_t>(offsetof(core_runtime::NetPacketRecord, address)));
  // Must follow the offer, since the listeners are given an address inside the packet itself.
  foundation::RefCountedReleaseCall(packet);
}

void DispatchReceivedPackets(uint32_t manager) {
  vdk::guest::Enter(kDispatchReceivedPacketsEntry);
  // The network thread's cycle calls this outside the receive pass: the queue and the streams'
  // connections are shared with the intake and the senders, which hold the master lock.
  const connections::MasterLockScope master;
  const uint32_t queue = QueueOf(manager);
  uint32_t dispatched = 0;
  // The head is read afresh on each turn instead of following a saved link, because a stream's
  // handler may change the queue while it runs.
  for (uint32_t packet = At<Queue>(queue).head; packet != 0; packet = At<Queue>(queue).head) {
    // The packet that trips the limit is neither counted in the meter nor unlinked; it stays at
    // the head for a later pass.
    if (++dispatched > kMostDispatchedPerPass) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "received-packet queue 0x{:08X}: dispatch pass ended after {} packets", queue,
                   kMostDispatchedPerPass);
      return;
    }
    const uint64_t now = strings::CurrentTime();
    // Metered before the stream lookup, so packets that turn out to have no stream are counted
    // too.
    core_runtime::RateMeterAdd(Member(manager, offsetof(ConnectionManager, first_meter)), now, 1);
    At<connections::TransportPacketRecord>(packet).plain.time0 = now;
    // The stream gets a reference of its own; the queue's is dropped once the packet is off it.
    foundation::RefCountedAddRefCall(packet);
    // The packet is still linked during this call; the queue's reference keeps it alive for the
    // erase even if the stream drops its own at once.
    DispatchPacketToStream(manager, packet);
    (void)core_runtime::IntrusiveListErase<kQueueLinks>(queue, packet);
    if (At<Queue>(queue).head == packet) {
      // A damaged queue refused the erase: the pass would meet the packet again.
      return;
    }
    // Released only after the unlinking, as this may be the last reference and the queue must not
    // point at a freed packet.
    foundation::RefCountedReleaseCall(packet);
  }
}
VDK_GUEST_FUNCTION(kDispatchReceivedPacketsEntry, DispatchReceivedPackets);

uint32_t SendTransportPacket(uint32_t manager, uint32_t socket_key, uint32_t stream_type,
                             uint32_t stream_byte, uint32_t peer_stream_byte, uint32_t packet,
                             uint32_t no_flush) {
  vdk::guest::Enter(kSendTransportPacketEntry);
  const connections::MasterLockScope master;
  core_runtime::NetPacketRecord& record = At<connections::TransportPacketRecord>(packet).plain;
  record.time0 = strings::CurrentTime();
  // The cast keeps the low 8 bits: type 0x13 with stream byte 2 gives 0x132, stored as 0x32. The
  // stream byte must stay below 16, or its upper bits merge into the type.
  record.flag_byte_a = static_cast<uint8_t>((stream_type << 4) | stream_byte);
  record.flag_byte_b = static_cast<uint8_t>((stream_type << 4) | peer_stream_byte);
  record.half0 = static_cast<uint16_t>(socket_key);
  // A packet still waiting in a group is restamped but not linked again, so the queue holds one
  // reference to it however often it is sent. The caller's own reference is left alone on both
  // paths.
  if (!connections::PacketIsQueued(packet)) {
    foundation::RefCountedAddRefCall(packet);
    if (!connections::QueueOutgoingPacket(Member(manager, offsetof(ConnectionManager, pending)),
                                          packet)) {
      // No group could be had: the packet is not sent, and the queue's reference goes back.
      VDK_LOG_WARN(foundation::OnlineLog(), "manager 0x{:08X}: packet 0x{:08X} could not be queued",
                   manager, packet);
      foundation::RefCountedReleaseCall(packet);
    } else {
      WakeNetworkThread(manager);
    }
  }
  // Only the low byte of no_flush counts, so 0x100 still flushes. The update runs with the master
  // lock held here, which relies on that lock being recursive, and it also runs when the packet
  // was queued by an earlier call.
  if (Manager(manager).flush_at_once != 0 && (no_flush & 0xFF) == 0) FrameworkUpdate(manager);
  return 1;
}
VDK_GUEST_FUNCTION(kSendTransportPacketEntry, SendTransportPacket);

}  // namespace tavo::online::connection_manager
