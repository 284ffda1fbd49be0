// The recursive owner's constructor, setters and nesting count.
#include "online/foundation/classes/recursive_owner.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/classes_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

// Keeps the nesting count and the owning thread's id for a recursive lock, without any waiting or
// locking of its own. After initialisation each acquire must be paired with one release. Two
// nested acquires take the count 0, 1, 2; the first release brings it back to 1 and keeps the
// owner, the second clears both.
uint32_t RecursiveOwnerInit(uint32_t owner) {
  vdk::guest::Enter<"RecursiveOwnerInit">();
  SmallClassReset(owner, SmallClass::kRecursiveOwner);
  RecursiveOwnerRecord& record = At<RecursiveOwnerRecord>(owner);
  record.count = 0;
  record.owner = 0;
  record.mode = 1;
  record.aux = 0;
  return owner;
}

void RecursiveOwnerSetMode(uint32_t owner, uint32_t value) {
  At<RecursiveOwnerRecord>(owner).mode = value;
}
void RecursiveOwnerSetAux(uint32_t owner, uint32_t value) {
  At<RecursiveOwnerRecord>(owner).aux = value;
}
void RecursiveOwnerClearAux(uint32_t owner) {
  At<RecursiveOwnerRecord>(owner).aux = 0;
}

void RecursiveOwnerAcquire(uint32_t owner) {
  vdk::guest::Enter<"RecursiveOwnerAcquire">();
  RecursiveOwnerRecord& record = At<RecursiveOwnerRecord>(owner);
  // Only the outermost acquire records the thread; nested ones raise the count alone and do not
  // compare the caller with the stored owner.
  if (record.count == 0u) record.owner = vdk::kernel::GetCurrentThreadId();
  record.count = record.count + 1u;
}

void RecursiveOwnerRelease(uint32_t owner) {
  vdk::guest::Enter<"RecursiveOwnerRelease">();
  RecursiveOwnerRecord& record = At<RecursiveOwnerRecord>(owner);
  // An unmatched release (count 0) leaves the counter free rather than wrapping it.
  if (record.count <= 1u) {
    record.owner = 0;
    record.count = 0;
    return;
  }
  record.count = record.count - 1u;
}

bool RecursiveOwnerIsHeldByCaller(uint32_t owner) {
  // The count is not consulted, so the answer depends on the last release having put the owner
  // back to 0.
  return At<RecursiveOwnerRecord>(owner).owner == vdk::kernel::GetCurrentThreadId();
}

}  // namespace tavo::online::foundation
