// Streams bound to ports of their manager's stream port table (connections/stream_tables/stream_ports.h; the
// manager's table is the one of its network host part), the probe sender (a port registration of
// stream type 5 on port 1) and the probe clock offset it dates the service's probe epoch by.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/network_host/connections_binding_methods.h"

namespace tavo::online::connection_manager {

// RegisterStreamPort on the manager's stream port table: the stream under `port` (0: the first
// free one from 15 down), the port used to the byte at `port_out` (0: none).
bool ManagerRegisterStreamPort(uint32_t manager, uint32_t stream, uint8_t port, uint32_t port_out);
// The manager's slot form of ManagerRegisterStreamPort (non-zero on success).
uint32_t ManagerRegisterStreamPortSlot(uint32_t manager, uint32_t stream, uint32_t port,
                                       uint32_t port_out);
// Registers the stream (a TransportStream) in its manager's table under `port` (0: any free
// one), the port used stored in the stream's own port byte and, on success, at `port_out` (0:
// none). A failed bind leaves both as they were.
bool BindStreamPort(uint32_t stream, uint8_t port, uint32_t port_out);

// The manager's SharedSocket member: its two empty containers, its type-8 stream, and the
// wants-registration and registered bytes 0. Returns the member.
uint32_t ConstructSharedSocketMember(uint32_t member);
// With the registered byte set and an owning manager: the type-8 stream's key ((8 << 4) | 1)
// taken out of the manager's port table; the registered byte is 0 when it went, 1 when nothing
// was removed.
void UnregisterSharedSocketStream(uint32_t member);

// The probe clock offset (signed milliseconds, 0 by default, restored by a framework reset).
int32_t ProbeClockOffset();
void SetProbeClockOffset(int32_t offset_ms);

// A probe sender at `sender` for `service`: a port registration of stream type 5 on port 1 in
// `manager` (0: the manager the service object holds), word 0. Returns the sender.
//
// The probe sender is a datagram port (datagram_ports.h) with the probe service behind it, so
// the service's `sender` word holds it and SendToTaggedAddress sends through it. Its class: 0
// the deleting destructor (DeletePortHandler: its key out of the table, then freed), 1 the
// packet hand-over (ReceiveTaggedPacket), 2 the tick (empty), 3 the receive notification
// (ForwardProbeReply: the datagram to its service, counted in `word`), 4 the send
// (SendTaggedPayload).
uint32_t ConstructProbeSender(uint32_t sender, uint32_t service, uint32_t manager);
uint32_t ProbeSenderTable();
// The receive notification's slot form: ForwardProbeReply(sender, address, payload).
void ProbeSenderReceive(uint32_t sender, uint32_t address, uint32_t payload, uint32_t socket_key);
inline constexpr vdk::guest::Entry<connections::kBindingMethods.Address(2),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kProbeSenderReceiveEntry;

// The service's probe epoch = the current time + the probe clock offset (signed); then a probe
// sender (category 3) for the service in `manager` (0: as ConstructProbeSender) stored as the
// service's sender (0 when none could be had). True.
bool CreateProbeSender(uint32_t service, uint32_t manager);

}  // namespace tavo::online::connection_manager
