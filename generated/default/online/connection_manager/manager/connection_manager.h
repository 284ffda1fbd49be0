// The connection manager (connection_manager_socket_records.h): its class, its construction on a
// block the service host allocates (category 3), and FrameworkShutdown, its destructor and the
// framework's shutdown proper: the manager's thread joined, queued packets dropped, the console
// network layer shut down by its last user, the manager's root reference released.
//
// The join of the manager's thread is bounded by the setting ManagerShutdownJoinMs (default
// kDefaultShutdownJoinMs): a thread that does not end in time is logged and the wait's failure
// recorded (0xE000000C); the thread still uses the manager, so the shutdown stops there, the
// manager and the thread object left whole (not freed) and the stop byte set for it to end; a
// later shutdown joins it again and, once it has ended, completes.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The manager's class table (slots: connection_manager_methods.h).
uint32_t ConnectionManagerTable();

// Builds the manager at `manager`: the network host base part with its members (the socket wait
// set, the container member), the two named values (value 0) and the two named meters started at
// the framework time, the socket table (room for 2) and socket index, the empty string records,
// drop, pending and work lists, the third named value (1000), the SharedSocket member (its
// construction entry, then its open byte, local-address source and limits: the maximum datagram
// size and its two meters), a root reference (AcquireFrameworkRoot, held until shutdown), the
// calling thread's instance number and the SharedSocket bound to the manager. Returns it.
uint32_t ConstructConnectionManager(uint32_t manager);

// The destructor, in this order: the shutting-down and stop bytes set; the manager thread joined
// (only when it ran) and deleted; the core registration released; the address translator
// detached; every port closed (CloseAllTransportPorts); every queued packet of the pending list,
// then of the drop list, unlinked, notified and released once; the network layer's user count
// lowered (the last user shuts it down); the root reference released under the global lock; the
// SharedSocket's registration looked up, the member torn down; then the lists, the string
// records, the socket table and index, the meters and named values, the base part's members and
// the base part itself.
void FrameworkShutdown(uint32_t manager);

// Slot 0: FrameworkShutdown, then with bit 0 of `flags` the block freed (category 3); a manager
// left to its still running thread keeps its block. Returns the manager.
uint32_t DeleteConnectionManager(uint32_t manager, uint32_t flags);

// The shared-socket query: the address of the manager's SharedSocket member.
uint32_t GetManagerSharedSocket(uint32_t manager);

// The setting that bounds the shutdown's join of the manager's thread, in milliseconds.
inline constexpr uint32_t kDefaultShutdownJoinMs = 10000;
void SetManagerShutdownJoinMs(uint32_t milliseconds);
uint32_t ManagerShutdownJoinMs();

}  // namespace tavo::online::connection_manager
