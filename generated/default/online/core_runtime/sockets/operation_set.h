// The socket operation set (sockets_records.h): eight slots of SocketOperation
// records, each slot with its own event, and the wait that is the framework's one blocking point
// on the network side. With the platform's sockets the wait is on the eight events; with a
// network provider installed the pump asks the provider which sockets are ready and performs the
// transfers itself.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The lock (tag 0x40000000), eight free slots, the event block (count 8 in front, category 9)
// with eight new reset events. Returns the set. A refused event block (logged) leaves the set
// without events: its waits then fail and its operations get no event.
uint32_t SocketOperationSetInit(uint32_t set);
// Closes the eight events, frees the event block and the lock's critical section; the operations
// in the slots stay their owners'.
void SocketOperationSetDestroy(uint32_t set);
// A new zeroed operation (60 bytes, category 3) in the lowest free slot, its overlapped event the
// slot's; 0 when every slot is taken or the allocation fails.
uint32_t AllocateSocketOperation(uint32_t set);
// For a connection socket (ConnectionSocketRecord): a new operation of the set it keeps, stored in
// the word at `out` (0 when it keeps no set or the set has no room).
void NetSocketAllocateOperation(uint32_t socket, uint32_t out);
// Takes an operation out of its slot and frees it (category 3), dropping a pending send's
// reference to its buffer; nothing for one the set does not hold.
void ReleaseSocketOperation(uint32_t set, uint32_t operation);
// 1 when an operation has completed (at once when one already had), 0 at the time-out, on a wait
// failure, or with nothing to wait for.
uint32_t WaitForSocketOperations(uint32_t set, uint32_t timeout_ms);
// The same wait that also ends when `wake_event` (an event handle; 0: none) is set, which it
// resets: kSocketWaitReady as above, kSocketWaitWoken for the wake, kSocketWaitNothing at the
// time-out or on a failure. With a network provider the wake event is not waited on.
inline constexpr uint32_t kSocketWaitNothing = 0, kSocketWaitReady = 1, kSocketWaitWoken = 2;
uint32_t WaitForSocketOperationsOrWake(uint32_t set, uint32_t wake_event, uint32_t timeout_ms);
// The provider-mode wait and progress step of WaitForSocketOperations.
uint32_t SocketIoPump(uint32_t set, uint32_t timeout_ms);

}  // namespace tavo::online::core_runtime
