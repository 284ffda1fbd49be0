// Guest threads as kernel objects: creation, ids, exit codes, priority and processor, exit from
// any call depth, counted synchronous suspension, and sleeps.
//
// A created thread runs its guest entry on a host thread of its own, with its own GuestThread
// (context and guest stack). A host thread that runs guest code on a GuestThread it bound itself
// (the runtime's main guest thread, a test) gets its thread object on first use: it is adopted.
//
// Suspension is counted and synchronous: once Suspend returns, the target runs no further guest
// code until its count is back at 0. The target stops itself at its next safe point
// (threads_safe_point.h); a target blocked in a kernel wait, not yet started, or ended counts as
// stopped at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/threads_safe_point.h>

namespace vdk::runtime {
class GuestThread;
}

namespace vdk::kernel {

// What a new thread runs. With a startup routine (the console library's thread start-up), the
// thread calls startup(r3 = entry, r4 = parameter); otherwise entry(r3 = parameter). The value
// left in r3 is the exit code.
struct ThreadStart {
  uint32_t entry = 0;
  uint32_t parameter = 0;
  uint32_t startup = 0;
};

// Thrown by ExitCurrentThread and caught at the top of the thread. It derives from nothing, so
// handlers for std::exception let it pass; guest paths never swallow it (exceptions-and-jumps.md).
struct ThreadExit {
  uint32_t code;
};

class KernelThread;

namespace detail {
// Called when a GuestThread goes away: its thread object, if it has not ended, ends with code 0.
void GuestThreadEnded(KernelThread& thread);
}  // namespace detail

class KernelThread final : public KernelObject, public Waitable {
 public:
  static constexpr int32_t kMaxSuspendCount = 127;

  // Starts a guest thread (suspended: it runs no guest code before its first resume). Null, with
  // a log line, when no stack can be had for it. stack_size 0 takes the default.
  static std::shared_ptr<KernelThread> Create(const ThreadStart& start, uint32_t stack_size,
                                              bool suspended);

  ~KernelThread() override;

  std::string_view KindName() const override { return "thread"; }
  Waitable* AsWaitable() override { return this; }

  // Distinct for every thread of the process, never 0.
  uint32_t id() const { return id_; }
  // kStillActive while the thread runs, then the code it ended with.
  uint32_t exit_code() const;
  bool has_ended() const;
  // Bytes of guest stack (0 for an adopted thread).
  uint32_t stack_size() const { return stack_size_; }

  // Recorded only: the host schedules as it likes.
  int32_t priority() const;
  void set_priority(int32_t priority);
  // Hardware thread 0 to 5 the console would place the thread on; -1 until set. Returns the
  // previous value.
  int32_t processor() const;
  int32_t set_processor(int32_t processor);

  // Raises the suspend count and returns its previous value once the thread is stopped; -1 when
  // the count is at kMaxSuspendCount. Suspending the calling thread stops it before this returns
  // to the caller's guest code (unless it holds the global critical region).
  int32_t Suspend();
  // Lowers the suspend count (not below 0) and returns its previous value; at 0 the thread runs on.
  int32_t Resume();
  int32_t suspend_count() const;
  // True while the thread cannot run guest code: stopped at a safe point, blocked in a wait,
  // not yet started or ended.
  bool is_stopped() const;

  // Waits for the host thread of a created thread to end (host code and tests; not a guest wait).
  void JoinHost();

  // Waitable: signalled once the thread has ended.
  bool IsSignaled() const override;

 private:
  friend struct ThreadAccess;
  friend void detail::GuestThreadEnded(KernelThread& thread);
  enum class Activity : uint8_t { kStarting, kRunning, kParked, kWaiting, kEnded };

  KernelThread(uint32_t id, uint32_t stack_size, Activity activity);

  void Run(std::unique_ptr<runtime::GuestThread> guest, ThreadStart start);
  // With mutex_ held and the suspend count above 0: stops until the count is back at 0, then
  // the thread runs.
  void Park(std::unique_lock<std::mutex>& lock);
  void MarkEnded(uint32_t code);
  bool StoppedLocked() const { return activity_ != Activity::kRunning || suspend_count_ == 0; }
  // The pending request has been noticed: it no longer needs the entry-attention word.
  void TakeRequestLocked();
  void RequestLocked();

  const uint32_t id_;
  const uint32_t stack_size_;

  mutable std::mutex mutex_;         // activity_, suspend_count_ changes, request_pending_
  std::condition_variable changed_;  // activity_ or suspend_count_ changed
  Activity activity_;
  std::atomic<int32_t> suspend_count_{0};
  bool request_pending_ = false;
  std::atomic<bool> ended_{false};  // set under the dispatcher lock
  std::atomic<uint32_t> exit_code_{kStillActive};
  std::atomic<int32_t> priority_{0};
  std::atomic<int32_t> processor_{-1};

  std::mutex host_mutex_;
  std::condition_variable host_ended_;
  bool host_running_ = false;
};

// The calling thread's object: the created thread it is, or the adopted bound guest thread; null
// on a host thread with no guest thread bound.
std::shared_ptr<KernelThread> CurrentThread();
// The calling thread's id; a host thread with no guest thread bound gets an id of its own too.
uint32_t CurrentThreadId();

// Ends the calling guest thread with the code, from any call depth (throws ThreadExit).
[[noreturn]] void ExitCurrentThread(uint32_t code);

// Runs body as the top of a guest thread that host code started itself (the main guest thread):
// ExitCurrentThread inside it ends the body, and the exit code is recorded for the thread object.
// Returns the exit code (the body's result when it returns normally).
uint32_t RunAsThreadTop(const std::function<uint32_t()>& body);

// Sleeps at least the milliseconds (a wait: a safe point, and counted as suspended while
// asleep); 0 yields the processor. kInfinite sleeps forever.
void SleepMilliseconds(uint32_t milliseconds);
// The same for a kernel interval: negative 100-ns units relative, positive an absolute system time.
void DelayExecution(int64_t interval);

// The calling thread's last-error value (GetLastError, SetLastError).
uint32_t LastError();
void SetLastError(uint32_t error);

}  // namespace vdk::kernel
