// Safe points: where a guest thread may be stopped by a suspension.
//
// Linux cannot stop another thread at an arbitrary instruction, so a suspended guest thread stops
// itself at the next safe point it reaches: the trace hook at every guest function's entry, the
// return from an export, and the kernel's waits (a thread blocked in a wait counts as suspended at
// once and does not leave the wait while suspended). A thread never stops while it holds the
// global critical region or is inside a NoSuspendScope (the runtime's own host locks); it stops at
// its next safe point after leaving them.
//
// The function-entry check costs one relaxed load of kEntryAttention and one predictable branch
// while nothing is pending: the word is non-zero only while the trace probes are installed or a
// suspension waits to be noticed.
#pragma once

#include <atomic>
#include <cstdint>

namespace vdk::kernel {

namespace detail {
// Bit 0: trace probes installed. Bits 1 and up: number of suspensions not yet noticed by their
// threads, in steps of kAttentionSuspendStep.
inline constinit std::atomic<uint32_t> g_entry_attention{0};
inline constexpr uint32_t kAttentionProbes = 1;
inline constexpr uint32_t kAttentionSuspendStep = 2;

// The slow half of a safe point: stops the calling thread if it is suspended and may stop here.
void SafePointSlow();
}  // namespace detail

// True while guest function entries must take the slow path.
inline bool EntryNeedsAttention() {
  return detail::g_entry_attention.load(std::memory_order_relaxed) != 0;
}

// A safe point: returns at once unless some suspension is pending; else stops the calling thread
// while it is suspended (and allowed to stop here).
inline void SafePoint() {
  if (detail::g_entry_attention.load(std::memory_order_relaxed) >= detail::kAttentionSuspendStep)
      [[unlikely]] {
    detail::SafePointSlow();
  }
}

// While one of these lives on a thread, the thread is never stopped by a suspension, and its
// kernel waits do not count as suspended: held around host locks under which runtime code may
// reach a safe point (a guest callback, a kernel wait), so that a suspended thread never keeps
// such a lock. Nests.
class NoSuspendScope {
 public:
  NoSuspendScope();
  ~NoSuspendScope();
  NoSuspendScope(const NoSuspendScope&) = delete;
  NoSuspendScope& operator=(const NoSuspendScope&) = delete;
};

}  // namespace vdk::kernel
