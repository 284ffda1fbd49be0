// A transport connection's packet send (records: transport_connection_records.h): every packet a
// connection sends is stamped here with the peer's address, the remote signature and the local
// session id, then either handed to the manager's send at once (unreliable packets) or entered
// in the reliable send window, from which the window releases packets as it allows. A released
// packet is transmitted with a resend interval taken from the round-trip estimate (smoothed round
// trip plus four variations, scaled by the send count and a back-off factor) and waits in its
// stream's resend list until its acknowledgement retires it; acknowledgements of packets sent
// exactly once move the estimate (Karn's rule).
//
// These run under the master lock their callers hold (the receive pass, the resend scan, the data
// send); the window and the resend list take it again (it is recursive). Addresses are guest
// addresses.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// Meters of a connection's statistics block (and of the manager's, laid out alike): bytes sent,
// unreliable packets sent, reliable packets sent, resent packets.
inline constexpr uint32_t kBytesSentMeter = 0;
inline constexpr uint32_t kUnreliableSentMeter = 5;
inline constexpr uint32_t kReliableSentMeter = 6;
inline constexpr uint32_t kResentPacketsMeter = 7;

// The round-trip sample is the measured round trip, at least 15 ms, plus 15 ms.
inline constexpr uint32_t kRoundTripFloorMs = 15;
inline constexpr uint32_t kRoundTripAddedMs = 15;

// The named option that lets one flush send every packet the window releases (0: one per flush),
// and its text name in the framework's named values.
inline constexpr const char* kBurstSendOptionName = "transport_burst_send";
uint32_t BurstSendOption();
void SetBurstSendOption(uint32_t value);

// The resend interval of a packet's `count`-th transmission on `connection` (the back-off above,
// from its stream type's settings).
uint32_t ReliableResendInterval(uint32_t connection, uint16_t count);

// Transmits `packet` of `connection`: a Disconnect while the send window still holds data (and
// the state is not 6) only joins the resend list; otherwise the send count grows, a NeedAck
// packet takes the resend interval, the packet joins the stream's resend list and goes to the
// manager's send; a retransmission counts in the resent-packets meters, Data in bytes sent.
void TransmitReliablePacket(uint32_t connection, uint32_t packet);

// Stamps and sends (unreliable) or enters and flushes (reliable) the packet. True, except for a
// reliable packet the send window refuses (its numbers would span half the sequence numbers):
// 1 or 0. Slot 26 of the connection's class.
uint32_t SendConnectionPacket(uint32_t connection, uint32_t packet);
// Transmits what the send window releases: one packet, or all with the burst option. Slot 28.
void FlushSendWindow(uint32_t connection);
// Retires the packet `ack` acknowledges (by its sequence id) from the window and the resend
// list, takes a round-trip sample when that packet was sent once, and flushes the window. Slot 27.
void HandleTransportAck(uint32_t connection, uint32_t ack);

// A new packet (category 3, released through its own class) owned by `connection` with the type,
// the flags and a reference to `payload` (or none); 0 when no block can be had.
uint32_t NewConnectionPacket(uint32_t connection, uint8_t type, uint8_t flags, uint32_t payload);

// The peer address's 32-byte socket-address block (parsed first) copied into the packet.
void CopyPeerAddress(uint32_t connection, uint32_t packet);

// The connection's stream type's settings entry (strings::InstanceSettingsEntry), 0 when none.
uint32_t ConnectionSettings(uint32_t connection);
// The address of meter `index` of the connection's statistics block / of its manager's.
uint32_t ConnectionMeter(uint32_t connection, uint32_t index);
uint32_t ManagerMeter(uint32_t connection, uint32_t index);

}  // namespace tavo::online::connection_manager
