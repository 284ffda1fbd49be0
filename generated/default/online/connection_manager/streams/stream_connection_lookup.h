// Looking a stream's connections up by address alone (the table's full key is the peer's
// socket-address block and peer stream byte: transport_connections.h), and the two sends that need
// no connection: an Unconnected packet through a stream, and a message to a local address (scheme
// kind 3) queued on the manager's pending-send list for its next update pass. Also the manager's
// stop request and its known-address test.
//
// The walks visit the table in order and stop at its bound. FindConnectionForEndpoint,
// ManagerKnowsAddress and the local send take the master lock; the others run under the caller's
// (the stream lock or the master lock).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The first connection whose peer has the IPv4 address and port of the socket-address block at
// `block` (the peer stream byte is not compared), or 0.
uint32_t FindConnectionBySocketAddress(uint32_t stream, uint32_t block);
// The first connection whose peer's AddressSignature is `signature`, or 0.
uint32_t FindConnectionBySignature(uint32_t stream, uint32_t signature);
// Under the master lock: FindConnectionBySocketAddress with the address of `endpoint` (an
// addressed endpoint: its EndpointAddress at +8, parsed when needed); 0 for no endpoint.
uint32_t FindConnectionForEndpoint(uint32_t stream, uint32_t endpoint);
// The parsed address's socket block of `endpoint` (its EndpointAddress at +8).
uint32_t GetEndpointSocketBlock(uint32_t endpoint);
// False for an invalid address or one no connection of the stream has; else whether that
// connection may send (established or active).
bool CanSendToAddress(uint32_t stream, uint32_t address);

// An Unconnected packet (no owner, no flags, a counted reference to `payload`) to the address,
// through the manager's packet send with the stream's type and byte (its byte again as the peer
// stream byte) and its socket key, or when that is 0 the manager's default socket key (its
// published port). Result at `result`: 0x00010001 sent; 0x80050003 invalid address; 0x8001000A
// no payload; 0x80050007 the send failed or no packet block could be had.
void SendUnconnectedMessage(uint32_t result, uint32_t stream, uint32_t address, uint32_t payload);
// A raw packet (type 7, no owner, no flags, `payload` counted) to a local address (scheme kind 3)
// with the manager's default socket key as its socket key, queued on the manager's pending-send
// list under the master lock. Result: 0x00010001 queued; 0x80050003 not a valid kind-3 address;
// 0x8001000A no payload; 0x80050007 no packet block or the list refused it.
void SendLocalMessage(uint32_t result, uint32_t manager, uint32_t address, uint32_t payload);

// The manager's stop byte set: its network thread ends its loop when it sees it.
void RequestManagerStop(uint32_t manager);

// Under the master lock: whether a transport stream registered in the manager's stream port
// table holds a connection to the address's IPv4 address and port. Bound at the endpoint-list
// job's known-address entry.
bool ManagerKnowsAddress(uint32_t manager, uint32_t address);

}  // namespace tavo::online::connection_manager
