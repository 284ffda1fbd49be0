// The calls the connection's send, connect, termination and time-out code makes through class
// tables: the connection's own state queries and setters, its listener's notices and the
// manager's packet send. One place names each slot.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>

namespace tavo::online::connection_manager::operation_calls {

// The connection's class, in its virtual order.
inline constexpr uint32_t kIsOpeningSlot = 1;
inline constexpr uint32_t kIsClosingSlot = 2;
inline constexpr uint32_t kIsEstablishedSlot = 3;
inline constexpr uint32_t kIsActiveSlot = 4;
inline constexpr uint32_t kIsDisconnectDoneSlot = 5;
inline constexpr uint32_t kKeepAliveIntervalSlot = 6;
inline constexpr uint32_t kInactivityTimeoutSlot = 7;
inline constexpr uint32_t kOnClosedSlot = 8;
inline constexpr uint32_t kGetStateSlot = 9;
inline constexpr uint32_t kSetStateSlot = 10;
inline constexpr uint32_t kFaultSlot = 11;
inline constexpr uint32_t kIsDeadSlot = 12;
inline constexpr uint32_t kIsFaultedSlot = 13;
inline constexpr uint32_t kIsDisconnectingSlot = 14;
inline constexpr uint32_t kIsIdleSlot = 15;

// The listener's notices: terminated (listener, connection, reason) and whether it owns the
// termination (listener) -> bool.
inline constexpr uint32_t kListenerOnTerminatedSlot = 2;
inline constexpr uint32_t kListenerOwnsTerminationSlot = 4;

// The manager's packet send: (manager, socket key, stream type, stream byte, peer stream byte,
// packet, no-flush) -> 1.
inline constexpr uint32_t kManagerSendPacketSlot = 3;

// The stream's largest payload of one packet: (stream) -> bytes.
inline constexpr uint32_t kStreamMaxPayloadSlot = 5;

inline bool Query(uint32_t slot, uint32_t connection) {
  return (vdk::guest::CallMethod<uint32_t(uint32_t)>(slot, connection) & 0xFF) != 0;
}
inline bool IsOpening(uint32_t c) { return Query(kIsOpeningSlot, c); }
inline bool IsClosing(uint32_t c) { return Query(kIsClosingSlot, c); }
inline bool IsEstablished(uint32_t c) { return Query(kIsEstablishedSlot, c); }
inline bool IsActive(uint32_t c) { return Query(kIsActiveSlot, c); }
inline bool IsDisconnectDone(uint32_t c) { return Query(kIsDisconnectDoneSlot, c); }
inline bool IsDead(uint32_t c) { return Query(kIsDeadSlot, c); }
inline bool IsFaulted(uint32_t c) { return Query(kIsFaultedSlot, c); }
inline bool IsDisconnecting(uint32_t c) { return Query(kIsDisconnectingSlot, c); }
inline bool IsIdle(uint32_t c) { return Query(kIsIdleSlot, c); }
inline uint32_t KeepAliveInterval(uint32_t c) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kKeepAliveIntervalSlot, c);
}
inline uint32_t InactivityTimeout(uint32_t c) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kInactivityTimeoutSlot, c);
}
inline void OnClosed(uint32_t c) {
  vdk::guest::CallMethod<void(uint32_t)>(kOnClosedSlot, c);
}
inline uint32_t GetState(uint32_t c) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kGetStateSlot, c);
}
inline void SetState(uint32_t c, uint32_t state) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kSetStateSlot, c, state);
}
inline void Fault(uint32_t c, uint32_t reason, bool immediately) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kFaultSlot, c, reason,
                                                             immediately ? 1u : 0u);
}

inline void ListenerOnTerminated(uint32_t listener, uint32_t c, uint32_t reason) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kListenerOnTerminatedSlot, listener,
                                                             c, reason);
}
inline bool ListenerOwnsTermination(uint32_t listener) {
  return (vdk::guest::CallMethod<uint32_t(uint32_t)>(kListenerOwnsTerminationSlot, listener) &
          0xFF) != 0;
}

inline uint32_t StreamMaxPayload(uint32_t stream) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kStreamMaxPayloadSlot, stream);
}

inline uint32_t ManagerSendPacket(uint32_t manager, uint16_t socket_key, uint32_t stream_type,
                                  uint8_t stream_byte, uint8_t peer_stream_byte, uint32_t packet,
                                  uint8_t no_flush) {
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                         uint32_t, uint32_t)>(
      kManagerSendPacketSlot, manager, socket_key, stream_type, stream_byte, peer_stream_byte,
      packet, no_flush);
}

}  // namespace tavo::online::connection_manager::operation_calls
