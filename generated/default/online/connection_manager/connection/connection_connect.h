// A transport connection's connect and termination (records: transport_connection_records.h).
// The connect stores what the handshake needs in the connection's pending connect request, moves
// the connection to connecting and sends its prepared Syn; the packet handler completes the
// handshake. Without a completion object the connect waits on the calling thread, driving the
// framework every 50 ms, until the handshake ends or its time-out passes. The termination tells
// the listener, drops the keep-alive Ping and takes the connection out of its stream.
//
// The termination runs under the master lock its callers hold (the receive pass, the resend
// scan); the waiting connect must be called without it, since it drives the framework itself.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// Result codes of the connection operations.
inline constexpr uint32_t kResultStreamWithoutPort = 0x80050001;
inline constexpr uint32_t kResultWrongConnectionState = 0x80050002;
inline constexpr uint32_t kResultPacketNotAccepted = 0x80050007;
inline constexpr uint32_t kResultHandshakeTimedOut = 0x80050008;
inline constexpr uint32_t kResultPayloadTooLarge = 0x8001000A;

// A time-out of -1 waits this long; the waits poll every kConnectionPollMs.
inline constexpr uint32_t kUnlimitedConnectMs = 10000000;
inline constexpr uint32_t kConnectionPollMs = 50;

// Termination reasons the transport gives: the peer restarted, the peer stopped answering.
inline constexpr uint32_t kTerminatedPeerRestarted = 0;
inline constexpr uint32_t kTerminatedPeerSilent = 2;

// The pending connect request at `request` (PendingConnectRequest): the response (a plain
// reference), the payload (a reference taken when there is one), the completion object and the
// 32-bit value read at `argument` (0 when `argument` is 0). The clear releases the payload's
// reference and clears response, payload and completion (the argument stays).
void StorePendingConnectRequest(uint32_t request, uint32_t payload, uint32_t response,
                                uint32_t completion, uint32_t argument);
void ClearPendingConnectRequest(uint32_t request);
// Ends the completion object a connect or a disconnect left in the connection's pending request
// with `code` (Succeeded for a success code, else Failed, the code stored as its result), once:
// the request is cleared first (its payload reference released). Nothing without a completion.
// Called where the handshake or the disconnect ends: established, acknowledged, given up,
// terminated, the peer's Disconnect, the connection's teardown.
void EndPendingCompletion(uint32_t connection, uint32_t code);

// Drives the framework from the calling thread every kConnectionPollMs (a wait timer of
// `timeout_ms` that reports an expiry as the thread's system error) while `keep_waiting(c)` holds;
// `test_first` tests before the first step, else after each. False when the time-out passed.
bool DriveFrameworkWhile(int32_t timeout_ms, bool (*keep_waiting)(uint32_t), uint32_t c,
                         bool test_first);

// Fills the FrameworkResult at `out`: 0x00010001 when connected (waiting form) or the Syn went
// out (with a completion object: the call ends Succeeded when connected, Failed with 0x80050008
// when the handshake gives up or the connection ends first); 0x80050001 for a stream without a
// stream byte; 0x80050002 for
// a connection that may not connect; 0x80050008 when the waiting handshake timed out (the
// connection back to idle); 0x80050007 when the connection has no Syn to send. Slot 22 of the
// connection's class.
void ConnectTransportConnection(uint32_t out, uint32_t connection, uint32_t payload,
                                uint32_t response, uint32_t completion, uint32_t argument,
                                uint32_t timeout_ms);
// Ends an established or active connection for `reason` (state 4 unless the listener owns the
// termination, Ping dropped, listener told, out of its stream: it may be deleted then); a
// connecting or disconnecting one goes back to idle; any other is left alone.
// Slot 32.
void TerminateConnection(uint32_t connection, uint32_t reason);
// Terminates at once (`immediately` non-zero), or records the reason for the next keep-alive
// tick. Slot 33.
void FaultConnection(uint32_t connection, uint32_t reason, uint32_t immediately);

}  // namespace tavo::online::connection_manager
