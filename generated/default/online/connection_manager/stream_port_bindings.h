// Streams bound to ports of their manager's stream port table (connections/stream_ports.h; the
// manager's table is the one of its network host part), the probe sender (a port registration of
// stream type 5 on port 1) and the probe clock offset it dates the service's probe epoch by.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// RegisterStreamPort on the manager's stream port table: the stream under `port` (0: the first
// free one from 15 down), the port used to the byte at `port_out` (0: none).
bool ManagerRegisterStreamPort(uint32_t manager, uint32_t stream, uint8_t port, uint32_t port_out);
// Registers the stream (a TransportStream) in its manager's table under `port` (0: any free
// one), the port used stored in the stream's own port byte and, on success, at `port_out` (0:
// none). A failed bind leaves both as they were.
bool BindStreamPort(uint32_t stream, uint8_t port, uint32_t port_out);

// The probe clock offset (signed milliseconds, 0 by default, restored by a framework reset).
int32_t ProbeClockOffset();
void SetProbeClockOffset(int32_t offset_ms);

// A probe sender at `sender` for `service`: a port registration of stream type 5 on port 1 in
// `manager` (0: the manager the service object holds), word 0. Returns the sender.
uint32_t ConstructProbeSender(uint32_t sender, uint32_t service, uint32_t manager);

}  // namespace tavo::online::connection_manager
