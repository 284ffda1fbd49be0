/*
 * Runs guest threads on detached host threads and handles their ids, suspension, ending and
 * sleeps. Create hands a GuestThread to Run, which binds it, calls the guest entry, records the
 * exit code and then gives the stack back. Suspension is cooperative: Suspend raises a count and
 * asks a running thread to stop, and that thread parks itself at a safe point or on leaving a
 * wait. The count, the activity and the pending request change together under mutex_, while ending
 * is published under the dispatcher lock so that waiters cannot miss it.
 */
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include <sched.h>

#include <vdk/guest/convention.h>
#include <vdk/ppc/calls.h>
#include <vdkruntime/global_critical_region.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/kernel/time.h>

#include "kernel_log.h"
#include "thread_id.h"
#include "wait_scope.h"

namespace vdk::kernel {

namespace {

// Starts at 1 because 0 marks an empty ThreadIdCache and an unset tls_host_thread_id.
constinit std::atomic<uint32_t> g_next_thread_id{1};
// A depth and not a flag, so that leaving an inner NoSuspendScope does not end the outer one.
thread_local constinit int tls_no_suspend_depth = 0;
thread_local constinit uint32_t tls_host_thread_id = 0;
thread_local constinit uint32_t tls_last_error = 0;

uint32_t NewThreadId() {
  return g_next_thread_id.fetch_add(1, std::memory_order_relaxed);
}

// True when the calling thread is inside the global critical region. Only the holder of the
// region's mutex changes the count, so with the mutex taken here a non-zero count is ours.
bool HoldsGlobalCriticalRegion() {
  auto& count = thread::global_critical_region::interrupt_disable_count();
  if (count.load(std::memory_order_seq_cst) == 0) return false;
  auto& mutex = thread::global_critical_region::mutex();
  if (!mutex.try_lock()) return false;  // another thread holds it
  const bool ours = count.load(std::memory_order_seq_cst) != 0;
  mutex.unlock();
  return ours;
}

// A thread parked inside the region would keep its mutex until resumed and block whoever needs it,
// perhaps the resumer too.
bool MayStopHere() {
  return tls_no_suspend_depth == 0 && !HoldsGlobalCriticalRegion();
}

// The calling thread's object without adopting one.
KernelThread* ExistingCurrentThread() {
  runtime::GuestThread* guest = runtime::tls_current_guest.thread;
  return guest != nullptr ? guest->kernel_thread() : nullptr;
}

}  // namespace

// The internals the safe points and waits reach.
struct ThreadAccess {
  static void StopIfSuspended(KernelThread& thread) {
    // The unlocked read keeps the common case cheap. The count is read again under the mutex,
    // since a Resume may come in between.
    if (thread.suspend_count_.load(std::memory_order_acquire) == 0) return;
    if (!MayStopHere()) return;
    std::unique_lock lock(thread.mutex_);
    if (thread.suspend_count_ > 0) thread.Park(lock);
  }
  // Returns false when the thread may not stop here; BlockingWaitScope then drops its pointer, so
  // EndWait is not called for a wait that never began.
  static bool BeginWait(KernelThread& thread) {
    StopIfSuspended(thread);
    if (!MayStopHere()) return false;
    std::lock_guard lock(thread.mutex_);
    thread.activity_ = KernelThread::Activity::kWaiting;
    // A suspender may have asked since StopIfSuspended returned. Waiting already answers it, so
    // the request is withdrawn and the suspender woken.
    thread.TakeRequestLocked();
    thread.changed_.notify_all();
    return true;
  }
  // The count is checked and the activity changed under one lock, so a thread suspended during its
  // wait goes straight to parked and is never seen running in between.
  static void EndWait(KernelThread& thread) {
    std::unique_lock lock(thread.mutex_);
    if (thread.suspend_count_ > 0) {
      thread.Park(lock);
    } else {
      thread.activity_ = KernelThread::Activity::kRunning;
    }
  }
  static std::shared_ptr<KernelThread> Adopt() {
    return std::shared_ptr<KernelThread>(
        new KernelThread(NewThreadId(), 0, KernelThread::Activity::kRunning));
  }
  static void MarkEnded(KernelThread& thread, uint32_t code) { thread.MarkEnded(code); }
};

namespace detail {

void SafePointSlow() {
  if (KernelThread* self = ExistingCurrentThread()) ThreadAccess::StopIfSuspended(*self);
}

// The count rises first, so cached ids tied to the gone thread stop matching. A thread that
// already ended keeps its exit code; otherwise it ends with 0.
void GuestThreadEnded(KernelThread& thread) {
  g_guest_threads_gone.fetch_add(1, std::memory_order_release);
  if (!thread.has_ended()) thread.MarkEnded(0);
}

uint32_t LookUpCurrentThreadId() {
  // Read before the lookup: if a guest thread goes away meanwhile, the copy is stored with the
  // older generation and the next call looks again.
  const uint32_t generation = g_guest_threads_gone.load(std::memory_order_acquire);
  runtime::GuestThread* guest = runtime::tls_current_guest.thread;
  uint32_t id;
  if (guest != nullptr) {
    id = guest->kernel_thread() != nullptr ? guest->kernel_thread()->id() : CurrentThread()->id();
  } else {
    // A host thread with no guest bound gets an id of its own on first use and keeps it for its
    // lifetime.
    if (tls_host_thread_id == 0) tls_host_thread_id = NewThreadId();
    id = tls_host_thread_id;
  }
  tls_thread_id = ThreadIdCache{guest, generation, id};
  return id;
}

}  // namespace detail

NoSuspendScope::NoSuspendScope() {
  ++tls_no_suspend_depth;
}
NoSuspendScope::~NoSuspendScope() {
  --tls_no_suspend_depth;
}

BlockingWaitScope::BlockingWaitScope() : thread_(ExistingCurrentThread()) {
  if (thread_ != nullptr && !ThreadAccess::BeginWait(*thread_)) thread_ = nullptr;
}
BlockingWaitScope::~BlockingWaitScope() {
  if (thread_ != nullptr) ThreadAccess::EndWait(*thread_);
}

KernelThread::KernelThread(uint32_t id, uint32_t stack_size, Activity activity)
    : id_(id), stack_size_(stack_size), activity_(activity) {}

// Gives back a request still pending, which would otherwise stay counted in g_entry_attention with
// no thread left to answer it.
KernelThread::~KernelThread() {
  std::lock_guard lock(mutex_);
  TakeRequestLocked();
}

std::shared_ptr<KernelThread> KernelThread::Create(const ThreadStart& start, uint32_t stack_size,
                                                   bool suspended) {
  memory::GuestMemory* memory = memory::GuestMemory::Active();
  if (memory == nullptr) {
    VDK_LOG_ERROR(KernelLog(), "Thread creation for entry {:08X}: no guest memory", start.entry);
    return nullptr;
  }
  std::unique_ptr<runtime::GuestThread> guest = runtime::GuestThread::Create(
      *memory, stack_size != 0 ? stack_size : runtime::kDefaultStackSize);
  if (!guest) {
    VDK_LOG_ERROR(KernelLog(), "Thread creation for entry {:08X}: no guest stack", start.entry);
    return nullptr;
  }
  std::shared_ptr<KernelThread> thread(new KernelThread(
      NewThreadId(), guest->stack_high() - guest->stack_low(), Activity::kStarting));
  // Set before the host thread exists, so Run finds the count and parks before any guest code
  // runs.
  if (suspended) thread->suspend_count_ = 1;
  guest->set_kernel_thread(thread);
  // Set before the start, or a JoinHost called right after Create could return while the thread
  // still runs.
  thread->host_running_ = true;
  try {
    // The lambda holds its own reference, so the object outlives Run even if the creator drops the
    // returned pointer.
    std::thread([thread, guest = std::move(guest), start]() mutable {
      thread->Run(std::move(guest), start);
    }).detach();
  } catch (const std::system_error& e) {
    VDK_LOG_ERROR(KernelLog(), "Thread creation for entry {:08X}: no host thread ({})", start.entry,
                  e.what());
    return nullptr;
  }
  VDK_LOG_DEBUG(KernelLog(), "Thread {} created: entry {:08X} parameter {:08X}{}", thread->id(),
                start.entry, start.parameter, suspended ? " suspended" : "");
  return thread;
}

void KernelThread::Run(std::unique_ptr<runtime::GuestThread> guest, ThreadStart start) {
  guest->Bind();
  {
    std::unique_lock lock(mutex_);
    if (suspend_count_ > 0) {
      Park(lock);
    } else {
      activity_ = Activity::kRunning;
    }
  }
  uint32_t code = 0;
  try {
    PPCContext& ctx = guest->context();
    uint8_t* base = guest->base();
    // With a startup routine, that routine is called with the entry in r3 and the parameter in r4;
    // without one the entry is called with the parameter in r3. Either way r3 holds the exit code
    // on return.
    if (start.startup != 0) {
      ctx.r3.u64 = start.entry;
      ctx.r4.u64 = start.parameter;
      ppc::CallIndirect(ctx, base, start.startup, guest::kHostReturnAddress);
    } else {
      ctx.r3.u64 = start.parameter;
      ppc::CallIndirect(ctx, base, start.entry, guest::kHostReturnAddress);
    }
    code = ctx.r3.u32;
  } catch (const ThreadExit& exit) {
    code = exit.code;
  }
  // Waiters are released before the stack is given back; JoinHost waits for both.
  MarkEnded(code);
  guest.reset();  // unbinds and gives the stack back
  std::lock_guard lock(host_mutex_);
  host_running_ = false;
  host_ended_.notify_all();
}

// Called with mutex_ held through lock; the wait releases it so that Resume can get in. If the
// thread is suspended again before it wakes, the count is not 0 and it stays parked.
void KernelThread::Park(std::unique_lock<std::mutex>& lock) {
  TakeRequestLocked();
  activity_ = Activity::kParked;
  changed_.notify_all();
  changed_.wait(lock, [this] { return suspend_count_ == 0; });
  activity_ = Activity::kRunning;
}

void KernelThread::MarkEnded(uint32_t code) {
  // Stored before ended_, so a thread that sees has_ended() return true also reads the final code.
  exit_code_.store(code, std::memory_order_release);
  {
    std::lock_guard lock(mutex_);
    activity_ = Activity::kEnded;
    TakeRequestLocked();
    changed_.notify_all();
  }
  // Waiters test IsSignaled under this lock, so none can find the thread alive and then fall
  // asleep after the wake-up.
  std::lock_guard lock(DispatcherMutex());
  ended_.store(true, std::memory_order_release);
  WakeWaiters();
}

void KernelThread::TakeRequestLocked() {
  if (!request_pending_) return;
  request_pending_ = false;
  detail::g_entry_attention.fetch_sub(detail::kAttentionSuspendStep);
}

// The flag limits a thread to one step in the shared counter: two suspensions before it stops add
// one step, and one TakeRequestLocked removes it.
void KernelThread::RequestLocked() {
  if (request_pending_) return;
  request_pending_ = true;
  detail::g_entry_attention.fetch_add(detail::kAttentionSuspendStep);
}

uint32_t KernelThread::exit_code() const {
  return exit_code_.load(std::memory_order_acquire);
}

bool KernelThread::has_ended() const {
  return ended_.load(std::memory_order_acquire);
}

int32_t KernelThread::priority() const {
  return priority_.load(std::memory_order_relaxed);
}
void KernelThread::set_priority(int32_t priority) {
  priority_.store(priority, std::memory_order_relaxed);
}
int32_t KernelThread::processor() const {
  return processor_.load(std::memory_order_relaxed);
}
int32_t KernelThread::set_processor(int32_t processor) {
  return processor_.exchange(processor, std::memory_order_relaxed);
}

// Returns the count before the call, or -1 at the limit or for an ended target. From a count of 1
// it returns 1 and leaves 2, so two Resume calls are needed.
int32_t KernelThread::Suspend() {
  if (ExistingCurrentThread() == this) {
    int32_t previous;
    {
      std::lock_guard lock(mutex_);
      if (suspend_count_ >= kMaxSuspendCount) return -1;
      previous = suspend_count_++;
    }
    // Asked without mutex_ held, as it may take the region's mutex. A Resume can slip in here,
    // hence the new check of the count below.
    if (MayStopHere()) {
      std::unique_lock lock(mutex_);
      if (suspend_count_ > 0) Park(lock);
    } else {
      std::lock_guard lock(mutex_);
      if (suspend_count_ > 0) RequestLocked();  // stops at its next safe point
    }
    return previous;
  }
  // The caller waits for the target to stop; meanwhile it counts as blocked in a wait itself, so
  // two threads suspending each other both stop instead of waiting on each other forever.
  BlockingWaitScope waiting;
  // Declared after the wait scope, so it is released first: a caller that parks on leaving the
  // scope does not hold the target's mutex.
  std::unique_lock lock(mutex_);
  if (activity_ == Activity::kEnded || suspend_count_ >= kMaxSuspendCount) return -1;
  const int32_t previous = suspend_count_++;
  // A starting, waiting or parked thread looks at the count before it runs guest code again, so
  // only a running one has to be asked.
  if (activity_ == Activity::kRunning) RequestLocked();
  changed_.wait(lock, [this] { return StoppedLocked(); });
  return previous;
}

// Returns the count before the call; at 0 nothing changes. Reaching 0 also withdraws a request the
// thread has not answered yet.
int32_t KernelThread::Resume() {
  std::lock_guard lock(mutex_);
  const int32_t previous = suspend_count_;
  if (previous > 0 && --suspend_count_ == 0) {
    TakeRequestLocked();
    changed_.notify_all();
  }
  return previous;
}

int32_t KernelThread::suspend_count() const {
  return suspend_count_.load(std::memory_order_acquire);
}

// Starting, waiting and ended threads count as stopped too, even with a suspend count of 0.
bool KernelThread::is_stopped() const {
  std::lock_guard lock(mutex_);
  return activity_ != Activity::kRunning;
}

void KernelThread::JoinHost() {
  std::unique_lock lock(host_mutex_);
  host_ended_.wait(lock, [this] { return !host_running_; });
}

bool KernelThread::IsSignaled() const {
  return has_ended();
}

// Null when no guest thread is bound here. A bound one without a thread object is given one now,
// with a fresh id and a stack size of 0.
std::shared_ptr<KernelThread> CurrentThread() {
  runtime::GuestThread* guest = runtime::tls_current_guest.thread;
  if (guest == nullptr) return nullptr;
  if (!guest->kernel_thread()) guest->set_kernel_thread(ThreadAccess::Adopt());
  return guest->kernel_thread_ref();
}

uint32_t CurrentThreadId() {
  return detail::FastCurrentThreadId();
}

// Unwinds the host stack up to Run or RunAsThreadTop, which catch the exception and take its code.
void ExitCurrentThread(uint32_t code) {
  throw ThreadExit{code};
}

uint32_t RunAsThreadTop(const std::function<uint32_t()>& body) {
  uint32_t code;
  try {
    code = body();
  } catch (const ThreadExit& exit) {
    code = exit.code;
  }
  if (std::shared_ptr<KernelThread> self = CurrentThread()) ThreadAccess::MarkEnded(*self, code);
  return code;
}

void SleepMilliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) {
    SafePoint();
    sched_yield();
    return;
  }
  BlockingWaitScope waiting;
  if (milliseconds == kInfinite) {
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A negative interval is relative, in units of 100 ns: -10000 sleeps 10000 * 100 ns, or 1 ms.
// Others are absolute system times, and one already past only yields.
void DelayExecution(int64_t interval) {
  int64_t relative = interval < 0 ? -interval : interval - static_cast<int64_t>(SystemTime());
  if (relative <= 0) {
    SafePoint();
    sched_yield();
    return;
  }
  BlockingWaitScope waiting;
  std::this_thread::sleep_for(std::chrono::nanoseconds(relative) * 100);
}

uint32_t LastError() {
  return tls_last_error;
}
void SetLastError(uint32_t error) {
  tls_last_error = error;
}

}  // namespace vdk::kernel
