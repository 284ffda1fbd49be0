// The connection's own queries and setters.
#include "online/connection_manager/connection/connection_queries.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Gives a reference to the record itself, so writes through it change the connection. There is no
// check for 0 here: callers pass a valid connection.
TransportConnection& Connection(uint32_t connection) {
  return At<TransportConnection>(connection);
}
// Answers 1 or 0 as a full word, which also suits callers that look only at the low byte.
uint32_t StateIs(uint32_t connection, uint32_t state) {
  return Connection(connection).state == state ? 1 : 0;
}

}  // namespace

uint32_t IsConnectionState0(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState0">();
  return StateIs(connection, kConnectionIdle);
}
uint32_t IsConnectionState1(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState1">();
  return StateIs(connection, kConnectionConnecting);
}
uint32_t IsConnectionState2(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState2">();
  return StateIs(connection, kConnectionConnected);
}
uint32_t IsConnectionState3(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState3">();
  return StateIs(connection, kConnectionDisconnecting);
}
// Behind the query named dead. The receive side moves a connection into this state when the
// acknowledgement of a disconnect arrives in state 6.
uint32_t IsConnectionState4(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState4">();
  return StateIs(connection, kConnectionFaulted);
}
// One of two states that wait for the acknowledgement of a disconnect: from this one the receive
// side goes to kConnectionIdle, from state 6 to kConnectionFaulted.
uint32_t IsConnectionState5(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState5">();
  return StateIs(connection, kConnectionDisconnectStarted);
}
uint32_t IsConnectionState6(uint32_t connection) {
  vdk::guest::Enter<"IsConnectionState6">();
  return StateIs(connection, kConnectionDisconnectStartedB);
}
// The named queries and the state tests that answer them.
VDK_GUEST_FUNCTION(kConnectionIsIdleEntry, IsConnectionState0);
// Idle doubles as the end of a disconnect, so this query and the idle one share a test. A change
// to that test changes both.
VDK_GUEST_FUNCTION(kConnectionIsDisconnectDoneEntry, IsConnectionState0);
VDK_GUEST_FUNCTION(kConnectionIsOpeningEntry, IsConnectionState1);
VDK_GUEST_FUNCTION(kConnectionIsEstablishedEntry, IsConnectionState2);
VDK_GUEST_FUNCTION(kConnectionIsClosingEntry, IsConnectionState3);
VDK_GUEST_FUNCTION(kConnectionIsDeadEntry, IsConnectionState4);
VDK_GUEST_FUNCTION(kConnectionIsDisconnectingEntry, IsConnectionState5);
// Active means the same state as disconnecting. SendData relies on it to keep accepting data then,
// and the receive side to decide whether the listener hears of a peer's disconnect.
VDK_GUEST_FUNCTION(kConnectionIsActiveEntry, IsConnectionState5);
// Bound to state 6, not to kConnectionFaulted, which is what the dead query above tests.
VDK_GUEST_FUNCTION(kConnectionIsFaultedEntry, IsConnectionState6);

uint32_t GetConnectionState(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionStateEntry);
  return Connection(connection).state;
}
VDK_GUEST_FUNCTION(kGetConnectionStateEntry, GetConnectionState);

// A plain store: any value is taken, and no listener, timer or pending completion is touched. The
// receive side therefore ends completions itself, after setting the state.
void SetConnectionState(uint32_t connection, uint32_t state) {
  vdk::guest::Enter(kSetConnectionStateEntry);
  Connection(connection).state = state;
}
VDK_GUEST_FUNCTION(kSetConnectionStateEntry, SetConnectionState);

uint32_t ConnectionInactivityTimeout(uint32_t connection) {
  vdk::guest::Enter(kConnectionInactivityTimeoutEntry);
  return Connection(connection).inactivity_timeout_ms;
}
VDK_GUEST_FUNCTION(kConnectionInactivityTimeoutEntry, ConnectionInactivityTimeout);

// Only stores the number of milliseconds; no timer is started or moved here.
void SetConnectionInactivityTimeout(uint32_t connection, uint32_t ms) {
  vdk::guest::Enter(kSetConnectionInactivityTimeoutEntry);
  Connection(connection).inactivity_timeout_ms = ms;
}
VDK_GUEST_FUNCTION(kSetConnectionInactivityTimeoutEntry, SetConnectionInactivityTimeout);

// The receive side passes the same field to the keep-alive when a Connect packet has been handled,
// reading it directly and not through this query.
uint32_t ConnectionKeepAliveInterval(uint32_t connection) {
  vdk::guest::Enter(kConnectionKeepAliveIntervalEntry);
  return Connection(connection).keep_alive_interval_ms;
}
VDK_GUEST_FUNCTION(kConnectionKeepAliveIntervalEntry, ConnectionKeepAliveInterval);

uint32_t GetConnectionFlag(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionFlagEntry);
  return Connection(connection).flag_a;
}
VDK_GUEST_FUNCTION(kGetConnectionFlagEntry, GetConnectionFlag);

// The exact opposite of GetConnectionFlag for 0 and 1, but always 1 or 0 even if flag_a held
// another value.
uint32_t IsConnectionFlagClear(uint32_t connection) {
  vdk::guest::Enter(kIsConnectionFlagClearEntry);
  return Connection(connection).flag_a == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsConnectionFlagClearEntry, IsConnectionFlagClear);

// Takes no value, so it can raise the flag but not clear it.
void SetConnectionFlag(uint32_t connection) {
  vdk::guest::Enter(kSetConnectionFlagEntry);
  Connection(connection).flag_a = 1;
}
VDK_GUEST_FUNCTION(kSetConnectionFlagEntry, SetConnectionFlag);

// The receive side writes this flag: the accept query's answer on a Connect request, and 1 when a
// Disconnect on a type 1 stream carries a payload whose first byte has its lowest bit set.
uint32_t GetConnectionPeerFlag(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionPeerFlagEntry);
  return Connection(connection).peer_flag;
}
VDK_GUEST_FUNCTION(kGetConnectionPeerFlagEntry, GetConnectionPeerFlag);

// The answer ends up in peer_flag and refuses nothing: an idle connection becomes connected after
// a Connect request even though this returns 0.
uint32_t ConnectionAcceptRequest(uint32_t) {
  vdk::guest::Enter(kConnectionAcceptRequestEntry);
  return 0;
}
VDK_GUEST_FUNCTION(kConnectionAcceptRequestEntry, ConnectionAcceptRequest);

// The estimate is kept times 8, so the shift gives whole units and drops the fraction. With 800
// stored (100) and a new sample of 180, the error of 80 makes it 880, and this returns 110.
uint32_t GetConnectionRoundTrip(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionRoundTripEntry);
  return Connection(connection).smoothed_rtt_x8 >> 3;
}
VDK_GUEST_FUNCTION(kGetConnectionRoundTripEntry, GetConnectionRoundTrip);

// The raw sample of the latest Ping answer whose sequence matched the connection's ping; unlike
// the smoothed value, a single slow answer shows in full.
uint32_t GetConnectionLastRoundTrip(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionLastRoundTripEntry);
  return Connection(connection).last_rtt_sample;
}
VDK_GUEST_FUNCTION(kGetConnectionLastRoundTripEntry, GetConnectionLastRoundTrip);

// Returns the guest address of the 64-bit time, which would not fit the 32-bit result. A caller
// sees later updates through it and must not use it once the connection is gone.
uint32_t GetConnectionLastReceiveTime(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionLastReceiveTimeEntry);
  return connection + static_cast<uint32_t>(offsetof(TransportConnection, last_receive_time));
}
VDK_GUEST_FUNCTION(kGetConnectionLastReceiveTimeEntry, GetConnectionLastReceiveTime);

uint32_t GetConnectionPeerSocketBlock(uint32_t connection) {
  vdk::guest::Enter(kGetConnectionPeerSocketBlockEntry);
  return Connection(connection).peer.socket_block;
}
VDK_GUEST_FUNCTION(kGetConnectionPeerSocketBlockEntry, GetConnectionPeerSocketBlock);

// Does nothing itself. The receive side calls it through the slot before the listener's notice, so
// a class with its own method runs first.
void ConnectionOnClosed(uint32_t) {
  vdk::guest::Enter(kConnectionOnClosedEntry);
}
VDK_GUEST_FUNCTION(kConnectionOnClosedEntry, ConnectionOnClosed);

// Leaves the packet unread and takes no reference to it. A class that wants the data replaces this
// slot; the receive side calls it for unreliable packets at once and for reliable ones in sequence
// order.
void DeliverTransportData(uint32_t, uint32_t, uint64_t) {
  vdk::guest::Enter(kDeliverTransportDataEntry);
}
VDK_GUEST_FUNCTION(kDeliverTransportDataEntry, DeliverTransportData);

// Has nothing to drop, since this class keeps no partly assembled payloads here; the time and
// timeout are ignored.
void ConnectionDropStaleReassembly(uint32_t, uint64_t, uint32_t) {
  vdk::guest::Enter(kDropStaleReassemblyEntry);
}
VDK_GUEST_FUNCTION(kDropStaleReassemblyEntry, ConnectionDropStaleReassembly);

void ConnectionStreamNotice(uint32_t) {
  vdk::guest::Enter(kConnectionStreamNoticeEntry);
}
VDK_GUEST_FUNCTION(kConnectionStreamNoticeEntry, ConnectionStreamNotice);

}  // namespace tavo::online::connection_manager
