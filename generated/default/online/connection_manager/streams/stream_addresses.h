// Small operations between a transport stream, its connections, the connection manager and
// endpoint addresses: the peer's stream byte, the hand-over of an Unconnected packet to the
// stream's handler and of a datagram no socket decoded to the manager's raw-datagram listeners.
// (The connection's addressed-endpoint base and its removal from the stream are
// transport_connections.h's; the resolver's port replacement is secure_addresses.h's.)
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// Slot of the stream's unconnected-message handler, and of a raw-datagram listener, that takes
// what they are offered: (handler, stream, payload or 0, address) / (listener, datagram, address)
// -> non-zero when the listener took the datagram.
inline constexpr uint32_t kUnconnectedHandlerSlot = 1;
inline constexpr uint32_t kRawListenerSlot = 1;

// The low byte of the connection's peer address's stream parameter.
uint8_t GetPeerStreamByte(uint32_t connection);

// With a handler: a default address holding the 32-byte socket-address `block`, and the payload
// (a PooledBuffer, its size cut to its capacity; 0 passed when it is empty or none) handed to the
// handler's slot 1. Without one nothing happens.
void HandleUnconnectedPacket(uint32_t stream, uint32_t block, uint32_t payload);

// Under the master lock: each listener of the manager's raw-datagram listeners in list order is
// offered the datagram with a default address holding `block`; the first that takes it ends the
// offer (false). True when no listener took it. The walk is bounded by the list.
bool OfferToRawListeners(uint32_t manager, uint32_t datagram, uint32_t block);

}  // namespace tavo::online::connection_manager
