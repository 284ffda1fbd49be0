// A transport stream's receive side and its class (transport_connection_methods.h): every decoded
// packet addressed to the stream passes through HandleStreamPacket, which checks the packet's
// signature (AddressSignature of its source as the packet says the sender learned it), answers
// connection probes (Syn) without keeping any state, lets a peer's Connect request create a
// connection (AcceptStreamConnection, bounded by the table's bound), and hands every other packet
// to the connection of its source address and peer stream byte. It runs under the master lock of
// the receive pass; the stream's lock guards the connection table (it is the master lock, which is
// recursive, so the two never order against each other).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The stream's class: its deleting destructor, receive entry, tick, lock pair, largest payload
// and registration releases (slots of StreamSlot).
uint32_t TransportStreamTable();

// Builds a stream of `type` owned by `manager` (0: none; its maximum datagram size then the
// network host's default) with `stream_byte`, no listener, an empty resend list and a connection
// table of `bound` connections (0: kDefaultConnectionBound), an empty notification list, empty
// keyed maps, an empty owned-object holder, and a reference to the instance's service host when
// one exists (held byte 1). Returns the stream.
uint32_t ConstructTransportStream(uint32_t stream, uint32_t manager, uint32_t type,
                                  uint8_t stream_byte, uint32_t bound);

// The IPv4 address of the socket-address block at `block` (first octet most significant) ORed
// with its port shifted left by 16.
uint32_t AddressSignature(uint32_t block);

// The stream's receive entry (slot 1): takes over the caller's reference to `packet` and
// releases it on every path; always 1. `peer_stream` is the peer's port (the low nibble of the
// packet's source byte).
uint32_t HandleStreamPacket(uint32_t stream, uint32_t socket_key, uint32_t peer_stream,
                            uint32_t packet);

// The stream lock (slots 3 and 4): the master lock, entered and left once.
void LockStream(uint32_t stream);
void UnlockStream(uint32_t stream);
// Slot 5: the largest payload one packet of the stream carries: the manager's maximum datagram
// size less the update pass's header allowance (31, 29 with the alternative header setting) and
// the packet's header bytes (1000 -> 940).
uint32_t MaxPayloadSize(uint32_t stream);

}  // namespace tavo::online::connection_manager
