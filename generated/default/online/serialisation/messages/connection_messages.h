// Operations between the connection objects and the messages they carry: queueing a message on
// its owner and the guarded forwarding of a message to a handler (serialisation_messages_records.h:
// MessageOwnerRecord, MessageHandlerRecord and the messages' slots). Fragment reassembly is
// fragment_reassembly.h's.
#pragma once

#include <cstdint>

#include "online/serialisation/links/packet_relay.h"

namespace tavo::online::serialisation {

// The address-prefixed datagram (the 32-bit address and then the 16-bit port of a socket
// address, each least significant byte first, then the payload's bytes) is built once, by the
// packet relay: packet_relay.h's BuildAddressedDatagram, which the connection layer names
// MakeAddressedDatagram.
inline constexpr auto MakeAddressedDatagram = &BuildAddressedDatagram;

// Calls the message's attach operation with the owner (its result is not used), then appends the
// message to the end of the owner's message list.
void QueueMessageToOwner(uint32_t owner, uint32_t message);

// With the multi-instance switch set, the handler's instance becomes the calling thread's. False
// when the handler is disabled; otherwise its handle operation's answer on (a, b, c, message),
// after which a handled message's completion operation is called with the handler's tag word.
bool ForwardIfEnabled(uint32_t handler, uint32_t a, uint32_t b, uint32_t c, uint32_t message);

}  // namespace tavo::online::serialisation
