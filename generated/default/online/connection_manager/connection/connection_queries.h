// The connection's own answers to its small questions and its setters (the defaults of its class,
// transport_connection_methods.h): the state tests, the time-outs, the flag bytes, the round-trip
// figures, the last receive time and the peer's socket-address block. None takes a lock: the
// connection's owner serialises them. Boolean answers are 0 or 1.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// state == N. They answer the named queries: idle 0 (also disconnect-done), opening 1,
// established 2, closing 3, dead 4, disconnecting 5 (also active), faulted 6.
uint32_t IsConnectionState0(uint32_t connection);
uint32_t IsConnectionState1(uint32_t connection);
uint32_t IsConnectionState2(uint32_t connection);
uint32_t IsConnectionState3(uint32_t connection);
uint32_t IsConnectionState4(uint32_t connection);
uint32_t IsConnectionState5(uint32_t connection);
uint32_t IsConnectionState6(uint32_t connection);
uint32_t GetConnectionState(uint32_t connection);
void SetConnectionState(uint32_t connection, uint32_t state);

uint32_t ConnectionInactivityTimeout(uint32_t connection);
void SetConnectionInactivityTimeout(uint32_t connection, uint32_t ms);
uint32_t ConnectionKeepAliveInterval(uint32_t connection);

uint32_t GetConnectionFlag(uint32_t connection);
uint32_t IsConnectionFlagClear(uint32_t connection);
// The flag byte becomes 1.
void SetConnectionFlag(uint32_t connection);
// The peer flag byte (the accept query's answer, or 1 after a peer's Disconnect with bit 0).
uint32_t GetConnectionPeerFlag(uint32_t connection);
// The connection's own answer to a peer's Connect request: 0.
uint32_t ConnectionAcceptRequest(uint32_t connection);

// The smoothed round trip in milliseconds (smoothed x 8 shifted right by 3) and the last sample.
uint32_t GetConnectionRoundTrip(uint32_t connection);
uint32_t GetConnectionLastRoundTrip(uint32_t connection);
// The guest address of the 64-bit last receive time.
uint32_t GetConnectionLastReceiveTime(uint32_t connection);
// The guest address of the peer address's socket-address block, the address not parsed.
uint32_t GetConnectionPeerSocketBlock(uint32_t connection);

// Told when the connection ends: the connection's own does nothing. So does its data hand-over
// (a user class binds its own), and so does its stream's notice.
void ConnectionOnClosed(uint32_t connection);
void DeliverTransportData(uint32_t connection, uint32_t packet, uint64_t receive_time);
void ConnectionStreamNotice(uint32_t connection);

}  // namespace tavo::online::connection_manager
