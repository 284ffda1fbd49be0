// The method entries of the transport's connection and stream topics, numbered here once: the
// connection's class takes the run of subsystem 50 that the cipher-and-state-machines group takes,
// the transport stream's class the run of the time-and-numbers group (online_methods.h). Every
// virtual operation of the two classes has its entry here, whichever topic file binds it; the
// slot of an operation in its class's table is its entry's index in the run. The last entries of
// each run (kFirstTestEntry and after) are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kConnectionMethods =
    MethodRun(50, MethodGroup::kCipherAndStateMachines);
inline constexpr vdk::own::Block kStreamMethods = MethodRun(50, MethodGroup::kTimeAndNumbers);
// Entries from here to the end of either run belong to tests.
inline constexpr uint32_t kFirstTestEntry = 48;

// The connection's class, in its virtual order. The state queries answer by the state field
// (TransportConnectionState): idle 0, opening 1, established 2, closing 3, dead 4, disconnecting
// 5 (a disconnect begun while established), faulted 6 (a disconnect begun while closing); active
// is the disconnecting state (a connection that still carries data), disconnect-done the idle one.
enum ConnectionSlot : uint32_t {
  kConnectionDeleteSlot = 0,  // deleting destructor (connection, flags)
  kConnectionIsOpeningSlot = 1,
  kConnectionIsClosingSlot = 2,
  kConnectionIsDisconnectingSlot = 3,
  kConnectionIsFaultedSlot = 4,
  kConnectionIsEstablishedSlot = 5,
  kConnectionIsActiveSlot = 6,
  kConnectionIsDisconnectDoneSlot = 7,
  kConnectionIsDeadSlot = 8,
  kConnectionIsIdleSlot = 9,
  kConnectionAcceptRequestSlot = 10,
  kConnectionKeepAliveIntervalSlot = 11,
  kConnectionInactivityTimeoutSlot = 12,
  kSetConnectionInactivityTimeoutSlot = 13,
  kGetConnectionFlagSlot = 14,
  kIsConnectionFlagClearSlot = 15,
  kSetConnectionFlagSlot = 16,
  kGetConnectionPeerFlagSlot = 17,
  kGetConnectionRoundTripSlot = 18,
  kGetConnectionLastRoundTripSlot = 19,
  kGetConnectionLastReceiveTimeSlot = 20,
  kGetConnectionPeerSocketBlockSlot = 21,
  kConnectTransportConnectionSlot = 22,
  kSendConnectionDataSlot = 23,
  kSendConnectionDisconnectSlot = 24,
  kHandleConnectionPacketSlot = 25,
  kSendConnectionPacketSlot = 26,
  kHandleTransportAckSlot = 27,
  kFlushSendWindowSlot = 28,
  kConnectionOnClosedSlot = 29,
  kGetConnectionStateSlot = 30,
  kSetConnectionStateSlot = 31,
  kTerminateConnectionSlot = 32,  // directly before FaultConnection: the stream's teardown calls it
  kFaultConnectionSlot = 33,
  kDeliverTransportDataSlot = 34,  // a received Data packet to the connection's user
  kDropStaleReassemblySlot = 35,   // the keep-alive tick to the connection's user's reassembly
  kConnectionStreamNoticeSlot = 36,  // a notice from its stream's notification list
  kConnectionSlotCount = 37,
};

template <uint32_t kSlot, typename Signature>
using ConnectionEntry = vdk::guest::Entry<kConnectionMethods.Address(kSlot), Signature>;

// Queries and setters: each takes the connection. Boolean answers are 0 or 1.
using ConnectionQueryEntry = uint32_t(uint32_t connection);

inline constexpr ConnectionEntry<kConnectionDeleteSlot,
                                 uint32_t(uint32_t connection, uint32_t flags)>
    kDeleteTransportConnectionEntry;
inline constexpr ConnectionEntry<kConnectionIsOpeningSlot, ConnectionQueryEntry>
    kConnectionIsOpeningEntry;
inline constexpr ConnectionEntry<kConnectionIsClosingSlot, ConnectionQueryEntry>
    kConnectionIsClosingEntry;
inline constexpr ConnectionEntry<kConnectionIsDisconnectingSlot, ConnectionQueryEntry>
    kConnectionIsDisconnectingEntry;
inline constexpr ConnectionEntry<kConnectionIsFaultedSlot, ConnectionQueryEntry>
    kConnectionIsFaultedEntry;
inline constexpr ConnectionEntry<kConnectionIsEstablishedSlot, ConnectionQueryEntry>
    kConnectionIsEstablishedEntry;
inline constexpr ConnectionEntry<kConnectionIsActiveSlot, ConnectionQueryEntry>
    kConnectionIsActiveEntry;
inline constexpr ConnectionEntry<kConnectionIsDisconnectDoneSlot, ConnectionQueryEntry>
    kConnectionIsDisconnectDoneEntry;
inline constexpr ConnectionEntry<kConnectionIsDeadSlot, ConnectionQueryEntry>
    kConnectionIsDeadEntry;
inline constexpr ConnectionEntry<kConnectionIsIdleSlot, ConnectionQueryEntry>
    kConnectionIsIdleEntry;
// The answer to a peer's Connect request; it becomes the connection's peer flag.
inline constexpr ConnectionEntry<kConnectionAcceptRequestSlot, ConnectionQueryEntry>
    kConnectionAcceptRequestEntry;
inline constexpr ConnectionEntry<kConnectionKeepAliveIntervalSlot, ConnectionQueryEntry>
    kConnectionKeepAliveIntervalEntry;
inline constexpr ConnectionEntry<kConnectionInactivityTimeoutSlot, ConnectionQueryEntry>
    kConnectionInactivityTimeoutEntry;
inline constexpr ConnectionEntry<kSetConnectionInactivityTimeoutSlot,
                                 void(uint32_t connection, uint32_t ms)>
    kSetConnectionInactivityTimeoutEntry;
inline constexpr ConnectionEntry<kGetConnectionFlagSlot, ConnectionQueryEntry>
    kGetConnectionFlagEntry;
inline constexpr ConnectionEntry<kIsConnectionFlagClearSlot, ConnectionQueryEntry>
    kIsConnectionFlagClearEntry;
inline constexpr ConnectionEntry<kSetConnectionFlagSlot, void(uint32_t connection)>
    kSetConnectionFlagEntry;
inline constexpr ConnectionEntry<kGetConnectionPeerFlagSlot, ConnectionQueryEntry>
    kGetConnectionPeerFlagEntry;
inline constexpr ConnectionEntry<kGetConnectionRoundTripSlot, ConnectionQueryEntry>
    kGetConnectionRoundTripEntry;
inline constexpr ConnectionEntry<kGetConnectionLastRoundTripSlot, ConnectionQueryEntry>
    kGetConnectionLastRoundTripEntry;
// The guest address of the 64-bit last receive time.
inline constexpr ConnectionEntry<kGetConnectionLastReceiveTimeSlot, ConnectionQueryEntry>
    kGetConnectionLastReceiveTimeEntry;
// The guest address of the peer address's socket-address block, the address not parsed.
inline constexpr ConnectionEntry<kGetConnectionPeerSocketBlockSlot, ConnectionQueryEntry>
    kGetConnectionPeerSocketBlockEntry;

// The open, data send and disconnect operations (results in `result_out`, a FrameworkResult).
inline constexpr ConnectionEntry<kConnectTransportConnectionSlot,
                                 void(uint32_t result_out, uint32_t connection, uint32_t payload,
                                      uint32_t response, uint32_t completion,
                                      uint32_t completion_argument, uint32_t timeout_ms)>
    kConnectTransportConnectionEntry;
inline constexpr ConnectionEntry<kSendConnectionDataSlot,
                                 void(uint32_t result_out, uint32_t connection, uint32_t payload,
                                      uint32_t options)>
    kSendConnectionDataEntry;
inline constexpr ConnectionEntry<kSendConnectionDisconnectSlot,
                                 void(uint32_t result_out, uint32_t connection, uint32_t completion,
                                      uint32_t completion_argument, uint32_t flag_byte,
                                      uint32_t completed_out, uint32_t timeout_ms)>
    kSendConnectionDisconnectEntry;
// The receive side: a packet the stream attributed to the connection (the caller keeps its
// reference).
inline constexpr ConnectionEntry<kHandleConnectionPacketSlot,
                                 void(uint32_t connection, uint32_t packet)>
    kHandleConnectionPacketEntry;
// The packet send (non-zero when sent or queued), the acknowledgement and the window's release.
inline constexpr ConnectionEntry<kSendConnectionPacketSlot,
                                 uint32_t(uint32_t connection, uint32_t packet)>
    kSendConnectionPacketEntry;
inline constexpr ConnectionEntry<kHandleTransportAckSlot,
                                 void(uint32_t connection, uint32_t ack_packet)>
    kHandleTransportAckEntry;
inline constexpr ConnectionEntry<kFlushSendWindowSlot, void(uint32_t connection)>
    kFlushSendWindowEntry;
// Told when the connection ends (the default does nothing).
inline constexpr ConnectionEntry<kConnectionOnClosedSlot, void(uint32_t connection)>
    kConnectionOnClosedEntry;
inline constexpr ConnectionEntry<kGetConnectionStateSlot, ConnectionQueryEntry>
    kGetConnectionStateEntry;
inline constexpr ConnectionEntry<kSetConnectionStateSlot,
                                 void(uint32_t connection, uint32_t state)>
    kSetConnectionStateEntry;
inline constexpr ConnectionEntry<kTerminateConnectionSlot,
                                 void(uint32_t connection, uint32_t reason)>
    kTerminateConnectionEntry;
inline constexpr ConnectionEntry<kFaultConnectionSlot,
                                 void(uint32_t connection, uint32_t reason, uint32_t immediately)>
    kFaultConnectionEntry;
// (connection, packet, receive time): a Data packet in delivery order (the caller keeps its
// reference). The connection's user class binds it; the connection's own does nothing.
inline constexpr ConnectionEntry<kDeliverTransportDataSlot,
                                 void(uint32_t connection, uint32_t packet, uint64_t receive_time)>
    kDeliverTransportDataEntry;
// (connection, now, inactivity time-out): every keep-alive tick of a live connection. A user class
// that reassembles fragmented messages drops one whose last fragment is older than the time-out
// (serialisation::DropStaleReassembly); the connection's own does nothing.
inline constexpr ConnectionEntry<kDropStaleReassemblySlot,
                                 void(uint32_t connection, uint64_t now, uint32_t timeout_ms)>
    kDropStaleReassemblyEntry;
// (connection): an entry of its stream's notification list naming the connection, at the
// stream's upkeep or teardown (DrainStreamNotifications). The connection's own does nothing; a
// user class binds its own.
inline constexpr ConnectionEntry<kConnectionStreamNoticeSlot, void(uint32_t connection)>
    kConnectionStreamNoticeEntry;

// The transport stream's class, in its virtual order: the stream interface's deleting
// destructor, receive entry and tick (connections/stream_tables/stream_ports.h), then the lock pair that guards
// the connection table, the largest payload one packet carries, and the releases of a
// connection's first and second registrations (stream, registration, connection).
enum StreamSlot : uint32_t {
  kStreamDeleteSlot = 0,
  kStreamHandlePacketSlot = 1,
  kStreamTickSlot = 2,
  kLockStreamSlot = 3,
  kUnlockStreamSlot = 4,
  kMaxPayloadSizeSlot = 5,
  kReleaseFirstRegistrationSlot = 6,
  kReleaseSecondRegistrationSlot = 7,
  kStreamSlotCount = 8,
};

template <uint32_t kSlot, typename Signature>
using StreamEntry = vdk::guest::Entry<kStreamMethods.Address(kSlot), Signature>;

inline constexpr StreamEntry<kStreamDeleteSlot, uint32_t(uint32_t stream, uint32_t flags)>
    kDeleteTransportStreamEntry;
// (stream, socket key, peer stream byte, packet) -> 1; takes over the caller's packet reference.
inline constexpr StreamEntry<kStreamHandlePacketSlot,
                             uint32_t(uint32_t stream, uint32_t socket_key, uint32_t peer_stream,
                                      uint32_t packet)>
    kHandleStreamPacketEntry;
inline constexpr StreamEntry<kStreamTickSlot, void(uint32_t stream)> kTickTransportStreamEntry;
inline constexpr StreamEntry<kLockStreamSlot, void(uint32_t stream)> kLockStreamEntry;
inline constexpr StreamEntry<kUnlockStreamSlot, void(uint32_t stream)> kUnlockStreamEntry;
inline constexpr StreamEntry<kMaxPayloadSizeSlot, uint32_t(uint32_t stream)>
    kMaxPayloadSizeEntry;
// The stream's lock pair as its class's callers reach it (through the stream's table).
inline constexpr vdk::guest::Method<kLockStreamSlot, void(uint32_t stream)> kLockStreamCall;
inline constexpr vdk::guest::Method<kUnlockStreamSlot, void(uint32_t stream)> kUnlockStreamCall;
inline constexpr StreamEntry<kReleaseFirstRegistrationSlot,
                             void(uint32_t stream, uint32_t registration, uint32_t connection)>
    kReleaseFirstRegistrationEntry;
inline constexpr StreamEntry<kReleaseSecondRegistrationSlot,
                             void(uint32_t stream, uint32_t registration, uint32_t connection)>
    kReleaseSecondRegistrationEntry;
// The owning stream's releases of a connection's registrations, through the stream's table.
inline constexpr vdk::guest::Method<kReleaseFirstRegistrationSlot,
                                    void(uint32_t stream, uint32_t registration,
                                         uint32_t connection)>
    kReleaseFirstRegistrationCall;
inline constexpr vdk::guest::Method<kReleaseSecondRegistrationSlot,
                                    void(uint32_t stream, uint32_t registration,
                                         uint32_t connection)>
    kReleaseSecondRegistrationCall;

// Functions of other topics that the stream's receive entry calls, given entries here so that
// their owners bind them where they are written (VDK_GUEST_FUNCTION) and tests put doubles there:
// the unconnected-message hand-over (stream, 32-byte peer socket-address block, payload) and the
// manager's packet send (manager, socket key, stream type, stream byte, peer stream byte, packet,
// no-flush) -> non-zero when sent or queued.
inline constexpr uint32_t kFirstCalledEntry = 32;
inline constexpr vdk::guest::Entry<kStreamMethods.Address(kFirstCalledEntry),
                                   void(uint32_t stream, uint32_t block, uint32_t payload)>
    kHandleUnconnectedPacketEntry;
inline constexpr vdk::guest::Entry<kStreamMethods.Address(kFirstCalledEntry + 1),
                                   uint32_t(uint32_t manager, uint32_t socket_key, uint32_t type,
                                            uint32_t stream_byte, uint32_t peer_stream,
                                            uint32_t packet, uint32_t no_flush)>
    kSendTransportPacketEntry;
// A connection torn down while a connection stands in front of it (its front word, the base word
// after the listener, is set): (connection, 0, 0) to the unbinding of that front connection, which
// the remote-call service binds where its forwarding connections are written.
inline constexpr vdk::guest::Entry<kStreamMethods.Address(kFirstCalledEntry + 2),
                                   void(uint32_t connection, uint32_t first, uint32_t second)>
    kUnbindFrontConnectionEntry;

}  // namespace tavo::online::connection_manager
