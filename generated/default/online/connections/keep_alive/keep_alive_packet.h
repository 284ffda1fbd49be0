// A connection's keep-alive packet: a Ping carrying NeedAck that stays in its stream's resend list
// while the connection lives, so that it comes due once per keep-alive interval and serves as the
// connection's keep-alive timer. Arming and re-insertion are AddPacketTimer's
// (packet_channel_tables.h, also `AddToResendList`).
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The Ping's interval when the connection's keep-alive interval is 0 or 0xFFFFFFFF (no pings
// sent then: the due Ping only checks inactivity).
inline constexpr uint32_t kDefaultKeepAliveMs = 1000;
inline constexpr uint32_t kKeepAliveNever = 0xFFFFFFFF;

// The resend interval a connection's Ping takes for its keep-alive interval.
uint32_t KeepAlivePingInterval(uint32_t keep_alive_interval);

// Under the master lock: when the word at `ping_slot` (the connection's Ping reference) is 0, a
// new Ping (type 4, NeedAck, no payload) owned by `connection` is stored there (the slot holds its
// constructor's reference), its interval KeepAlivePingInterval(keep_alive_interval), and it is
// added to the resend list at `resend_list`. A connection that has a Ping keeps it unchanged (not
// re-armed). When no packet can be had the slot stays 0 and nothing else happens. Returns the
// connection's Ping (0 when none).
uint32_t StartKeepAlive(uint32_t ping_slot, uint32_t connection, uint32_t resend_list,
                        uint32_t keep_alive_interval);

}  // namespace tavo::online::connections
