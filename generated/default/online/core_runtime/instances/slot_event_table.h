// Slot event tables (instances_records.h): a fixed number of slots, each with an
// auto-reset event of the handle table, and the key (a registered object's address) that holds
// each slot. Another thread wakes a registered object by signalling its slot's event. Only the
// key search takes the table's lock; the event is set, cleared or polled after the lock is left,
// so a registration must not be removed while another thread signals it.
//
// A key no slot holds is given slot 0, as the console's tables do: the operations then act on
// slot 0's event.
#pragma once

#include <cstdint>

#include "online/core_runtime/sockets/operation_set.h"

namespace tavo::online::core_runtime {

// The index of the first slot whose key is `key`; 0 when none is (and for a table without
// slots or keys). Under the table's lock.
uint32_t FindSlotInLockedTable(uint32_t table, uint32_t key);

// The event handle of `key`'s slot; 0 when the table has no event array or no slot.
uint32_t SlotTableGetEvent(uint32_t table, uint32_t key);
// Sets / clears the event of `key`'s slot: 1 on success, 0 when the platform call fails (its
// last error set).
uint32_t SlotTableSignal(uint32_t table, uint32_t key);
uint32_t SlotTableClearEvent(uint32_t table, uint32_t key);
// 1 when the event of `key`'s slot is signalled now (a wait with time-out 0, which returns an
// auto-reset event to not signalled); else 0.
uint32_t SlotTablePoll(uint32_t table, uint32_t key);

// --- Release and teardown -------------------------------------------------------------------

// Gives back the slot holding `registration` (a 16-byte block, category 3, made by
// strings::EventObjectRegister): under the table's lock (which the owning thread may hold
// already), the slot's event reset, the slot freed and the registration's block released. A
// registration no slot holds (0 among them) is refused, logged, and nothing changes: the
// console's search would give slot 0, freeing another holder's slot and its record.
void EventSlotRelease(uint32_t table, uint32_t registration);
// Closes every event handle but those of -1, frees the key and handle blocks (category 9), the
// handle array's cell (category 3) and the lock's critical section. Takes no lock; registrations
// still held are not freed. Walks no further than the handle block's own count.
void DestroyEventObject(uint32_t table);
// DestroyEventObject, then the table itself (category 3) when bit 0 of flags is set. Returns the
// table.
uint32_t DeleteEventObject(uint32_t table, uint32_t flags);
// The network event table is the socket operation set (core_runtime/sockets/operation_set.h):
// its teardown closes the eight socket events and frees their block and the lock.
inline void DestroyNetworkEventTable(uint32_t table) {
  SocketOperationSetDestroy(table);
}

}  // namespace tavo::online::core_runtime
