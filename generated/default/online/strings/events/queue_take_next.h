// The hand-over of a message-layer object's queued reference-counted items to its processing
// loop: the front item moves into the current-item slot under the owner's lock.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/lists/lists_records.h"

namespace tavo::online::strings {

// The part of the owner QueueTakeNext works on: the item being processed (0 when none), whether
// the last call filled it, the owner's CriticalSectionHolder, and the queue of reference-counted
// items (links in their words 3 and 4).
struct QueuedItemSlot {
  vdk::be_u32 current;
  vdk::be_u8 has_current;
  vdk::Pad<3> pad;
  vdk::be_u32 lock;
  core_runtime::IntrusiveList queue;
};
VDK_RECORD_SIZE(QueuedItemSlot, 28);
VDK_RECORD_OFFSET(QueuedItemSlot, queue, 12);

// Under the lock (unless locking is disabled): an empty queue gives current 0 and has_current 0;
// otherwise the head becomes current with has_current 1, gains a reference (its slot 1) and
// leaves the queue. The previous current item is overwritten without a release.
void QueueTakeNext(uint32_t slot);

}  // namespace tavo::online::strings
