// The global critical region: the one process-wide recursive mutex that serialises the guest's
// interrupt-disabled regions, and the interrupt-disable count raised while a region is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vdk::thread {

class global_critical_region {
 public:
  global_critical_region() = delete;

  // The single process-wide mutex. Recursive: a thread may nest regions.
  static std::recursive_mutex& mutex();

  // Number of interrupt-disabled regions entered and not yet left, over all threads. Changed only
  // with sequentially consistent increments and decrements while the mutex is held; 0 whenever no
  // thread is inside a region.
  static std::atomic<uint32_t>& interrupt_disable_count();
};

}  // namespace vdk::thread
