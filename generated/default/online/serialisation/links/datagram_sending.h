// Keyed datagram sending: a datagram sender (serialisation_links_records.h) maps peer keys to
// socket addresses and hands addressed datagrams to its network owner (the network host: its
// traffic meters and its send slot 7), counting each one with the IPv4 and UDP headers.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// An empty address table, the channel value and the owner. False when the table gets no head.
bool DatagramSenderInit(uint32_t sender, uint32_t owner, uint32_t channel);
void DatagramSenderDestroy(uint32_t sender);
// The address table's entry for `key` set to the 32-byte socket-address block at `address`.
void DatagramSenderSetAddress(uint32_t sender, uint32_t key, uint32_t address);
// The IPv4 socket address (16 bytes) registered for `key` copied over `address`; nothing when the
// table has none.
void ResolvePeerAddress(uint32_t sender, uint32_t key, uint32_t address);

// Sends `payload` (a PooledBuffer; the caller's reference is handed over) to the peer of `key`:
// a type-6 packet whose payload is the address header of the resolved address followed by the
// payload's bytes, addressed to that address (family 2 and zero when the key is unknown: still
// counted and sent), (size + 28) x 8 added to the owner's sent-bits meter and 1 to its
// sent-datagrams meter, then the owner's slot 7 with (extra, channel, 1, 1, packet, 1). The
// packet's reference is given up afterwards (the owner keeps its own). A packet that cannot be
// built is logged and nothing is sent.
void SendKeyedDatagram(uint32_t sender, uint32_t payload, uint32_t key, uint32_t extra);

}  // namespace tavo::online::serialisation
