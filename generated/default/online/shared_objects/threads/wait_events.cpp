// Wait events and lock objects: construction, the lock object's destruction.
#include "online/shared_objects/threads/wait_events.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/threads/shared_objects_lock_records.h"

namespace tavo::online::shared_objects {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Builds and tears down two kinds of guest object: an event object, made of a lock, a block of
// event handles and a zeroed slot block, and a lock object, a critical section behind a class
// table. The event object is filled in storage the caller supplies, and a refused block does not
// stop the rest of its construction. A lock object is allocated and then initialised; its deletion
// runs the destroy step first and gives the memory back only when the flags ask for it.
constexpr std::array<uint32_t, 1> kLockObjectSlots{kLockObjectDeleteEntry.kAddress};
constexpr std::array<uint32_t, 1> kLockInterfaceSlots{0};
constinit const foundation::FrameworkClass kLockObjectClass{"LockObject", kLockObjectSlots};
constinit const foundation::FrameworkClass kLockInterfaceClass{"LockInterface",
                                                               kLockInterfaceSlots};

// A counted block of `count` words (the count in the word in front, category 9), zeroed; the
// address of its first word, or 0 (logged) when refused.
uint32_t CountedWords(uint32_t count, const char* what) {
  // With a count of 3 this asks for 16 bytes: the count at `block`, the words at `block` + 4, + 8
  // and + 12. The caller receives `block` + 4, so freeing has to step back 4 bytes to the address
  // the allocator gave. A count of 0 still yields a nonzero address, with no words behind it.
  const uint32_t block = core_runtime::FrameworkAllocate(4 + 4 * count, AllocationCategory::kText);
  if (block == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "event object: no memory for its {}", what);
    return 0;
  }
  At<vdk::be_u32>(block) = count;
  for (uint32_t i = 0; i < count; ++i) At<vdk::be_u32>(block + 4 + 4 * i) = 0;
  return block + 4;
}

}  // namespace

uint32_t EventObjectInit(uint32_t object, uint16_t count) {
  vdk::guest::Enter<"EventObjectInit">();
  core_runtime::CriticalSectionObjectInit(object + offsetof(EventObject, lock),
                                          core_runtime::kProcessLockTag);
  EventObject& events = At<EventObject>(object);
  // The handles are two steps away: `events` points at this 4-byte cell, and the cell points at
  // the handle block.
  const uint32_t holder = core_runtime::FrameworkAllocate(4, AllocationCategory::kObject);
  events.events = holder;
  if (holder == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "event object: no memory for its handle cell");
  } else {
    const uint32_t handles = CountedWords(count, "event handles");
    At<vdk::be_u32>(holder) = handles;
    for (uint32_t i = 0; handles != 0 && i < count; ++i) {
      const uint32_t handle = vdk::kernel::CreateEvent(0, 0, 0, 0);
      At<vdk::be_u32>(handles + 4 * i) = handle;
      vdk::kernel::ResetEvent(handle);
    }
  }
  // Tried whatever became of the handles, so `events`, the cell behind it and `keys` can each be 0
  // independently of the others.
  events.keys = CountedWords(count, "slots");
  events.in_use = 0;
  events.slot_count = count;
  return object;
}

uint32_t LockObjectTable() {
  return kLockObjectClass.Table();
}

uint32_t LockInterfaceTable() {
  return kLockInterfaceClass.Table();
}

uint32_t LockObjectInit(uint32_t object) {
  vdk::guest::Enter<"LockObjectInit">();
  LockObject& lock = At<LockObject>(object);
  lock.table = LockObjectTable();
  lock.owner = -1;
  core_runtime::CriticalSectionObjectInit(object + offsetof(LockObject, lock), 0);
  return object;
}

void LockObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"LockObjectDestroy">();
  core_runtime::CriticalSectionRelease(object + offsetof(LockObject, lock));
  At<LockObject>(object).table = LockInterfaceTable();
}

uint32_t CreateLockObject() {
  vdk::guest::Enter<"CreateLockObject">();
  const uint32_t object =
      core_runtime::FrameworkAllocate(sizeof(LockObject), AllocationCategory::kObject);
  // LockObjectInit writes through its argument at once, so a refused allocation has to stop here.
  if (object == 0) return 0;
  return LockObjectInit(object);
}

uint32_t LockObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"LockObjectDelete">();
  // Has to come before the release, because it still works on the lock and writes the table word
  // inside the object.
  LockObjectDestroy(object);
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(object, AllocationCategory::kObject);
  return object;
}
VDK_GUEST_FUNCTION(kLockObjectDeleteEntry, LockObjectDelete);

}  // namespace tavo::online::shared_objects
