// Keep-alive control of a transport connection.
#include "online/connections/keep_alive/keep_alive_control.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::connections {
namespace {

using connection_manager::TransportConnection;
using connection_manager::TransportStream;
using vdk::guest::At;

// Computes a guest address, not a host pointer: the connection's stream word plus the list's
// offset inside the stream, so the connection must already have its stream.
uint32_t ResendListOf(uint32_t connection) {
  return At<TransportConnection>(connection).stream +
         static_cast<uint32_t>(offsetof(TransportStream, resend_list));
}

}  // namespace

void StopKeepAlive(uint32_t connection) {
  vdk::guest::Enter<"StopKeepAlive">();
  TransportConnection& c = At<TransportConnection>(connection);
  const uint32_t ping = c.ping_packet;
  if (ping == 0) return;
  // Runs while the connection's reference is still held, so the packet cannot go away during its
  // removal from the list.
  RemovePacketTimer(ResendListOf(connection), ping);
  // Cleared before the release, so the field never names a packet whose reference is gone; a
  // repeated stop then returns early.
  c.ping_packet = 0;
  foundation::RefCountedReleaseCall(ping);
}

void SetKeepAliveInterval(uint32_t connection, uint32_t interval_ms) {
  vdk::guest::Enter<"SetKeepAliveInterval">();
  // Held across both stop and start, as StopKeepAlive takes no lock itself.
  const MasterLockScope master;
  At<TransportConnection>(connection).keep_alive_interval_ms = interval_ms;
  StopKeepAlive(connection);
  // Takes the address of the ping field, which the stop has just left zero.
  StartKeepAlive(connection + static_cast<uint32_t>(offsetof(TransportConnection, ping_packet)),
                 connection, ResendListOf(connection), interval_ms);
}

}  // namespace tavo::online::connections
