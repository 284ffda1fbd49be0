// The time-driven side of a transport connection (records: transport_connection_records.h): the
// local disconnect, the scan of a stream's resend list, the decision to resend or give up on a
// due packet, and the keep-alive and inactivity check that runs whenever the connection's Ping
// comes due in the resend list. Every NeedAck packet waits in its stream's resend list until its
// Ack retires it or this code gives up on it.
//
// The scan holds the master lock for its whole walk, so every resend decision and keep-alive tick
// runs under it. The waiting disconnect must be called without it: it drives the framework.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// A Disconnect is resent every 500 ms.
inline constexpr uint32_t kDisconnectResendMs = 500;

// Fills the FrameworkResult at `out` and the byte at `completed`: 0x80050002 (nothing done) for a
// connection neither established nor closing; a disconnect already done completes at once (state
// 0 or 4, 0x00010001); else a reliable Disconnect goes out (0x80050007 when the transport does
// not take it, the call left to the caller) and, with a call context, 0x00010001: the call ends
// Succeeded when the Disconnect is acknowledged, the peer's own arrives or the connection is
// terminated, Failed (0x80050008, state 0 or 4) when the Disconnect is given up; without one the
// caller waits (driving the framework) up to `timeout_ms`: 0x00010001 once idle or dead, else
// state 0 or 4 and 0x80050008. Slot 24 of the connection's class.
void SendConnectionDisconnect(uint32_t out, uint32_t connection, uint32_t call, uint32_t argument,
                              uint32_t flag, uint32_t completed, uint32_t timeout_ms);

// One scan of the resend list at `resend_list` (a stream's): every due entry, from the earliest,
// taken out and handed to OnResendTimer of its owner; the first entry not due ends the scan (due:
// next resend or a set give-up deadline earlier than now). Each entry is handled at most once per
// scan; a due packet whose owner is no longer a connection of the stream is only dropped.
void ScanResendList(uint32_t resend_list);
// A due packet: the Ping ticks the keep-alive; another is resent while it may be (fewer sends
// than the settings' maximum, give-up deadline not passed), else given up.
void OnResendTimer(uint32_t connection, uint32_t packet);
// The keep-alive and inactivity check: a pending termination or a silent peer terminates; else the
// connection's user is told (slot kDropStaleReassemblySlot) so that it drops a fragmented message
// left unfinished longer than the inactivity time-out; a keep-alive due sends the Ping (not for
// an interval of 0 or 0xFFFFFFFF); the Ping is re-armed.
void KeepAliveTick(uint32_t connection);

// The give-up deadline of a packet's resend timer: false when none is set, else whether it lies
// before now.
bool GiveUpDeadlinePassed(uint32_t packet);

}  // namespace tavo::online::connection_manager
