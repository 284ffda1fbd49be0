// The connection's send, connect, time-out and data code reads its records through these: the
// connection, its stream, a packet and their places (records: transport_connection_records.h,
// connections_transport_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/packets/connections_transport_records.h"

namespace tavo::online::connection_manager::record_access {

inline TransportConnection& Connection(uint32_t connection) {
  return vdk::guest::At<TransportConnection>(connection);
}
inline TransportStream& StreamOf(uint32_t connection) {
  return vdk::guest::At<TransportStream>(Connection(connection).stream);
}
inline connections::TransportPacketRecord& Packet(uint32_t packet) {
  return vdk::guest::At<connections::TransportPacketRecord>(packet);
}
inline uint8_t TypeOf(uint32_t packet) {
  return Packet(packet).plain.type_flags & connections::kPacketTypeBits;
}
// The connection's peer address, pending connect request and its stream's resend list.
inline uint32_t PeerOf(uint32_t connection) {
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, peer));
}
inline uint32_t RequestOf(uint32_t connection) {
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, connect));
}
inline uint32_t ResendListOf(uint32_t connection) {
  return Connection(connection).stream +
         static_cast<uint32_t>(offsetof(TransportStream, resend_list));
}
// The stream type's tunables the connection's send and time-outs read from its settings entry
// (strings::InstanceSettingsEntry): the resend back-off's factors A and B (floats14[0], [1]), the
// send count from which B applies (values16[0], 50), the round-trip sample limit (values16[2],
// 50), the scale-by-send-count switch (flags19[1], 1), the maximum resend count (values10[0], 20)
// and the keep-alive switch (flags19[3], 1); and the values taken without an entry.
inline constexpr uint32_t kBackOffThresholdValue = 0;
inline constexpr uint32_t kSampleLimitValue = 2;
inline constexpr uint32_t kScaleBySendCountFlag = 1;
inline constexpr uint32_t kMaxResendValue = 0;
inline constexpr uint32_t kKeepAliveFlag = 3;
inline constexpr float kFallbackFactor = 1.0f;
inline constexpr uint32_t kFallbackThreshold = 50;
inline constexpr uint32_t kFallbackSampleLimit = 50;
inline constexpr uint32_t kFallbackMaxResends = 20;

// The place of the packet's give-up deadline (its resend timer's third word).
inline uint32_t GiveUpDeadlineOf(uint32_t packet) {
  return packet + static_cast<uint32_t>(offsetof(connections::TransportPacketRecord, time2));
}

}  // namespace tavo::online::connection_manager::record_access
