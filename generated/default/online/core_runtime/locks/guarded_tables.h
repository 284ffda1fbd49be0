// Locked operations of the core runtime on shared state: removal from the framework's 256-value
// table, the live-instance count and the placement of an object's worker thread. Each step takes
// its one lock with FrameworkLock and leaves it with FrameworkUnlock (skipped while framework
// locking is disabled). The other locked operations of this kind are built beside their records,
// under these names: LockedCounterPostDecrement is LockedCounterDecrement (statistics/lists.h);
// LockedWordIsZero and ObjectLockSet (locked_accessors.h); ReleaseSharedObject is
// ReleaseSharedSingleton (locked_accessors.h); HttpTransferGroupAdd is HttpMultiAdd
// (http/transfer_group.h).
#pragma once

#include <cstdint>

#include "online/core_runtime/instances/slot_event_table.h"

namespace tavo::online::core_runtime {

// The table's maker installs the address of its ValueTablePart (0 until then).
void SetValueTable(uint32_t part);
uint32_t GetValueTable();
// Removes the first occurrence of `value` (the later values move down by one); nothing when the
// value is absent or there is no table. A count above 256 is read as 256.
void GlobalSlotTableRemove(uint32_t value);

// Whether the event of `value`'s slot is signalled now (never waits): the slot event table's poll.
inline bool EventSlotTablePoll(uint32_t table, uint32_t value) {
  return SlotTablePoll(table, value) != 0;
}

// The object's word 4 gets `word`, then the live-instance count + 1 under its lock.
void CountLiveInstance(uint32_t object, uint32_t word);
uint32_t LiveInstanceCount();

// The thread handle through the owners' chain (the object's word 4 -> word 7 -> word 0 -> word 3
// -> the handle in word 0) goes to hardware thread `processor` (0 to 5; the platform call fails
// for more, and its result is not used). A broken chain (a 0 on the way) does nothing.
void SetWorkerProcessor(uint32_t object, uint32_t processor);

}  // namespace tavo::online::core_runtime
