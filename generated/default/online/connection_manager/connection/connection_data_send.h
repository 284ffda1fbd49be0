// Sending data on a transport connection (records: transport_connection_records.h): the caller's
// option bits become packet flags, and the payload goes out as one Data packet or, when a reliable
// payload is larger than one packet may carry, as a run of numbered fragments (1 to 255, then 1
// again; the last one 0) that take consecutive reliable sequence ids under the master lock.
// Unreliable data is dropped while the connection's send is congested.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// Send options: reliable (packet flags Reliable | NeedAck), the sender's option bit, urgent.
inline constexpr uint32_t kSendReliable = 0x1;
inline constexpr uint32_t kSendOptionBit = 0x2;
inline constexpr uint32_t kSendUrgent = 0x8;
// The oversize-send meter of the connection's and the manager's statistics blocks.
inline constexpr uint32_t kOversizeSendMeter = 12;

// The connection's congestion flag (TransportConnection::flag_c) from its unacknowledged reliable
// packets and its stream type's high-water and low-water marks.
void UpdateSendBackpressure(uint32_t connection);

// Fills the FrameworkResult at `out`: 0x00010001 when sent (or unreliable data dropped for
// congestion), 0x80050002 for a connection that may not send, 0x80050007 when a packet could not
// be handed to the transport (also without a manager or a packet block), 0x8001000A for an
// unreliable payload larger than one packet. The payload's size is first cut to its capacity.
// Slot 23 of the connection's class.
void SendConnectionData(uint32_t out, uint32_t connection, uint32_t payload, uint32_t options);
// The fragment run of one reliable payload, under the master lock: fragments of `fragment_size`
// bytes in new buffers of `capacity`; a packet the transport refuses ends the run (0x80050007,
// the fragments sent stay sent). A fragment size of 0 sends nothing (0x8001000A). Returns `out`.
uint32_t SendFragmentedData(uint32_t out, uint32_t connection, uint32_t payload, uint32_t capacity,
                            uint32_t fragment_size, uint8_t packet_flags, uint8_t urgent);

}  // namespace tavo::online::connection_manager
