// The datagram port (record: datagram_port_records.h): sends payloads as Unconnected transport
// packets through its ConnectionManager's SendTransportPacket and hands received ones to its user
// with the sender's address, the sender's stream type and stream byte as the address's parameters.
//
// Class slots: 0 the deleting destructor, 1 the packet hand-over (ReceiveTaggedPacket, called by
// the manager's dispatch), 2 the tick (empty: a port registration sits in the stream port table
// like a stream, so the tick pass calls it), 3 the receive notification (port, address, payload,
// socket key; the port's user supplies it, the base does nothing), 4 the send
// (SendTaggedPayload).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/streams/datagram_port_records.h"
#include "online/connection_manager/probe_service/probe_call_jobs.h"

namespace tavo::online::connection_manager {

inline constexpr uint32_t kDatagramPortHandOverSlot = 1;
inline constexpr uint32_t kDatagramPortReceiveSlot = 3;
inline constexpr uint32_t kDatagramPortSendSlot = 4;

inline constexpr vdk::guest::Entry<kProbeCallMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kDeleteDatagramPortEntry;
inline constexpr vdk::guest::Entry<kProbeCallMethods.Address(3),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kReceiveTaggedPacketEntry;
inline constexpr vdk::guest::Entry<kProbeCallMethods.Address(4),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kDatagramPortReceiveEntry;
inline constexpr vdk::guest::Entry<kProbeCallMethods.Address(5),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kSendTaggedPayloadEntry;

// The port's class.
uint32_t DatagramPortTable();
// The class, `stream_type` and `stream_byte` (their low 4 bits) and the manager. Returns `port`.
uint32_t ConstructDatagramPort(uint32_t port, uint32_t manager, uint32_t stream_type,
                               uint8_t stream_byte);
// Slot 0: with bit 0 of `flags` the port goes back (category 3). Returns the port.
uint32_t DeleteDatagramPort(uint32_t port, uint32_t flags);

// Slot 1: a default address holding the packet's peer socket-address block, its stream type
// parameter the source byte's high nibble and its stream parameter the low one, handed with the
// packet's payload and `socket_key` to the port's receive notification (slot 3); the packet's
// reference released. True.
uint32_t ReceiveTaggedPacket(uint32_t port, uint32_t socket_key, uint32_t source_port,
                             uint32_t packet);
// Slot 3 of the base class: nothing.
void DatagramPortReceive(uint32_t port, uint32_t address, uint32_t payload, uint32_t socket_key);
// Slot 4: an Unconnected packet (no owner connection, no flags, a reference to `payload`) to the
// address's socket block, source byte the port's type << 4 | its stream byte, destination byte
// the address's stream type << 4 | its stream byte; sent through SendTransportPacket on
// `socket_key`, or the manager's default socket key when it is 0; the packet's reference then
// released. Nothing is sent when no packet block can be had.
void SendTaggedPayload(uint32_t port, uint32_t address, uint32_t payload, uint32_t socket_key);
// A copy of the address with the port's stream type and stream byte as its stream type and
// stream parameters, sent through the port's send (slot 4) on socket key 0.
void SendToTaggedAddress(uint32_t port, uint32_t address, uint32_t payload);

}  // namespace tavo::online::connection_manager
