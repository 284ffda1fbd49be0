// Records of the shared-objects layer's wait events and lock objects, as they lie in guest memory
// (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/sockets/sockets_records.h"

namespace tavo::online::shared_objects {

// The event set that hands one auto-reset event to each waiter: its lock first (the object is
// passed wherever a lock is expected), the cell holding the address of its event handles, its
// slot values (0 free, else the waiter's record), the slots handed out and the event count. It
// is the core runtime's slot event table.
using EventObject = core_runtime::SlotEventTable;

// The eight socket events of the datagram socket pump: the core runtime's socket operation set.
using SocketEventSet = core_runtime::SocketOperationSetRecord;

// An interface object owning a lock: its class table, the owner (-1 at construction) and a lock
// object of tag 0.
struct LockObject {
  vdk::be_u32 table;
  vdk::be_s32 owner;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(LockObject, 28);
VDK_RECORD_OFFSET(LockObject, lock, 8);

}  // namespace tavo::online::shared_objects
