// The kernel's state for the running title: its guest memory, title id, achievement events and
// threads, and the title's termination. The runtime creates one in Setup; while it lives it is
// the process's current kernel state (kernel_state()).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/system/achievement_manager.h>

namespace vdk {
class Runtime;
}

namespace vdk::system {

// The guest thread type the shell holds (the guest main thread), by counted reference: copying
// the reference keeps the thread object, reset() releases it.
using XThread = kernel::KernelThread;
template <class T>
using object_ref = std::shared_ptr<T>;

class KernelState {
 public:
  explicit KernelState(memory::GuestMemory& memory);
  ~KernelState();
  KernelState(const KernelState&) = delete;
  KernelState& operator=(const KernelState&) = delete;

  memory::GuestMemory* memory() const { return memory_; }

  // The loaded image's title id; 0 until an image with one is loaded.
  uint32_t title_id() const { return title_id_.load(std::memory_order_acquire); }
  void set_title_id(uint32_t title_id) { title_id_.store(title_id, std::memory_order_release); }

  AchievementManager* achievement_manager() { return &achievements_; }

  // A thread of the title that TerminateTitle asks to stop. Held weakly. A thread added while the
  // title terminates is asked at once.
  void AddTitleThread(const object_ref<XThread>& thread);
  // True while a thread of the title has not ended.
  bool AnyTitleThreadRunning() const;

  // Marks the title terminating and asks each of its threads that still runs (except the
  // caller's own) to stop at its next safe point. Returns at once: the requests complete on
  // helper threads, so a thread busy in host code or spinning without calls delays nobody.
  // Further calls do nothing.
  void TerminateTitle();
  bool is_terminating() const { return terminating_.load(std::memory_order_acquire); }

  // The title's end (its entry routine returned, or it left for the dashboard): TerminateTitle,
  // then waits at most `bound` until each of the title's threads (but the caller's) has ended or
  // stopped. A stopped thread is never resumed: it runs no more guest code and holds none of the
  // runtime's locks, so what guest code reaches may be freed under it. True when every thread
  // ended or stopped; false (each late thread logged) when one is still running guest or host
  // code at the bound.
  bool EndTitle(std::chrono::milliseconds bound);
  // True once EndTitle found every thread of the title ended or stopped for good.
  bool title_threads_stopped() const { return stopped_.load(std::memory_order_acquire); }

 private:
  memory::GuestMemory* memory_;
  std::atomic<uint32_t> title_id_{0};
  std::atomic<bool> terminating_{false};
  std::atomic<bool> stopped_{false};
  AchievementManager achievements_;
  mutable std::mutex threads_mutex_;
  std::vector<std::weak_ptr<XThread>> title_threads_;

  // The stop requests of the title's end still waiting for their thread: each runs on a helper
  // thread of its own, which may outlive this state (it keeps the tally).
  struct StopTally {
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;
  };
  // Asks the thread to stop on a helper thread; false when no helper could be started.
  bool AskToStop(const object_ref<XThread>& thread);
  const std::shared_ptr<StopTally> stops_ = std::make_shared<StopTally>();
};

// The process's current kernel state, or null while none exists.
KernelState* kernel_state();

}  // namespace vdk::system

namespace vdk::kernel {

// The default kernel initialiser of the runtime configuration: connects the kernel state to the
// runtime's services (achievement events go to the runtime's UI thread when it has one).
void InitializeKernel(Runtime& runtime, system::KernelState& state);

}  // namespace vdk::kernel
