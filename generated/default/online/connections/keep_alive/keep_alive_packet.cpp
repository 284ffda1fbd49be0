// The connection's keep-alive packet.
#include "online/connections/keep_alive/keep_alive_packet.h"

#include <vdk/guest/guest.h>

#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"

namespace tavo::online::connections {

uint32_t KeepAlivePingInterval(uint32_t keep_alive_interval) {
  return keep_alive_interval == 0 || keep_alive_interval == kKeepAliveNever ? kDefaultKeepAliveMs
                                                                            : keep_alive_interval;
}

uint32_t StartKeepAlive(uint32_t ping_slot, uint32_t connection, uint32_t resend_list,
                        uint32_t keep_alive_interval) {
  vdk::guest::Enter<"StartKeepAlive">();
  using vdk::guest::At;
  const MasterLockScope master;
  vdk::be_u32& slot = At<vdk::be_u32>(ping_slot);
  if (slot != 0) return slot;
  // The packet's own deleting destructor gives its block back to the allocator (category 3), so
  // the Ping is taken from there rather than from the 240-byte pool.
  const uint32_t ping = core_runtime::FrameworkAllocate(
      sizeof(TransportPacketRecord), core_runtime::AllocationCategory::kObject);
  if (ping == 0) return 0;
  core_runtime::NetPacketInit(ping, connection, kPacketPing, kPacketNeedAck, 0);
  slot = ping;
  At<TransportPacketRecord>(ping).timeout_ms = KeepAlivePingInterval(keep_alive_interval);
  AddPacketTimer(resend_list, ping);
  return ping;
}

}  // namespace tavo::online::connections
