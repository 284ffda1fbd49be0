// The framework lock, uncontended, against std::recursive_mutex, ratio in one run: each step
// enters and leaves a lock object (its console critical section, recursive for the owner) on
// the benchmark's one guest thread, nested one level as the framework's re-entrant callers do.
// - FrameworkLockVsRecursiveMutex: FrameworkLock / FrameworkUnlock against lock / unlock.
#include <cstdint>
#include <mutex>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kStepsPerPass = 4096;

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

void FrameworkLockVsRecursiveMutex(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  FreshFramework fresh;
  const uint32_t lock = core::FrameworkAllocate(sizeof(core::CriticalSectionObject),
                                                core::AllocationCategory::kObject);
  if (lock == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  core::CriticalSectionObjectInit(lock, 0);
  std::recursive_mutex mutex;
  // Each side counts the entries it made while holding its lock twice.
  uint64_t host_entries = 0, guest_entries = 0;
  tavo::bench::TimeComparedPair(
      state, kStepsPerPass,
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n) {
          mutex.lock();
          mutex.lock();
          ++host_entries;
          mutex.unlock();
          mutex.unlock();
        }
        benchmark::ClobberMemory();
      },
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n) {
          core::FrameworkLock(lock);
          core::FrameworkLock(lock);
          ++guest_entries;
          core::FrameworkUnlock(lock);
          core::FrameworkUnlock(lock);
        }
        benchmark::ClobberMemory();
      },
      [&] {
        // The mutex is free again once the passes end.
        if (!mutex.try_lock()) return false;
        mutex.unlock();
        return host_entries != 0 && host_entries == guest_entries;
      },
      "recursive_mutex_ns", "framework_lock_ns");
  core::CriticalSectionRelease(lock);
  core::FrameworkRelease(lock, core::AllocationCategory::kObject);
}
BENCHMARK(FrameworkLockVsRecursiveMutex)->Iterations(200);

}  // namespace
