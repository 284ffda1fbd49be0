// The calls the connection's send, connect, termination and time-out code makes through class
// tables and entries: the connection's own state queries and setters (its class,
// transport_connection_methods.h), its listener's notices (transport_connections.h), the stream's
// largest payload and the manager's packet send.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>

#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"

namespace tavo::online::connection_manager::operation_calls {

// Only the low byte of the returned word counts as the answer, so 0x100 reads as false and 0x101
// as true. The slot form lets a connection's class supply its own answer.
inline bool Query(uint32_t slot, uint32_t connection) {
  return (vdk::guest::CallMethod<uint32_t(uint32_t)>(slot, connection) & 0xFF) != 0;
}
inline bool IsOpening(uint32_t c) { return Query(kConnectionIsOpeningSlot, c); }
inline bool IsClosing(uint32_t c) { return Query(kConnectionIsClosingSlot, c); }
// Answered by the state kConnectionConnected; together with IsActive it decides whether SendData
// accepts a payload.
inline bool IsEstablished(uint32_t c) { return Query(kConnectionIsEstablishedSlot, c); }
inline bool IsActive(uint32_t c) { return Query(kConnectionIsActiveSlot, c); }
// Shares its state test with IsIdle: both are true in kConnectionIdle, so neither tells a finished
// disconnect from a connection that never opened.
inline bool IsDisconnectDone(uint32_t c) { return Query(kConnectionIsDisconnectDoneSlot, c); }
// This is the query that tests kConnectionFaulted, while IsFaulted is answered by
// kConnectionDisconnectStartedB. Choose between them by the state meant, not by the name.
inline bool IsDead(uint32_t c) { return Query(kConnectionIsDeadSlot, c); }
inline bool IsFaulted(uint32_t c) { return Query(kConnectionIsFaultedSlot, c); }
// Gives the same answer as IsActive, since kConnectionDisconnectStarted stands behind both; the
// two slots stay separate calls.
inline bool IsDisconnecting(uint32_t c) { return Query(kConnectionIsDisconnectingSlot, c); }
inline bool IsIdle(uint32_t c) { return Query(kConnectionIsIdleSlot, c); }
inline uint32_t KeepAliveInterval(uint32_t c) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kConnectionKeepAliveIntervalSlot, c);
}
inline uint32_t InactivityTimeout(uint32_t c) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kConnectionInactivityTimeoutSlot, c);
}
// The function bound to the matching entry in connection_queries.cpp does nothing, so this has an
// effect only for a class that puts its own method in the slot. The same holds for OnClosed.
inline void DropStaleReassembly(uint32_t c, uint64_t now, uint32_t timeout_ms) {
  vdk::guest::CallMethod<void(uint32_t, uint64_t, uint32_t)>(kDropStaleReassemblySlot, c, now,
                                                             timeout_ms);
}
inline void OnClosed(uint32_t c) {
  vdk::guest::CallMethod<void(uint32_t)>(kConnectionOnClosedSlot, c);
}
inline uint32_t GetState(uint32_t c) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kGetConnectionStateSlot, c);
}
// The bound setter only stores the value: it checks no transition and completes no pending
// operation, so callers take care of both.
inline void SetState(uint32_t c, uint32_t state) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kSetConnectionStateSlot, c, state);
}
// The flag is widened to a full word, 1 or 0, to match the method's signature.
inline void Fault(uint32_t c, uint32_t reason, bool immediately) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kFaultConnectionSlot, c, reason,
                                                             immediately ? 1u : 0u);
}

// The method belongs to the listener, so the listener goes first as the object and the connection
// follows as a plain argument.
inline void ListenerOnTerminated(uint32_t listener, uint32_t c, uint32_t reason) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kListenerTerminatedSlot, listener, c,
                                                             reason);
}
// Takes the low byte alone, as Query does, but asks the listener's class.
inline bool ListenerOwnsTermination(uint32_t listener) {
  return (vdk::guest::CallMethod<uint32_t(uint32_t)>(kListenerOwnsTerminationSlot, listener) &
          0xFF) != 0;
}

// SendData asks this for each payload; the answer is both the limit for a single packet and the
// fragment size of a longer reliable one.
inline uint32_t StreamMaxPayload(uint32_t stream) {
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kMaxPayloadSizeSlot, stream);
}

// The manager's packet send (SendTransportPacket, at its entry).
inline uint32_t ManagerSendPacket(uint32_t manager, uint16_t socket_key, uint32_t stream_type,
                                  uint8_t stream_byte, uint8_t peer_stream_byte, uint32_t packet,
                                  uint8_t no_flush) {
  // Calls the entry directly instead of looking up a slot, so the manager's class table plays no
  // part here.
  return kSendTransportPacketEntry(manager, socket_key, stream_type, stream_byte,
                                   peer_stream_byte, packet, no_flush);
}

}  // namespace tavo::online::connection_manager::operation_calls
