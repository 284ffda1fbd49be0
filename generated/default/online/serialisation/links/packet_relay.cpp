// The packet relay: the relay table, the addressed datagram's header, forwarding and delivery.
#include "online/serialisation/links/packet_relay.h"

#include <array>
#include <cstring>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation {
namespace {

using foundation::PooledBufferView;
using foundation::SocketAddressBlock;
using strings::TreeElement;
using vdk::guest::At;

// The relay's class has a single slot, the deleting destructor, so a delete through the record's
// table word reaches DeletePacketRelay.
constexpr std::array<uint32_t, 1> kRelaySlots{kDeletePacketRelayEntry.kAddress};
constinit const foundation::FrameworkClass kRelayClass{"PacketRelay", kRelaySlots};

uint64_t AddressKey(uint32_t block) {
  const foundation::SockAddr& address = At<SocketAddressBlock>(block).address;
  return (uint64_t{address.address} << 32) | uint16_t{address.port};
}

// Reads the key straight from the element's start, which works because `peer` is the first member
// of RelayPairElement. A miss comes back as TreeEnd(table), not 0, and callers must test for that.
uint32_t FindPeer(uint32_t table, uint64_t key) {
  return strings::TreeFind(
      table, [&](uint32_t e) { return AddressKey(e) < key; },
      [&](uint32_t e) { return key < AddressKey(e); });
}

// The buffer's valid bytes: its size cut to its capacity (stored), 0 when the buffer or its bytes
// do not lie in guest memory.
uint32_t ValidSize(uint32_t buffer) {
  if (!vdk::guest::Holds<PooledBufferView>(buffer)) return 0;
  PooledBufferView& view = At<PooledBufferView>(buffer);
  // The cut is written back, so later readers of the buffer see it too: size 2000 with capacity
  // 1024 becomes 1024.
  if (view.size > view.capacity) view.size = static_cast<uint32_t>(view.capacity);
  const uint32_t size = view.size;
  // An empty buffer returns before its data pointer is looked at. A range that is not wholly in
  // guest memory counts as 0 bytes, not as a shorter readable part.
  return size == 0 || vdk::guest::HoldsBytes(view.data, size) ? size : 0u;
}

// Clears the whole block and sets the family, because the code that fills these blocks later may
// write just the address and port.
void ZeroAddress(uint32_t block) {
  std::memset(&At<uint8_t>(block), 0, sizeof(SocketAddressBlock));
  At<SocketAddressBlock>(block).address.family = foundation::kAddressFamilyInet;
}

uint32_t Host(uint32_t relay) {
  return At<PacketRelayRecord>(relay).host;
}

uint32_t RelayTableOf(uint32_t relay) {
  return relay + offsetof(PacketRelayRecord, relays);
}

// The destination is one the relay may forward to without a filter: a peer of the mapping table
// or of the relay table.
bool KnownDestination(uint32_t relay, uint32_t mapping, uint32_t destination) {
  // An `out` of 0 asks whether the entry exists without copying the relay address.
  if (RelayTableLookup(RelayTableOf(relay), destination, 0)) return true;
  if (mapping == 0) return false;
  // LookupPortByAddress needs somewhere to put the port; here just its yes or no matters.
  vdk::guest::StackLocal<vdk::be_u16> port;
  return LookupPortByAddress(mapping, destination, port.address());
}

// Adds one datagram and its size in bits, IPv4 and UDP headers included: 100 payload bytes count
// as (100 + 28) * 8 = 1024 bits.
void CountSent(uint32_t host, uint32_t payload_bytes) {
  core_runtime::RateMeterAdd(host + kHostDatagramsSentMeter,
                             strings::CurrentTime(), 1);
  core_runtime::RateMeterAdd(host + kHostBitsSentMeter,
                             strings::CurrentTime(), (payload_bytes + kDatagramHeaderBytes) * 8);
}

}  // namespace

// --- Relay table ----------------------------------------------------------------------------

bool RelayTableInit(uint32_t table) {
  vdk::guest::Enter<"RelayTableInit">();
  return collections::ContainerTreeInit(table);
}

void RelayTableDestroy(uint32_t table) {
  vdk::guest::Enter<"RelayTableDestroy">();
  collections::ContainerTreeDestroy(table);
}

void RegisterRelayPair(uint32_t table, uint32_t peer, uint32_t relay, uint32_t) {
  vdk::guest::Enter<"RegisterRelayPair">();
  const foundation::SockAddr& relay_address = At<SocketAddressBlock>(relay).address;
  // The relay address counts as missing when both address and port are zero. A relay equal to the
  // peer means the peer is reached directly, so no pair is recorded; an entry already there stays
  // as it was.
  if ((relay_address.address == 0 && relay_address.port == 0) ||
      AddressKey(relay) == AddressKey(peer))
    return;
  const uint64_t key = AddressKey(peer);
  uint32_t node = FindPeer(table, key);
  if (node == strings::TreeEnd(table)) {
    // The limit is tested for new peers alone, so a full table still updates the relay of a peer
    // it already holds.
    if (At<strings::OrderedTree>(table).size >= kMaxRelayPeers) {
      VDK_LOG_WARN(foundation::OnlineLog(), "relay table {:#x} full: peer not recorded", table);
      return;
    }
    // Just the peer half is filled here, enough for the ordering; the relay half is written by the
    // copy at the end, which serves new and existing entries alike.
    vdk::guest::StackLocal<RelayPairElement> element;
    foundation::CopyAddressBlock(element.address(), peer);
    node = collections::ContainerTreeInsertUnique(
               table, element.address(), sizeof(RelayPairElement),
               [&](uint32_t e) { return key < AddressKey(e); },
               [&](uint32_t e) { return AddressKey(e) < key; })
               .node;
    if (node == 0) return;
  }
  foundation::CopyAddressBlock(TreeElement(node) + offsetof(RelayPairElement, relay), relay);
}

void RemoveRelayPair(uint32_t table, uint32_t peer) {
  vdk::guest::Enter<"RemoveRelayPair">();
  const uint32_t node = FindPeer(table, AddressKey(peer));
  // TreeEnd marks a miss and is no element, so it must not reach the erase.
  if (node != strings::TreeEnd(table)) collections::ContainerTreeErase(table, node);
}

bool RelayTableLookup(uint32_t table, uint32_t peer, uint32_t out) {
  vdk::guest::Enter<"RelayTableLookup">();
  const uint32_t node = FindPeer(table, AddressKey(peer));
  if (node == strings::TreeEnd(table)) return false;
  if (out != 0) {
    foundation::CopyAddressBlock(out, TreeElement(node) + offsetof(RelayPairElement, relay));
  }
  return true;
}

// --- Relay ----------------------------------------------------------------------------------

uint32_t PacketRelayTable() {
  return kRelayClass.Table();
}

uint32_t PacketRelayInit(uint32_t relay, uint32_t host, uint32_t channel, uint32_t filter) {
  vdk::guest::Enter<"PacketRelayInit">();
  PacketRelayRecord& record = At<PacketRelayRecord>(relay);
  record.table = PacketRelayTable();
  record.channel = channel;
  record.host = host;
  record.filter = filter;
  RelayTableInit(RelayTableOf(relay));
  return relay;
}

void PacketRelayDestroy(uint32_t relay) {
  vdk::guest::Enter<"PacketRelayDestroy">();
  // Puts this class's table back before teardown, as a C++ destructor does, so a call through the
  // table during teardown resolves to this class.
  At<PacketRelayRecord>(relay).table = PacketRelayTable();
  RelayTableDestroy(RelayTableOf(relay));
}

uint32_t DeletePacketRelay(uint32_t relay, uint32_t flags) {
  vdk::guest::Enter<"DeletePacketRelay">();
  PacketRelayDestroy(relay);
  // With bit 0 clear the relay is torn down in place and its storage stays with the caller. With
  // it set, the returned value is just an address and must not be read through.
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(relay, core_runtime::AllocationCategory::kObject);
  return relay;
}
VDK_GUEST_FUNCTION(kDeletePacketRelayEntry, DeletePacketRelay);

uint32_t BuildAddressedDatagram(uint32_t payload, uint32_t type, uint32_t address) {
  vdk::guest::Enter<"BuildAddressedDatagram">();
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer == 0) return 0;
  shared_objects::PooledBufferCreate(buffer, 1024);
  const foundation::SockAddr& socket_address = At<SocketAddressBlock>(address).address;
  const uint32_t ipv4 = socket_address.address;
  const uint16_t port = socket_address.port;
  vdk::guest::StackLocal<std::array<uint8_t, kAddressHeaderSize>> header;
  // Shifting the values out byte by byte fixes the wire order whatever the byte order of the
  // machine or of the guest record.
  const std::array<uint8_t, kAddressHeaderSize> bytes{
      static_cast<uint8_t>(ipv4),       static_cast<uint8_t>(ipv4 >> 8),
      static_cast<uint8_t>(ipv4 >> 16), static_cast<uint8_t>(ipv4 >> 24),
      static_cast<uint8_t>(port),       static_cast<uint8_t>(port >> 8)};
  for (uint32_t i = 0; i < kAddressHeaderSize; ++i) At<uint8_t>(header.address() + i) = bytes[i];
  bool written = shared_objects::PooledBufferWrite(buffer, header.address(), kAddressHeaderSize,
                                                   shared_objects::kPooledBufferAppend) != 0;
  // A payload of 0, or one without valid bytes, still yields a packet, holding the 6-byte header
  // alone.
  if (written && payload != 0) {
    if (const uint32_t size = ValidSize(payload); size != 0) {
      written = shared_objects::PooledBufferWrite(buffer, At<PooledBufferView>(payload).data, size,
                                                  shared_objects::kPooledBufferAppend) != 0;
    }
  }
  uint32_t packet = 0;
  if (written) {
    packet = core_runtime::FrameworkAllocate(sizeof(core_runtime::ExtendedNetPacketRecord),
                                             core_runtime::AllocationCategory::kObject);
    if (packet != 0) core_runtime::NetPacketInit(packet, 0, type, 0, buffer);
  }
  // Runs on success and failure alike, so a failed write or packet allocation does not leak the
  // buffer. A packet that was built must hold its own reference by this point.
  foundation::RefCountedReleaseCall(buffer);
  return packet;
}

void SplitAddressedDatagram(uint32_t source, uint32_t address, uint32_t out) {
  vdk::guest::Enter<"SplitAddressedDatagram">();
  // The extra reference keeps `source` alive while its bytes are read and copied.
  foundation::RefCountedAddRefCall(source);
  // Emptied before the length test so a short source leaves no old bytes behind. `out` must not be
  // the same buffer as `source`, whose size is read next.
  At<PooledBufferView>(out).size = 0;
  const uint32_t size = ValidSize(source);
  if (size >= kAddressHeaderSize) {
    const uint32_t data = At<PooledBufferView>(source).data;
    // Widening to 32 bits matters for the top byte: a plain uint8_t would be promoted to int, and
    // shifting 0x80 by 24 goes past int's positive range.
    auto byte = [&](uint32_t i) { return uint32_t{At<uint8_t>(data + i)}; };
    foundation::SockAddr& target = At<SocketAddressBlock>(address).address;
    target.address = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    target.port = static_cast<uint16_t>(byte(4) | byte(5) << 8);
    // A source of exactly 6 bytes sets the address and leaves `out` empty.
    if (size > kAddressHeaderSize) {
      shared_objects::PooledBufferWrite(out, data + kAddressHeaderSize, size - kAddressHeaderSize,
                                        shared_objects::kPooledBufferAppend);
    }
  }
  foundation::RefCountedReleaseCall(source);
}

// Splits the payload into header address and data, then takes one of two paths: a relayed packet
// is delivered to the network host, any other type is rebuilt and forwarded. Once the local buffer
// exists, both paths must run to the common end, which destroys it and settles the packet's
// reference.
bool RelayDatagram(uint32_t relay, uint32_t argument, uint32_t, uint32_t packet) {
  vdk::guest::Enter<"RelayDatagram">();
  const uint32_t host = Host(relay);
  const uint32_t mapping =
      vdk::guest::CallMethod<uint32_t(uint32_t)>(kHostMappingTableSlot, host);
  core_runtime::NetPacketRecord& record = At<core_runtime::NetPacketRecord>(packet);
  const uint32_t payload = record.payload;
  // At least 13 bytes are needed, which guarantees a full header and 7 or more data bytes for the
  // split below.
  if (payload == 0 || ValidSize(payload) <= kRelayMinimumPayload) return false;

  vdk::guest::StackLocal<PooledBufferView> local;
  shared_objects::PooledBufferCreate(local.address(), 1024);
  vdk::guest::StackLocal<SocketAddressBlock> header;
  ZeroAddress(header.address());
  SplitAddressedDatagram(payload, header.address(), local.address());
  // The address the packet carries is its immediate sender: the relay when delivering, the
  // originating peer when forwarding.
  const uint32_t packet_address = packet + offsetof(core_runtime::NetPacketRecord, address);

  bool handled = false;
  if ((record.type_flags & core_runtime::kPacketTypeMask) == kRelayedPacketType) {
    // Recorded before delivery, so the route back to the peer is already in the table while the
    // host handles the data; a refusal takes the entry out again.
    RegisterRelayPair(RelayTableOf(relay), header.address(), packet_address, 0);
    handled = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                  kHostDeliverSlot, host, argument, local.address(), header.address()) != 0;
    if (!handled) RemoveRelayPair(RelayTableOf(relay), header.address());
  } else {
    vdk::guest::StackLocal<SocketAddressBlock> destination;
    vdk::guest::StackLocal<SocketAddressBlock> source;
    ZeroAddress(destination.address());
    ZeroAddress(source.address());
    const uint32_t fixed_host = core_runtime::GetFixedHostAddress();
    bool known = false;
    // A destination on the fixed host is virtual: its port is looked up for the real address. The
    // source is rewritten the same way, so the receiver sees the fixed host and the sender's
    // virtual port.
    if (header->address.address == fixed_host) {
      known = mapping != 0 &&
              LookupAddressByPort(mapping, header->address.port, destination.address());
      vdk::guest::StackLocal<vdk::be_u16> port;
      if (mapping != 0) LookupPortByAddress(mapping, packet_address, port.address());
      source->address.port = static_cast<uint16_t>(At<vdk::be_u16>(port.address()));
      source->address.address = fixed_host;
    } else {
      foundation::CopyAddressBlock(destination.address(), header.address());
      foundation::CopyAddressBlock(source.address(), packet_address);
      known = KnownDestination(relay, mapping, destination.address());
    }
    bool allowed = known;
    // An installed filter replaces the known-peer test instead of adding to it: it may admit an
    // unknown destination or refuse a known one. It is given the addresses after translation.
    if (const uint32_t filter = At<PacketRelayRecord>(relay).filter; filter != 0) {
      allowed = vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(
                    filter, source.address(), destination.address(), packet) != 0;
    } else if (!known) {
      VDK_LOG_DEBUG(foundation::OnlineLog(), "relay {:#x}: forward to an unknown peer refused",
                    relay);
    }
    if (allowed) {
      // The new header names the source where the incoming one named the destination, and the
      // relayed type makes a receiving relay take the delivery path.
      const uint32_t forwarded =
          BuildAddressedDatagram(local.address(), kRelayedPacketType, source.address());
      if (forwarded != 0) {
        foundation::CopyAddressBlock(forwarded + offsetof(core_runtime::NetPacketRecord, address),
                                     destination.address());
        CountSent(host, ValidSize(local.address()));
        vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t)>(
            kHostSendSlot, host, argument,
            static_cast<uint32_t>(At<PacketRelayRecord>(relay).channel), 1u, 1u, forwarded, 0u);
        // Drops this function's own reference once the host has been called. The packet counts as
        // handled from here, whatever the send slot returned.
        foundation::RefCountedReleaseCall(forwarded);
        handled = true;
      }
    }
  }
  shared_objects::PooledBufferDestroy(local.address());
  // Left until last because `record` and `packet_address` point into the packet. When the result
  // is false, the caller still owns its reference.
  if (handled) foundation::RefCountedReleaseCall(packet);
  return handled;
}

}  // namespace tavo::online::serialisation
