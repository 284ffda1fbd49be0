// Sending a buffer and giving up the caller's reference to it in one call.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// 0 for a null buffer. Otherwise SendBufferTo(sender, buffer, address) (net_packet.h: 0 started,
// completed or nothing to send, 1 not started), then the caller's reference released (slot 2),
// whether or not the send started: the send operation keeps its own reference while the send is
// in flight, and drops it when the send completes.
uint32_t SendBufferAndRelease(uint32_t sender, uint32_t buffer, uint32_t address);

}  // namespace tavo::online::core_runtime
