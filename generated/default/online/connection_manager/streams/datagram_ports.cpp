// The datagram port's class, its packet hand-over and its sends.
#include "online/connection_manager/streams/datagram_ports.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/network_host/connections_binding_methods.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/network/shared_objects_address_records.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Carries payloads between a port and its peers, with a stream type and a stream number packed
// into one byte at each end. An arriving packet is turned into an endpoint address and handed to
// the port's receive slot; a send goes the other way, from address to packet to the manager's
// transport. Both directions must agree on the packing: type in the high four bits, stream in the
// low four. Packets are reference counted, and each path here gives up one reference when it is
// done.
constexpr std::array<uint32_t, 5> kDatagramPortSlots{
    kDeleteDatagramPortEntry.kAddress, kReceiveTaggedPacketEntry.kAddress,
    connections::kPortRegistrationTickEntry.kAddress, kDatagramPortReceiveEntry.kAddress,
    kSendTaggedPayloadEntry.kAddress};
constinit const foundation::FrameworkClass kDatagramPortClass{"DatagramPort", kDatagramPortSlots};

// Calls through the port's class table, so a class that replaces the slot gets the call. The slot
// numbers must match the positions in kDatagramPortSlots, counted from 0: receive is 3, send is 4.
inline constexpr vdk::guest::Method<kDatagramPortReceiveSlot,
                                    void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kPortReceive;
inline constexpr vdk::guest::Method<kDatagramPortSendSlot,
                                    void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kPortSend;

constexpr uint32_t kUnconnectedType = 5;
constexpr uint32_t kPeerBlockBytes = 32;

core_runtime::NetPacketRecord& Packet(uint32_t packet) {
  return At<core_runtime::NetPacketRecord>(packet);
}

}  // namespace

uint32_t DatagramPortTable() {
  return kDatagramPortClass.Table();
}

uint32_t ConstructDatagramPort(uint32_t port, uint32_t manager, uint32_t stream_type,
                               uint8_t stream_byte) {
  vdk::guest::Enter<"ConstructDatagramPort">();
  DatagramPort& record = At<DatagramPort>(port);
  record.table = DatagramPortTable();
  // Both numbers are cut to four bits because they later share one byte: a type of 0x13 is stored
  // as 3.
  record.class_number = stream_type & 0x0F;
  record.host = manager;
  record.handler_number = static_cast<uint8_t>(stream_byte & 0x0F);
  return port;
}

uint32_t DeleteDatagramPort(uint32_t port, uint32_t flags) {
  vdk::guest::Enter(kDeleteDatagramPortEntry);
  // The port holds no reference on its manager, so there is nothing to give back but the block,
  // and that only when the flag asks for it.
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(port, core_runtime::AllocationCategory::kObject);
  }
  return port;
}
VDK_GUEST_FUNCTION(kDeleteDatagramPortEntry, DeleteDatagramPort);

uint32_t ReceiveTaggedPacket(uint32_t port, uint32_t socket_key, uint32_t /*source_port*/,
                             uint32_t packet) {
  vdk::guest::Enter(kReceiveTaggedPacketEntry);
  // The address lives in this call's frame and is destroyed before returning, so a receiver that
  // wants to keep it must copy it.
  const vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address;
  ConstructEndpointAddress(address.address());
  EnsureAddressParsed(address.address());
  SetAddressSocketBlock(address.address(), packet + offsetof(core_runtime::NetPacketRecord, address));
  // This byte holds the sender's own tag, as SendTaggedPayload wrote it: 0x53 gives stream type 5
  // and stream 3.
  const uint8_t source = Packet(packet).flag_byte_a;
  SetAddressStreamType(address.address(), source >> 4);
  SetAddressStream(address.address(), source & 0x0F);
  // The payload is read from the packet and handed on without an extra reference here, so the
  // packet is released only after the receiver returns.
  kPortReceive(port, address.address(), Packet(packet).payload, socket_key);
  foundation::RefCountedReleaseCall(packet);
  DestroyEndpointAddress(address.address());
  return 1;
}
VDK_GUEST_FUNCTION(kReceiveTaggedPacketEntry, ReceiveTaggedPacket);

void DatagramPortReceive(uint32_t /*port*/, uint32_t /*address*/, uint32_t /*payload*/,
                         uint32_t /*socket_key*/) {
  // The default receiver ignores the payload; ReceiveTaggedPacket still releases the packet.
  vdk::guest::Enter(kDatagramPortReceiveEntry);
}
VDK_GUEST_FUNCTION(kDatagramPortReceiveEntry, DatagramPortReceive);

void SendTaggedPayload(uint32_t port, uint32_t address, uint32_t payload, uint32_t socket_key) {
  vdk::guest::Enter(kSendTaggedPayloadEntry);
  const uint32_t peer_type = GetAddressStreamType(address) & 0x0F;
  const uint32_t peer_byte = GetAddressStream(address) & 0x0F;
  const DatagramPort& record = At<DatagramPort>(port);
  const uint32_t manager = record.host;
  // Only the low 16 bits count, so 0x10000 also becomes 0 and selects the manager's published
  // port.
  uint32_t key = socket_key & 0xFFFF;
  if (key == 0 && manager != 0) key = At<ConnectionManager>(manager).published_port;
  const uint32_t packet = core_runtime::FrameworkAllocate(
      sizeof(core_runtime::ExtendedNetPacketRecord), core_runtime::AllocationCategory::kObject);
  // When the block is refused the payload is dropped, and the caller is not told.
  if (packet == 0) return;
  core_runtime::NetPacketInit(packet, 0, kUnconnectedType, 0, payload);
  EnsureAddressParsed(address);
  // An address without a socket block leaves the packet's address field as NetPacketInit set it.
  if (const uint32_t block = GetAddressSocketBlock(address); block != 0) {
    std::copy_n(&At<uint8_t>(block), kPeerBlockBytes,
                &At<uint8_t>(packet + offsetof(core_runtime::NetPacketRecord, address)));
  }
  const uint32_t type = record.class_number & 0x0F;
  const uint32_t stream_byte = record.handler_number & 0x0F;
  // Byte a names this port and byte b the peer's. Type 5, stream 1 sending to type 5, stream 2
  // gives 0x51 and 0x52.
  Packet(packet).flag_byte_a = static_cast<uint8_t>(type << 4 | stream_byte);
  Packet(packet).flag_byte_b = static_cast<uint8_t>(peer_type << 4 | peer_byte);
  kSendTransportPacketEntry(manager, key, type, stream_byte, peer_byte, packet, 0);
  // Gives up the reference held since the packet was built, whatever became of the send; the
  // packet must not be touched after this.
  foundation::RefCountedReleaseCall(packet);
}
VDK_GUEST_FUNCTION(kSendTaggedPayloadEntry, SendTaggedPayload);

void SendToTaggedAddress(uint32_t port, uint32_t address, uint32_t payload) {
  vdk::guest::Enter(kSendToTaggedAddressEntry);
  // Works on a copy because the tag is overwritten below and the caller's address must stay as it
  // was.
  const vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> copy;
  ConstructEndpointAddressCopy(copy.address(), address);
  const DatagramPort& record = At<DatagramPort>(port);
  // The peer is given this port's own type and stream, so the payload goes to the port with the
  // same tag at the other end: for type 5, stream 1 both packet bytes are 0x51.
  SetAddressStreamType(copy.address(), record.class_number);
  SetAddressStream(copy.address(), record.handler_number);
  // Goes through the send slot, so a replaced send is honoured; in the default one the socket key
  // 0 selects the manager's published port.
  kPortSend(port, copy.address(), payload, 0);
  DestroyEndpointAddress(copy.address());
}
VDK_GUEST_FUNCTION(kSendToTaggedAddressEntry, SendToTaggedAddress);

}  // namespace tavo::online::connection_manager
