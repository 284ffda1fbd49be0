// Wait events and lock objects of the framework's worker thread, job scheduler and socket pump
// (shared_objects_lock_records.h). The slot operations (acquire, release, signal) are the core
// runtime's slot event table's; the lock object operations are
// core_runtime/locks/framework_lock.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/core_runtime/sockets/operation_set.h"
#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kLockMethods = MethodRun(47, MethodGroup::kAllocationAndLocks);

// The lock object's slot 0, its deleting destructor: LockObjectDestroy, then with bit 0 of flags
// the object goes back (category 3). Returns the object.
inline constexpr vdk::guest::Entry<kLockMethods.Address(32), uint32_t(uint32_t, uint32_t)>
    kLockObjectDeleteEntry;

// Builds the event object in order: its lock (tag 0x40000000); the holder cell (category 3); the
// handle block (count in front, category 9) with `count` unnamed auto-reset events, each made
// unsignalled and reset once more; the zeroed slot block (count in front, category 9); no slot in
// use. Returns the object. A refused block leaves its word 0 (logged): the slot table then has no
// events or no slots rather than a write through address 0.
uint32_t EventObjectInit(uint32_t object, uint16_t count);

// The socket event set's construction is the socket operation set's: lock (tag 0x40000000),
// eight free slots, eight new reset events in index order.
inline uint32_t SocketEventSetInit(uint32_t set) {
  return core_runtime::SocketOperationSetInit(set);
}

// The lock object: its class table, owner -1, the lock (tag 0). Returns the object.
uint32_t LockObjectInit(uint32_t object);
// Releases the lock's critical section (category 8), clears its word and puts back the base
// interface's table; the object's memory stays.
void LockObjectDestroy(uint32_t object);
// A new lock object (category 3), or 0 when the allocator gives none.
uint32_t CreateLockObject();
uint32_t LockObjectDelete(uint32_t object, uint32_t flags);

// The class tables: the lock object's, and the base interface's (no operations of its own).
uint32_t LockObjectTable();
uint32_t LockInterfaceTable();

}  // namespace tavo::online::shared_objects
