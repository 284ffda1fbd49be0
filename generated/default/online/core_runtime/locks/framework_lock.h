// Framework locks: CriticalSectionHolder (one word) and CriticalSectionObject (20 bytes) point at
// a 28-byte console critical section of the kernel (recursive for the owning thread) that they
// allocate from the framework allocator (category 8). FrameworkLockingDisabled turns every lock
// step of the framework into a no-op when the framework runs on one thread; each step reads the
// switch afresh.
//
// Locks are guest addresses of the holder or lock object; both start with the critical-section
// word, so every operation here takes either.
#pragma once

#include <atomic>
#include <cstdint>

#include "online/foundation/framework/generation_address.h"

namespace tavo::online::core_runtime {

// --- The switch -----------------------------------------------------------------------------

// Non-zero: every framework lock and unlock does nothing (the framework is then driven from one
// thread). 0 at start and after a framework reset; the framework root sets it from the
// framework's threading setting (ApplyFrameworkThreading), and nothing else in the framework
// changes it.
inline bool FrameworkLockingDisabled();
void DisableFrameworkLocking();
void EnableFrameworkLocking();

// The framework root's switch step, made while its caller holds `global_lock` through
// FrameworkLock: threaded clears the switch (and enters the lock when the switch had been set,
// so the caller's FrameworkUnlock has something to leave); single-threaded leaves the lock when
// the switch had been clear, then sets the switch. Every enter stays matched by one leave.
void ApplyFrameworkThreading(uint32_t global_lock, bool threaded);

// --- Lock objects ---------------------------------------------------------------------------

// Allocates the holder's critical section (28 bytes, category 8), stores it and initialises it.
// Returns the holder. A failed allocation leaves the word 0: the holder must not be locked then.
uint32_t CriticalSectionHolderInit(uint32_t holder);
// The 20-byte lock object: its critical section as above, the flag byte 0, the tag, two zero
// words. Returns the object.
uint32_t CriticalSectionObjectInit(uint32_t object, uint32_t tag);
// The clean-up of either kind: frees the critical section (category 8) and clears the word. No
// platform step disposes of the section, and nothing checks that it is free. Alias:
// DestroyCriticalSectionObject.
void CriticalSectionRelease(uint32_t lock);
inline constexpr auto DestroyCriticalSectionObject = &CriticalSectionRelease;
// A lock object with the tag of process-wide locks (0x40000000). Returns the object.
uint32_t CriticalSectionObjectInitTagged(uint32_t object);
// A new lock object at `destination` with a critical section of its own and `source`'s tag (the
// source's section is not shared). Returns the destination.
uint32_t CriticalSectionObjectCopy(uint32_t destination, uint32_t source);
// The deleting destructor of a lock object, and of any object whose only resource is a lock in
// first place: CriticalSectionRelease, then with bit 0 of flags the object itself goes back
// (category 3). Returns the object. Alias: LockOnlyDeletingDestroy.
uint32_t DeleteCriticalSectionObject(uint32_t object, uint32_t flags);
inline constexpr auto LockOnlyDeletingDestroy = &DeleteCriticalSectionObject;

// Enter / leave the lock's critical section unless locking is disabled. Aliases:
// CriticalSectionHolderEnter, FrameworkLockB, FrameworkUnlockB (copies nothing calls directly).
// FrameworkLock answers whether it entered the section (false: locking disabled, or no section).
bool FrameworkLock(uint32_t lock);
void FrameworkUnlock(uint32_t lock);

// A process-wide record with lock objects of its own (a list and its lock, a set of locks), in
// guest memory, made on first use in each framework generation: `size` bytes from the framework
// allocator (category 3), zeroed, with `lock_count` 20-byte lock objects (tag `tag`) from
// `lock_offset` on. Thread-safe; declare instances constinit beside their users.
class ProcessLockedRecord {
 public:
  constexpr ProcessLockedRecord(const char* name, uint32_t size, uint32_t lock_offset,
                                uint32_t lock_count, uint32_t tag)
      : name_(name), size_(size), lock_offset_(lock_offset), lock_count_(lock_count), tag_(tag) {}
  ProcessLockedRecord(const ProcessLockedRecord&) = delete;
  ProcessLockedRecord& operator=(const ProcessLockedRecord&) = delete;

  // The record's guest address; 0 (logged) when no guest memory could be had.
  uint32_t Address();

 private:
  uint32_t Make() const;

  const char* name_;
  uint32_t size_;
  uint32_t lock_offset_;
  uint32_t lock_count_;
  uint32_t tag_;
  foundation::GenerationAddress address_;
};

// FrameworkLock for the scope, FrameworkUnlock at its end (which reads the switch again). A lock
// address of 0 (a process-wide record that could not be made, logged when its making failed) is
// neither entered nor left: its users go on unlocked rather than read a lock at guest address 0.
class FrameworkScopedLock {
 public:
  explicit FrameworkScopedLock(uint32_t lock) : lock_(lock) {
    if (lock_ != 0) FrameworkLock(lock_);
  }
  ~FrameworkScopedLock() {
    if (lock_ != 0) FrameworkUnlock(lock_);
  }
  FrameworkScopedLock(const FrameworkScopedLock&) = delete;
  FrameworkScopedLock& operator=(const FrameworkScopedLock&) = delete;

 private:
  uint32_t lock_;
};

// The switch's byte, read without ordering, as the console reads it: it is set before the
// framework's threads run. Inline, since every lock step of the framework reads it.
namespace locking_detail {
extern std::atomic<uint8_t> g_locking_disabled;
}  // namespace locking_detail

inline bool FrameworkLockingDisabled() {
  return locking_detail::g_locking_disabled.load(std::memory_order_relaxed) != 0;
}

}  // namespace tavo::online::core_runtime
