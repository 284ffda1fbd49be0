// Keep-alive control of a transport connection: stopping its Ping (taken out of its stream's
// resend list and let go) and changing the keep-alive interval, which arms a fresh Ping
// (StartKeepAlive, keep_alive_packet.h).
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// When the connection holds a Ping: taken out of its stream's resend list, the connection's
// reference released and the field cleared. Nothing otherwise.
void StopKeepAlive(uint32_t connection);
// Under the master lock: the keep-alive interval becomes `interval_ms`, the Ping is stopped and a
// new one armed for the new interval (1,000 ms for 0 and 0xFFFFFFFF). When no packet can be had
// the connection is left without a Ping.
void SetKeepAliveInterval(uint32_t connection, uint32_t interval_ms);

}  // namespace tavo::online::connections
