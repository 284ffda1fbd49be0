// Framework locks on the kernel's console critical sections, and the switch that turns them off.
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {

std::atomic<uint8_t> locking_detail::g_locking_disabled{0};

namespace {

using vdk::guest::At;

using locking_detail::g_locking_disabled;

// Runs on a framework reset, so that a generation that ended with locking off does not pass that
// on to the next.
void ResetLockingSwitch() {
  g_locking_disabled.store(0, std::memory_order_relaxed);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetLockingSwitch);

[[gnu::cold, gnu::noinline]] void ReportNoSection(uint32_t lock) {
  VDK_LOG_ERROR(foundation::OnlineLog(), "framework lock {:#010x} has no critical section", lock);
}

// The lock's critical section; 0 (logged) for a lock whose section was never had, which is then
// neither entered nor left. Inline, with the report out of line: every lock step reads it.
inline uint32_t SectionOf(uint32_t lock) {
  const uint32_t section = At<CriticalSectionHolder>(lock).section;
  if (section == 0) [[unlikely]]
    ReportNoSection(lock);
  return section;
}

// The lock object's source line, which its section's allocation passes to the allocator.
constexpr uint32_t kLockObjectLine = 68;

// Allocates the critical section (category 8, the given source line), stores it in the lock's
// first word and initialises it; a refused block leaves the word 0.
void InitSection(uint32_t lock, uint32_t line) {
  const uint32_t section =
      FrameworkAlloc(CurrentFrameworkAllocator(), kConsoleCriticalSectionSize, kNoSourceFile, line,
                     static_cast<uint32_t>(AllocationCategory::kCriticalSection));
  // Whatever the word held is overwritten without being freed, so a live lock needs
  // CriticalSectionRelease before it is initialised again. The word is also set before the section
  // is initialised, so no other thread may use the lock until this returns.
  At<CriticalSectionHolder>(lock).section = section;
  if (section != 0) vdk::kernel::InitializeCriticalSection(section);
}

}  // namespace

void DisableFrameworkLocking() {
  vdk::guest::Enter<"DisableFrameworkLocking">();
  // Adjusts no lock that is already held: a section entered before this call is not left by a
  // FrameworkUnlock made after it. ApplyFrameworkThreading handles that case for the global lock.
  g_locking_disabled.store(1, std::memory_order_relaxed);
}

void EnableFrameworkLocking() {
  vdk::guest::Enter<"EnableFrameworkLocking">();
  g_locking_disabled.store(0, std::memory_order_relaxed);
}

void ApplyFrameworkThreading(uint32_t global_lock, bool threaded) {
  vdk::guest::Enter<"ApplyFrameworkThreading">();
  // Taken before either branch changes the switch, since it tells whether the caller's
  // FrameworkLock really entered the section. When the setting does not change, neither branch
  // touches the lock.
  const bool was_disabled = FrameworkLockingDisabled();
  if (threaded) {
    // The switch has to be cleared first, because FrameworkLock returns without entering while it
    // is set.
    g_locking_disabled.store(0, std::memory_order_relaxed);
    if (was_disabled) FrameworkLock(global_lock);
  } else {
    // The leave has to come before the switch is set: afterwards FrameworkUnlock does nothing, and
    // the section would stay owned by this thread.
    if (!was_disabled) FrameworkUnlock(global_lock);
    g_locking_disabled.store(1, std::memory_order_relaxed);
  }
}

uint32_t CriticalSectionHolderInit(uint32_t holder) {
  vdk::guest::Enter<"CriticalSectionHolderInit">();
  InitSection(holder, 0);
  return holder;
}

uint32_t CriticalSectionObjectInit(uint32_t object, uint32_t tag) {
  vdk::guest::Enter<"CriticalSectionObjectInit">();
  InitSection(object, kLockObjectLine);
  // The remaining fields are filled in even when the section could not be allocated, so such an
  // object differs from a working one only in its zero first word.
  CriticalSectionObject& lock = At<CriticalSectionObject>(object);
  lock.flag = 0;
  lock.tag = tag;
  lock.words[0] = 0;
  lock.words[1] = 0;
  return object;
}

void CriticalSectionRelease(uint32_t lock) {
  vdk::guest::Enter<"CriticalSectionRelease">();
  CriticalSectionHolder& holder = At<CriticalSectionHolder>(lock);
  FrameworkFree(CurrentFrameworkAllocator(), holder.section,
                static_cast<uint32_t>(AllocationCategory::kCriticalSection));
  // With the word cleared, a later lock step finds no section and logs it instead of entering
  // freed memory.
  holder.section = 0;
}

uint32_t CriticalSectionObjectInitTagged(uint32_t object) {
  vdk::guest::Enter<"CriticalSectionObjectInitTagged">();
  return CriticalSectionObjectInit(object, kProcessLockTag);
}

uint32_t CriticalSectionObjectCopy(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CriticalSectionObjectCopy">();
  const uint32_t tag = At<CriticalSectionObject>(source).tag;
  return CriticalSectionObjectInit(destination, tag);
}

uint32_t DeleteCriticalSectionObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeleteCriticalSectionObject">();
  CriticalSectionRelease(object);
  // The section goes first because its address is stored in the object. Only bit 0 counts: flags 3
  // frees the object, flags 2 does not. After a free, the returned address must not be read
  // through.
  if ((flags & 1) != 0) FrameworkRelease(object, AllocationCategory::kObject);
  return object;
}

uint32_t ProcessLockedRecord::Address() {
  return address_.Get([this] { return Make(); });
}

uint32_t ProcessLockedRecord::Make() const {
  const uint32_t record = FrameworkAllocate(size_, AllocationCategory::kObject);
  if (record == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the {}", name_);
    return 0;
  }
  // Zeroing must come before the lock objects are built, or it would wipe the section addresses
  // they have just stored. With a lock offset of 16 and two locks, these then lie at bytes 16 and
  // 36 of the record.
  vdk::crt::Memset(record, 0, size_);
  for (uint32_t i = 0; i < lock_count_; ++i)
    CriticalSectionObjectInit(record + lock_offset_ + i * sizeof(CriticalSectionObject), tag_);
  return record;
}

bool FrameworkLock(uint32_t lock) {
  vdk::guest::Enter<"FrameworkLock">();
  if (FrameworkLockingDisabled()) return false;
  // Noted before entering, so a break of the lock order is reported even if the entry itself would
  // block for good. A lock without a section is noted as well, and FrameworkUnlock drops that note
  // again, so users call it even after a false result here.
  NoteLockTaken(lock);
  const uint32_t section = SectionOf(lock);
  if (section == 0) return false;
  vdk::kernel::EnterCriticalSection(section);
  return true;
}

void FrameworkUnlock(uint32_t lock) {
  vdk::guest::Enter<"FrameworkUnlock">();
  // The switch is read at leave time, not remembered from the enter, so changing it between the
  // two leaves the section unbalanced unless the change makes up for it, as
  // ApplyFrameworkThreading does.
  if (FrameworkLockingDisabled()) return;
  if (const uint32_t section = SectionOf(lock); section != 0)
    vdk::kernel::LeaveCriticalSection(section);
  NoteLockReleased(lock);
}

}  // namespace tavo::online::core_runtime
