// Taking the next queued item into the current-item slot.
#include "online/strings/events/queue_take_next.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::strings {

// Moves the head of a locked queue into the current-item slot, or clears the slot when the queue
// is empty.
void QueueTakeNext(uint32_t slot) {
  vdk::guest::Enter<"QueueTakeNext">();
  QueuedItemSlot& record = vdk::guest::At<QueuedItemSlot>(slot);
  const core_runtime::FrameworkScopedLock lock(record.lock);
  if (record.queue.count == 0) {
    record.current = 0;
    record.has_current = 0;
    return;
  }
  const uint32_t item = record.queue.head;
  record.current = item;
  record.has_current = 1;
  // Taken while the item is still linked, so the current slot has its reference before the queue
  // lets go of the item.
  foundation::RefCountedAddRefCall(item);
  core_runtime::IntrusiveListErase<core_runtime::ListLinks::kWords3And4>(
      slot + offsetof(QueuedItemSlot, queue), item);
}

}  // namespace tavo::online::strings
