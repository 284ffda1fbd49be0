#include "heap_lock.h"

#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vdk::heap::detail {

namespace {

// Tries before a waiting thread sleeps: a heap call is far shorter than a sleep.
constexpr int kSpins = 128;
// The longest sleep before a sleeper looks at the lock again.
constexpr long kSleepBoundNs = 1'000'000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void HeapLock::LockContended() {
  for (int i = 0; i < kSpins; ++i) {
    Pause();
    if (held_.load(std::memory_order_relaxed) == 0 &&
        held_.exchange(1, std::memory_order_acquire) == 0) {
      return;
    }
  }
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (held_.exchange(1, std::memory_order_seq_cst) != 0) {
    const timespec bound{0, kSleepBoundNs};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&held_), FUTEX_WAIT_PRIVATE, 1, &bound, nullptr,
            0);
  }
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void HeapLock::WakeOne() {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&held_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
          0);
}

}  // namespace vdk::heap::detail
