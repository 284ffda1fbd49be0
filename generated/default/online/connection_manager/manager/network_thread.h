// The connection manager's network thread and its transport pump (connection_manager_socket_
// records.h): both run the same cycle over the manager's sockets: a receive pass (every socket
// that holds a received datagram read, the datagram handed to the manager, the socket armed
// again), the received packets dispatched to their streams, the framework update, and the tick of
// every stream. The network thread blocks in the socket wait for at most its wait time-out and
// sleeps 50 ms per turn while the manager has no socket; without it the owner's thread calls
// PumpTransportOnce. Also the release of one user of a local port (slot 11 of the manager).
//
// The receive path runs under the master lock, and so does every walk of the socket table (ports
// are opened and closed under it); the thread waits and sleeps holding none. The manager's
// shutdown sets the stop byte, wakes the thread and joins it (FrameworkShutdown).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// --- Settings (each back to its default after a framework reset) -----------------------------

// The network thread's socket wait, in milliseconds: at most this long between two cycles while
// nothing arrives (default 20 ms, so queued sends and time-outs are served that often).
inline constexpr uint32_t kDefaultNetworkThreadWaitMs = 20;
uint32_t NetworkThreadWaitMs();
void SetNetworkThreadWaitMs(uint32_t milliseconds);
// The sleep after a wait that found nothing (default 0: none).
uint32_t NetworkThreadIdleSleepMs();
void SetNetworkThreadIdleSleepMs(uint32_t milliseconds);
// The sleep of a turn while the manager has no socket.
inline constexpr uint32_t kNoSocketSleepMs = 50;
// Whether StartNetworkThread gives the manager a wake event (default on). With one, a queued
// send or a stop ends the thread's wait at once, and a turn without sockets waits 50 ms on it
// instead of sleeping; without one the thread serves queued sends at its wait time-out.
inline constexpr bool kDefaultNetworkThreadWakeEvent = true;
bool NetworkThreadWakeEvent();
void SetNetworkThreadWakeEvent(bool on);

// Sets the manager's wake event (nothing without one): its network thread runs a cycle now.
// Called when a packet is queued for sending and when the manager is told to stop.
void WakeNetworkThread(uint32_t manager);
// Closes the manager's wake event and clears it (after its thread has ended).
void CloseNetworkThreadWakeEvent(uint32_t manager);

// With the wake-event setting on, makes the manager's wake event unless it has one (an event of
// the network layer, manual reset). Then starts the manager's network thread ("online network
// thread", a member-function thread whose target is the manager) unless it has one or the
// framework has no live core. Idempotent.
void StartNetworkThread(uint32_t manager);
// The thread's body: bound to the manager's instance in multi-instance mode, cycles until the
// stop byte is set; every turn begins with the host's probe round (RunHostProbeRound), also
// while the manager has no socket. Returns 0.
uint32_t RunNetworkThread(uint32_t manager);

// One cycle on the caller's thread without blocking: the host's probe round, then nothing more
// (not even an update) while the manager has no socket.
void PumpTransportOnce(uint32_t manager);
// PumpTransportOnce on the service host's manager (nothing without one).
void PumpTransportOfOwner(uint32_t host);

// Under the master lock, for each socket of the socket table in order: a received datagram read
// (with its source address, asked of the address translator when one is installed), handed to
// HandleReceivedDatagram (or queued on the socket in queued-receive mode, handed over after the
// socket's read), then the socket armed again for the maximum datagram size; then the packets
// dispatched.
void ReceivePass(uint32_t manager);

// Under the master lock: the port's socket loses one user, and with its last one leaves the
// socket table and is closed and deleted; then the port's form of every address of the global
// address registry leaves the service host's addresses. Non-zero when a socket was found.
uint32_t ReleaseTransportPort(uint32_t manager, uint32_t port);

}  // namespace tavo::online::connection_manager
