// Operations between the connection objects and the messages they carry: the address-prefixed
// datagram, queueing a message on its owner and the guarded forwarding of a message to a handler
// (serialisation_messages_records.h: MessageOwnerRecord, MessageHandlerRecord and the messages'
// slots). Fragment reassembly is fragment_reassembly.h's.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// A new 240-byte network record of the packet pool, built by core_runtime::NetPacketInit with
// `kind` over a new buffer holding the datagram header (the 32-bit address and then the 16-bit
// port of the socket address `address`, each as its record holds it and least significant byte
// first: 10.0.0.1 port 0x1234 gives 01 00 00 0A 34 12) and the payload's bytes (its size first cut
// to its capacity). 0 when the pool or the buffer pools give nothing. The record holds the only
// reference to the new buffer.
uint32_t MakeAddressedDatagram(uint32_t payload, uint32_t kind, uint32_t address);
// The datagram sender's name of the same operation.
inline constexpr auto BuildAddressedDatagram = &MakeAddressedDatagram;

// Calls the message's attach operation with the owner (its result is not used), then appends the
// message to the end of the owner's message list.
void QueueMessageToOwner(uint32_t owner, uint32_t message);

// With the multi-instance switch set, the handler's instance becomes the calling thread's. False
// when the handler is disabled; otherwise its handle operation's answer on (a, b, c, message),
// after which a handled message's completion operation is called with the handler's tag word.
bool ForwardIfEnabled(uint32_t handler, uint32_t a, uint32_t b, uint32_t c, uint32_t message);

}  // namespace tavo::online::serialisation
