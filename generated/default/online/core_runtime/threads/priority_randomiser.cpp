// The thread priority randomiser's body and its list of registered threads.
#include "online/core_runtime/threads/priority_randomiser.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/core_runtime/threads/threads_records.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

std::atomic<uint32_t> g_instance{0};

// The idle wait: with no thread registered the body waits here (outside every framework lock)
// until a registration or a stop wakes it, or kIdleWaitLimit passes (a stop byte set by a writer
// that does not wake it is still seen).
constexpr auto kIdleWaitLimit = std::chrono::milliseconds(100);
std::mutex g_wake_mutex;
std::condition_variable g_wake;
uint64_t g_wake_generation = 0;  // under g_wake_mutex
std::atomic<uint32_t> g_idle_waits{0};

uint64_t WakeGeneration() {
  const std::lock_guard<std::mutex> lock(g_wake_mutex);
  return g_wake_generation;
}

// A stop byte set before the wake is seen here too, whenever the wake came.
void IdleWait(const PriorityRandomiserRecord& r, uint64_t seen_generation) {
  std::unique_lock<std::mutex> lock(g_wake_mutex);
  g_idle_waits.fetch_add(1);
  g_wake.wait_for(lock, kIdleWaitLimit, [&r, seen_generation] {
    return g_wake_generation != seen_generation || r.stop_requested != 0;
  });
}

void ResetInstance() {
  g_instance.store(0);
  g_idle_waits.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetInstance);

uint32_t LockOf(uint32_t randomiser) {
  return randomiser + offsetof(PriorityRandomiserRecord, lock);
}

// The instance's list under its lock; with locking on, the instance is read again inside.
template <typename Step>
void WithList(Step step) {
  uint32_t randomiser = g_instance.load();
  if (randomiser == 0) return;
  const FrameworkScopedLock lock(LockOf(randomiser));
  if (!FrameworkLockingDisabled()) randomiser = g_instance.load();
  if (randomiser != 0) step(At<PriorityRandomiserRecord>(randomiser));
}

// Gives the thread its new priority word and its platform thread that priority; the platform's
// answer is not used.
void GivePriority(uint32_t thread, uint32_t raise) {
  FrameworkThreadRecord& t = At<FrameworkThreadRecord>(thread);
  t.priority = raise;
  const uint32_t cell = t.handle_cell;
  const uint32_t handle = cell != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(cell)) : 0xFFFFFFFF;
  vdk::kernel::SetThreadPriority(handle, static_cast<int32_t>(raise));
}

}  // namespace

void PriorityRandomiserRun(uint32_t randomiser) {
  vdk::guest::Enter<"PriorityRandomiserRun">();
  PriorityRandomiserRecord& r = At<PriorityRandomiserRecord>(randomiser);
  while (r.stop_requested == 0) {
    // Read before the list: a registration after this point ends the idle wait at once.
    const uint64_t generation = WakeGeneration();
    uint32_t count = 0;
    {
      const FrameworkScopedLock lock(LockOf(randomiser));
      count = r.count;
      if (count != 0) {
        const uint32_t raise = RandomBelow(2) == 0 ? 1 : 0;
        // A damaged count never reads past the list.
        const uint32_t index =
            RandomBelow(count < kMaxRandomisedThreads ? count : kMaxRandomisedThreads);
        GivePriority(r.threads[index], raise);
      }
    }
    // The millisecond between changes is slept with the lock left: the platform's critical
    // sections are not fair, and a lock taken again at once after the sleep kept registrations
    // and removals waiting for seconds. Nothing to shuffle: wait instead of spinning on the lock.
    if (count != 0) {
      vdk::kernel::SleepMilliseconds(1);
    } else {
      IdleWait(r, generation);
    }
  }
}

void PriorityRandomiserRegister(uint32_t thread) {
  vdk::guest::Enter<"PriorityRandomiserRegister">();
  WithList([thread](PriorityRandomiserRecord& r) {
    const uint32_t count = r.count;
    if (count >= kMaxRandomisedThreads) return;
    if (At<FrameworkThreadRecord>(thread).thread_id == r.thread.thread_id) return;
    r.threads[count] = thread;
    r.count = count + 1;
  });
  WakePriorityRandomiser();
}

void PriorityRandomiserUnregister(uint32_t thread) {
  vdk::guest::Enter<"PriorityRandomiserUnregister">();
  WithList([thread](PriorityRandomiserRecord& r) {
    const uint32_t count = r.count < kMaxRandomisedThreads ? r.count : kMaxRandomisedThreads;
    for (uint32_t i = 0; i < count; ++i) {
      if (r.threads[i] != thread) continue;
      for (uint32_t j = i + 1; j < count; ++j)
        r.threads[j - 1] = r.threads[j];
      r.count = count - 1;
      return;
    }
  });
}

void WakePriorityRandomiser() {
  {
    const std::lock_guard<std::mutex> lock(g_wake_mutex);
    ++g_wake_generation;
  }
  g_wake.notify_all();
}

uint32_t PriorityRandomiserIdleWaits() {
  return g_idle_waits.load();
}

uint32_t PriorityRandomiserInstance() {
  return g_instance.load();
}

void SetPriorityRandomiserInstance(uint32_t randomiser) {
  g_instance.store(randomiser);
}

bool PublishPriorityRandomiserInstance(uint32_t randomiser) {
  uint32_t none = 0;
  return g_instance.compare_exchange_strong(none, randomiser);
}

}  // namespace tavo::online::core_runtime
