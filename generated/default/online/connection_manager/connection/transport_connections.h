// The transport's connections (records: transport_connection_records.h) and a stream's connection
// table: the record's construction and destruction, and the table operations that create, find,
// open, close, accept and remove connections. A stream's connections are keyed by the peer's
// socket-address block (its first 32 bytes) and the peer stream byte (the address's `stream`
// parameter, low byte). The table holds at most its bound of connections: a request for a new
// connection beyond it is refused as a refused connection is (none results, nothing inserted), so
// a flood of connect requests from forged sources cannot grow the table without limit.
//
// The table operations hold the framework's master lock (recursive; skipped while locking is
// off). The local session id of a connection comes from the system's secure source, 1 to 255, so
// a peer cannot predict it from the clock. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/connection_manager/transport_connection_records.h"

namespace tavo::online::connection_manager {

// The bound a table takes when it is built with 0.
inline constexpr uint32_t kDefaultConnectionBound = 64;
// Slot of the listener's class that answers an incoming connection:
// (listener, stream, peer address, payload or 0, connection) -> non-zero to accept.
inline constexpr uint32_t kListenerAcceptSlot = 1;
// The listener's further slots, in their order: told that the connection ended (listener,
// connection, reason); told that the peer disconnected (listener, connection); whether it owns
// the termination (listener) -> non-zero when it does (the connection then keeps its state).
inline constexpr uint32_t kListenerTerminatedSlot = 2;
inline constexpr uint32_t kListenerPeerDisconnectedSlot = 3;
inline constexpr uint32_t kListenerOwnsTerminationSlot = 4;

// The connection's class (slot 0 its deleting destructor).
uint32_t TransportConnectionTable();

// A session id from the system's secure source, 1 to 255.
uint8_t NewLocalSessionId();

// The addressed-endpoint base of a connection: its class, the owning stream, a copy of the peer
// `address`, no listener, the word after it 0, no registrations, no users. Returns `connection`.
uint32_t ConstructTransportConnectionBase(uint32_t connection, uint32_t stream, uint32_t address);

// Builds the record at `connection` for `stream` and a copy of `address` (the base above first): every field at its
// initial value; inactivity time-out, keep-alive interval, initial round trip (smoothed x 8 =
// 8 x it, last sample = it, variance 0) and the send window's size from the stream type's
// settings block; last receive time the clock; a new local session id; a Syn packet (type 0,
// NeedAck) owned by the connection (none when its storage is refused). The windows are none when
// their storage is refused. Returns the connection.
uint32_t ConstructTransportConnection(uint32_t connection, uint32_t stream, uint32_t address);
// The destructor (DestroyTransportConnection, transport_object_teardown.h: its caller holds the
// master lock); then with bit 0 of `flags` the record freed (category 3). Slot 0.
uint32_t DeleteTransportConnection(uint32_t connection, uint32_t flags);

// The stream's table made empty with `bound` (0: kDefaultConnectionBound), and its release: every
// connection in it deleted, the storage given back.
void InitConnectionTable(uint32_t stream, uint32_t bound);
void DestroyConnectionTable(uint32_t stream);
// The number of connections in the table.
uint32_t CountStreamConnections(uint32_t stream);

// Whether `connection` is one of the stream's table (a walk bounded by the table's bound).
bool StreamHoldsConnection(uint32_t stream, uint32_t connection);

// The connection of (the 32-byte socket-address block at `block`, peer stream byte), or 0.
// Also `FindStreamConnection`.
uint32_t FindStreamConnection(uint32_t stream, uint32_t block, uint8_t peer_stream);

// Under the master lock: the address parsed (an invalid one gives 0); the connection of its
// socket-address block and stream byte when there is one, unchanged; else a new one with
// `socket_key`, inserted. 0, nothing inserted, when allocation fails, the table is at its bound or
// the stream is closing (its teardown has begun).
uint32_t FindOrCreateConnection(uint32_t stream, uint32_t address, uint16_t socket_key);
// Under the master lock: FindOrCreateConnection with the stream's socket key, or `default_key`
// (the manager's default socket key) when that is 0; a result's user count goes up by 1.
uint32_t OpenConnection(uint32_t stream, uint32_t address, uint16_t default_key);
// Under the master lock: the user count down by 1 (not below 0), then RemoveStreamConnection.
void CloseConnection(uint32_t stream, uint32_t connection);
// Under the master lock: nothing while the connection has users, its class calls it active
// (slot 6) or it is connecting, connected or disconnecting (packets it sent may still name it);
// else it leaves the table (which is the stream's list of connections too: also
// `EraseConnectionEntry` and `RemoveConnectionFromList`), its owning
// stream releases a first and then a second registration it holds (the stream's slots 6 and 7,
// each cleared), and it is deleted through its class (slot 0), as the table's release deletes
// each of its connections.
void RemoveStreamConnection(uint32_t stream, uint32_t connection);

// A peer's Connect request: a temporary address holding the 32-byte socket-address `block` and
// `peer_stream`; FindOrCreateConnection with `socket_key`; the stream's listener (when it has
// one) asked with the payload (a PooledBuffer, its size cut to its capacity; 0 passed when empty
// or none). Refused: the connection removed from the stream (also one that existed before), 0.
uint32_t AcceptStreamConnection(uint32_t stream, uint32_t block, uint32_t payload,
                                uint16_t socket_key, uint8_t peer_stream);

}  // namespace tavo::online::connection_manager
