// The packet relay (serialisation_links_records.h). A sender wraps a payload in an addressed
// datagram, a 6-byte header naming the destination (its address's 32-bit value and 16-bit port,
// least significant byte first: 10.0.0.1 port 0x1234 is 01 00 00 0A 34 12) and the payload, and
// sends it to the relay; the relay forwards the payload to that destination as a relayed packet
// (type 2) headed by the sending peer's address, and the receiver delivers a relayed packet as if
// it came from the peer its header names, remembering through which relay that peer is reached.
// Virtual addresses (the fixed host's IPv4 address and a port naming a peer) are translated both
// ways through the network host's address mapping table.
//
// Peers' bytes are hostile: with no filter installed the relay forwards only to a destination
// that the mapping table or the relay table knows, and the relay table holds at most
// kMaxRelayPeers peers.
//
// Class table: slot 0 the deleting destructor (flags bit 0 frees the relay, category 3).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kSocketMethods = MethodRun(48, MethodGroup::kSockets);
inline constexpr vdk::guest::Entry<kSocketMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kDeletePacketRelayEntry;

inline constexpr uint32_t kMaxRelayPeers = 4096;

// --- The relay table: per peer, the relay address through which it is reached --------------

bool RelayTableInit(uint32_t table);
void RelayTableDestroy(uint32_t table);
// Records that `peer` is reached through `relay` (32-byte blocks; an existing entry is
// overwritten). Nothing when the relay address is zero or equals the peer's, or when the table
// is full (logged). The last word is not read.
void RegisterRelayPair(uint32_t table, uint32_t peer, uint32_t relay, uint32_t unused);
// Removes the peer's entry if there is one.
void RemoveRelayPair(uint32_t table, uint32_t peer);
// The relay address for `peer` copied to `out` (32 bytes) when `out` is not 0; false when the
// table has no entry for it.
bool RelayTableLookup(uint32_t table, uint32_t peer, uint32_t out);

// --- The relay ------------------------------------------------------------------------------

uint32_t PacketRelayTable();
// The class, the channel, an empty relay table, the network host and the filter (0: none).
uint32_t PacketRelayInit(uint32_t relay, uint32_t host, uint32_t channel, uint32_t filter);
void PacketRelayDestroy(uint32_t relay);
uint32_t DeletePacketRelay(uint32_t relay, uint32_t flags);

// A new packet of `type` (a 240-byte framework object, category 3: the packet's own deleting
// destructor gives it back) whose payload is a new buffer holding the address header of the
// socket-address block at `address` followed by the payload's valid bytes. 0 when storage cannot
// be had.
uint32_t BuildAddressedDatagram(uint32_t payload, uint32_t type, uint32_t address);
// Reads the address header of `source` into the IPv4 address and port of the socket address at
// `address` and copies the bytes behind it into `out` (its size first set to 0). A source shorter
// than the header leaves the address alone and `out` empty.
void SplitAddressedDatagram(uint32_t source, uint32_t address, uint32_t out);
// Forwards (any type but 2) or delivers (type 2) the packet. True when it was handled: the relay
// then has given up the caller's reference. False, the reference kept, for a payload of 12 bytes
// or less, a forward the filter refuses or (without a filter) to an unknown destination, a
// packet that cannot be built, or a delivery the network host refuses.
bool RelayDatagram(uint32_t relay, uint32_t argument, uint32_t unused, uint32_t packet);

}  // namespace tavo::online::serialisation
