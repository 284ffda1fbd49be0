// The calling thread's id (CurrentThreadId) for the kernel's hot paths: a thread-local copy, so
// that an uncontended critical section reads it without following the guest thread to its thread
// object.
#pragma once

#include <atomic>
#include <cstdint>

#include <vdkruntime/guest_thread.h>

namespace vdk::kernel::detail {

// The id last looked up on this host thread, and the binding it belongs to.
struct ThreadIdCache {
  const runtime::GuestThread* guest;  // the bound guest thread then (null: the host thread's own)
  uint32_t generation;                // g_guest_threads_gone then
  uint32_t id;                        // 0 while empty
};
inline thread_local constinit ThreadIdCache tls_thread_id{nullptr, 0, 0};

// Counts guest threads with a thread object that went away. A change empties every host thread's
// copy: a new guest thread may be made at a gone one's address.
inline constinit std::atomic<uint32_t> g_guest_threads_gone{0};

// Looks the id up and refreshes the copy (threads.cpp).
uint32_t LookUpCurrentThreadId();

inline uint32_t FastCurrentThreadId() {
  const ThreadIdCache& cache = tls_thread_id;
  if (cache.guest == runtime::tls_current_guest.thread &&
      cache.generation == g_guest_threads_gone.load(std::memory_order_relaxed) && cache.id != 0)
      [[likely]] {
    return cache.id;
  }
  return LookUpCurrentThreadId();
}

}  // namespace vdk::kernel::detail
