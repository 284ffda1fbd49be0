// The framework's lock order, checked on every framework lock step while checking is on: the
// global lock (singleton tables) before the master lock, the master lock before the scheduler
// lock and any object's own lock, an HTTP client's request lock before its multi-handle lock.
// Completion callbacks run with no master lock held.
//
// Each lock has a rank (an object lock unless its owner assigns another); a thread that holds a
// lock may take another only of the same or a higher rank (re-entering a lock it holds is always
// allowed: framework locks are recursive). A step that breaks the order is reported with both
// locks and aborts the process. Checking is on by default in sanitizer builds; tests turn it on.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

enum class LockRank : uint8_t {
  kGlobal = 1,           // the framework's global lock (singleton and instance tables)
  kMaster = 2,           // the framework core's master lock
  kObject = 3,           // the scheduler lock, object locks, an HTTP client's request lock
  kHttpMultiHandle = 4,  // an HTTP client's multi-handle lock
  kHttpShare = 5,        // the HTTP share locks, taken by libcurl inside calls made under it
  kAllocator = 6,        // the framework allocator's lock: every allocation takes it, anywhere
};
inline constexpr LockRank kSchedulerLockRank = LockRank::kObject;
inline constexpr LockRank kHttpRequestLockRank = LockRank::kObject;

bool LockOrderChecking();
void SetLockOrderChecking(bool on);

// Gives `lock` (a lock's guest address) its rank; kObject removes an earlier assignment. Owners
// assign when they create the lock and give kObject back before they free it.
void AssignLockRank(uint32_t lock, LockRank rank);
LockRank RankOfLock(uint32_t lock);

// The calling thread takes / leaves `lock` (FrameworkLock and FrameworkUnlock call these; the
// checks run only while checking is on).
void NoteLockTaken(uint32_t lock);
void NoteLockReleased(uint32_t lock);

// Whether the calling thread holds a lock of `rank` (false while checking is off).
bool HoldsLockOfRank(LockRank rank);
// Reports and aborts when the calling thread holds a lock of `rank` (checking on): where a
// completion callback runs, `ExpectNoLockOfRank(LockRank::kMaster, "completion callbacks")`.
void ExpectNoLockOfRank(LockRank rank, const char* where);

}  // namespace tavo::online::core_runtime
