/*
 * Keeps a list of the framework locks each thread holds and aborts the process when a thread takes
 * a lock ranked below one it already has. Ranks sit in one map shared by all threads under a
 * mutex, while the held lists are thread-local and need no locking. FrameworkLock notes a lock
 * before entering its section and FrameworkUnlock drops the note after leaving, so the list covers
 * the whole time the section is owned. Each step reads the checking switch afresh, so it should
 * change only while no framework lock is held, or the lists and the real locks no longer agree.
 */
#include "online/core_runtime/locks/lock_order.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckingByDefault = true;
#else
constexpr bool kCheckingByDefault = false;
#endif

std::atomic<bool> g_checking{kCheckingByDefault};

std::mutex g_ranks_mutex;
// The caller must hold g_ranks_mutex while using the map. It is never deleted, so lock steps made
// during process exit still find it.
std::unordered_map<uint32_t, LockRank>& Ranks() {
  static auto* ranks = new std::unordered_map<uint32_t, LockRank>();
  return *ranks;
}

// A framework reset forgets the ranks with the guest memory whose locks they named.
void ResetLockRanks() {
  std::lock_guard guard(g_ranks_mutex);
  Ranks().clear();
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetLockRanks);

// The calling thread's held locks, oldest first. Deeper nesting than this is not checked (a lock
// taken beyond it is counted so that its release still matches).
struct HeldLock {
  uint32_t lock;
  // The rank at the time of taking; a later AssignLockRank does not alter entries already held.
  LockRank rank;
};
constexpr int kMaxHeld = 32;
struct HeldLocks {
  HeldLock entries[kMaxHeld];
  int count = 0;
  int overflow = 0;
};
thread_local HeldLocks t_held;

const char* RankName(LockRank rank) {
  switch (rank) {
    case LockRank::kGlobal: return "global lock";
    case LockRank::kMaster: return "master lock";
    case LockRank::kObject: return "object lock";
    case LockRank::kHttpMultiHandle: return "multi-handle lock";
    case LockRank::kHttpShare: return "HTTP share lock";
    case LockRank::kAllocator: return "allocator lock";
  }
  return "lock";
}

[[noreturn]] void ReportOrderBreak(uint32_t taken, LockRank taken_rank, const HeldLock& held) {
  std::fprintf(stderr, "framework lock order broken: %s %08X taken while holding %s %08X\n",
               RankName(taken_rank), taken, RankName(held.rank), held.lock);
  std::abort();
}

}  // namespace

bool LockOrderChecking() {
  return g_checking.load(std::memory_order_relaxed);
}

void SetLockOrderChecking(bool on) {
  g_checking.store(on, std::memory_order_relaxed);
}

void AssignLockRank(uint32_t lock, LockRank rank) {
  std::lock_guard guard(g_ranks_mutex);
  // The default rank is stored as absence, so the map holds only the exceptions. Erasing on
  // kObject also keeps a new lock at a reused guest address from inheriting the old rank.
  if (rank == LockRank::kObject)
    Ranks().erase(lock);
  else
    Ranks()[lock] = rank;
}

LockRank RankOfLock(uint32_t lock) {
  std::lock_guard guard(g_ranks_mutex);
  const auto it = Ranks().find(lock);
  return it == Ranks().end() ? LockRank::kObject : it->second;
}

void NoteLockTaken(uint32_t lock) {
  if (!LockOrderChecking()) return;
  HeldLocks& held = t_held;
  const LockRank rank = RankOfLock(lock);
  bool reentry = false;
  // The whole list is searched for the same lock before any rank is compared, because re-entry is
  // allowed even under higher ranks: with master (2) and then an object lock (3) held, taking that
  // master lock again passes.
  for (int i = 0; i < held.count && !reentry; ++i) reentry = held.entries[i].lock == lock;
  for (int i = 0; i < held.count && !reentry; ++i) {
    const HeldLock& other = held.entries[i];
    // Equal ranks pass. Holding an object lock (3), a thread may take the allocator lock (6) or
    // another object lock, but taking the master lock (2) aborts.
    if (other.rank > rank) ReportOrderBreak(lock, rank, other);
  }
  if (held.count == kMaxHeld) {
    ++held.overflow;
    return;
  }
  // A re-entered lock gets a further entry, so two takes need two releases before it counts as no
  // longer held.
  held.entries[held.count++] = {lock, rank};
}

void NoteLockReleased(uint32_t lock) {
  if (!LockOrderChecking()) return;
  HeldLocks& held = t_held;
  // Releases are set against the uncounted locks first, whichever lock they name, on the
  // assumption that the deepest locks are left first. After 33 takes, the first release only
  // brings overflow back to 0 and the 32 entries stay.
  if (held.overflow > 0) {
    --held.overflow;
    return;
  }
  // The latest entry of this lock leaves (locks may be left out of order).
  for (int i = held.count - 1; i >= 0; --i) {
    if (held.entries[i].lock != lock) continue;
    // Closing the gap keeps the list oldest first: leaving B out of A, B, C gives A, C. A lock
    // without an entry, such as one taken before checking was turned on, changes nothing.
    for (int j = i; j + 1 < held.count; ++j) held.entries[j] = held.entries[j + 1];
    --held.count;
    return;
  }
}

bool HoldsLockOfRank(LockRank rank) {
  if (!LockOrderChecking()) return false;
  const HeldLocks& held = t_held;
  for (int i = 0; i < held.count; ++i)
    if (held.entries[i].rank == rank) return true;
  return false;
}

void ExpectNoLockOfRank(LockRank rank, const char* where) {
  if (!LockOrderChecking()) return;
  const HeldLocks& held = t_held;
  for (int i = 0; i < held.count; ++i) {
    if (held.entries[i].rank != rank) continue;
    std::fprintf(stderr, "framework lock order broken: %s entered holding %s %08X\n", where,
                 RankName(rank), held.entries[i].lock);
    std::abort();
  }
}

}  // namespace tavo::online::core_runtime
