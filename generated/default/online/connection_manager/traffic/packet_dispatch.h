// The manager's packet-level operations between its sockets and its streams: a received datagram
// (unless its sender is blocked) decoded into the manager's received-packet queue or offered to
// the raw-datagram listeners; the queue drained into the streams registered for each packet's
// destination byte; and a packet's header bytes stamped and the packet queued for the update
// pass (manager_update.h), which sends it.
//
// Header bytes written on send: source byte = (stream type << 4) | stream byte, destination byte =
// (stream type << 4) | peer stream byte (only the type's low 4 bits survive), socket key = the
// local socket's key. On receipt the destination byte selects the stream and the source byte's
// low 4 bits are the peer stream byte. Intake, dispatch and send take the master lock themselves
// (recursive: nested in the receive pass's it takes nothing more; skipped while locking is off).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The blocked senders: IPv4 addresses (as a socket-address block holds them) whose datagrams are
// dropped undecoded. Process-wide, emptied by a framework reset. AddBlockedAddresses takes a
// count of addresses from guest memory under the master lock.
void AddBlockedAddress(uint32_t ipv4);
void AddBlockedAddresses(uint32_t addresses, uint32_t count);
bool IsBlockedAddress(uint32_t ipv4);
void ClearBlockedAddresses();

// The manager's socket of `socket_key`, then HandleReceivedDatagram; false when it has none.
bool DeliverDatagramToSocket(uint32_t manager, uint16_t socket_key, uint32_t datagram,
                             uint32_t block);
// A datagram `socket` received from the 32-byte socket-address block `block`: false at once for a
// blocked sender; else its size cut to its capacity, then true when it decoded into at least one
// queued packet, else true when a raw-datagram listener took it.
bool HandleReceivedDatagram(uint32_t manager, uint32_t socket, uint32_t datagram, uint32_t block);
// Drains the received-packet queue front first: each packet counted in the dispatched-packets
// meter, time-stamped, handed to its stream (with a reference of the stream's), taken off the
// queue and its queue reference released.
void DispatchReceivedPackets(uint32_t manager);
// Hands a packet (consuming one reference) to the stream registered in the manager's port table
// for its destination byte: none releases it; a stream that does not take it offers its payload
// and peer address to the raw-datagram listeners, then releases it.
void DispatchPacketToStream(uint32_t manager, uint32_t packet);
// Stamps the packet (time, source and destination bytes, socket key), queues it for the update
// pass with a reference of the queue's unless it is queued already, and runs the update at once
// when the manager flushes at once and `no_flush` is 0. Returns 1.
uint32_t SendTransportPacket(uint32_t manager, uint32_t socket_key, uint32_t stream_type,
                             uint32_t stream_byte, uint32_t peer_stream_byte, uint32_t packet,
                             uint32_t no_flush);

// The manager's socket of a 16-bit key (its socket table), 0 when none.
uint32_t FindManagerSocket(uint32_t manager, uint16_t socket_key);

}  // namespace tavo::online::connection_manager
