// The lock of one guest heap. Heap calls are short and mostly uncontended, and every guest malloc
// and free takes the lock once, so the uncontended path costs one atomic exchange to take it and
// a plain store to give it back (a host mutex pays an atomic operation for each).
//
// A thread that finds the lock taken spins briefly, then sleeps on a futex. A leaving holder
// wakes one sleeper when it sees any; as its release store and its look at the sleepers are not
// ordered against a sleeper's arrival, a wake-up can in rare cases be missed, so sleeps are
// bounded and the sleeper looks again.
#pragma once

#include <atomic>
#include <cstdint>

namespace vdk::heap::detail {

class HeapLock {
 public:
  void lock() {
    if (held_.exchange(1, std::memory_order_acquire) != 0) [[unlikely]]
      LockContended();
  }
  void unlock() {
    held_.store(0, std::memory_order_release);
    if (sleepers_.load(std::memory_order_relaxed) != 0) [[unlikely]]
      WakeOne();
  }

 private:
  void LockContended();
  void WakeOne();

  std::atomic<uint32_t> held_{0};  // 1 while a thread holds the lock; the futex word
  std::atomic<uint32_t> sleepers_{0};
};

}  // namespace vdk::heap::detail
