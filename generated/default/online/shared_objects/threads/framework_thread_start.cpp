// Thread objects: the start, the thread routine and the end-of-thread step.
#include <atomic>
#include <cstddef>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/threads/framework_threads_internal.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Starts guest threads for thread objects, runs their Run method and does the bookkeeping when
// they end. The starter creates the thread, stores its handle, sets processor and priority and
// then raises may_run, on which the new thread has been waiting. In the other direction the
// running and finished bytes end the starter's poll. The running-thread count goes up before Run
// and comes down in the exit step. Stack size, default priority and processor are process-wide
// settings that a framework reset puts back.
constinit core_runtime::ProcessLockedRecord g_running_threads{
    "running thread count", sizeof(RunningThreadCounter),
    static_cast<uint32_t>(offsetof(RunningThreadCounter, lock)), 1, core_runtime::kProcessLockTag};

// The starter's poll of the running byte, and the new thread's wait for may-run.
constexpr uint32_t kStartPollMs = 10;
constexpr uint32_t kMayRunPollMs = 1;

uint32_t ByteOf(uint32_t object, size_t offset) {
  return object + static_cast<uint32_t>(offset);
}

// Held from a start's test of the handle cell until the new handle is in it, so two threads
// starting one object at once cannot both find the cell free and make two threads.
std::mutex g_start_claim;

std::atomic<uint32_t> g_stack_size{kThreadStackSize};
// ThreadObjectStart does not read this value; it applies the priority stored in the object.
std::atomic<uint32_t> g_default_priority{kDefaultThreadPriority};
std::atomic<uint32_t> g_processor{kDefaultThreadProcessor};

void ResetThreadSettings() {
  g_stack_size.store(kThreadStackSize);
  g_default_priority.store(kDefaultThreadPriority);
  g_processor.store(kDefaultThreadProcessor);
}
// The variable exists for its initialiser, which registers the reset while static objects are
// being set up.
[[maybe_unused]] const bool g_settings_registered =
    foundation::OnFrameworkReset(&ResetThreadSettings);

}  // namespace

void SetFrameworkThreadStackSize(uint32_t bytes) {
  // A size of 0 selects the default.
  g_stack_size.store(bytes == 0 ? kThreadStackSize : bytes);
}

uint32_t FrameworkThreadStackSize() {
  return g_stack_size.load();
}

void SetDefaultFrameworkThreadPriority(uint32_t priority) {
  g_default_priority.store(priority);
}

uint32_t DefaultFrameworkThreadPriority() {
  return g_default_priority.load();
}

void SetFrameworkThreadProcessor(uint32_t processor) {
  // A number out of range is logged and the earlier setting stays. 0 is accepted, but
  // ThreadObjectStart makes no placement call for it.
  if (processor >= vdk::kernel::kHardwareThreads) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "framework threads: no hardware thread {}", processor);
    return;
  }
  g_processor.store(processor);
}

uint32_t FrameworkThreadProcessor() {
  return g_processor.load();
}

bool ThreadObjectStart(uint32_t object) {
  vdk::guest::Enter<"ThreadObjectStart">();
  std::unique_lock<std::mutex> claim(g_start_claim);
  const uint32_t cell = At<ThreadObject>(object).handle_cell;
  // The cell must hold the no-handle marker. An object whose thread has ended but was not joined
  // still holds the old handle and is refused; JoinThread closes that handle and puts the marker
  // back.
  if (cell == 0 || At<vdk::be_u32>(cell) != core_runtime::kNoThreadHandle) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "thread {:#x}: not started (no free handle cell)",
                  object);
    serialisation::ReportSystemError(serialisation::kSystemErrorWrongState, 0);
    return false;
  }
  // The bytes are set before the thread exists, because it reads may_run at once: a 1 left from an
  // earlier run would let it go before its processor and priority are set.
  StoreThreadByte(ByteOf(object, offsetof(ThreadObject, start_requested)), 1);
  StoreThreadByte(ByteOf(object, offsetof(ThreadObject, running)), 0);
  StoreThreadByte(ByteOf(object, offsetof(ThreadObject, may_run)), 0);
  StoreThreadByte(ByteOf(object, offsetof(ThreadObject, finished)), 0);
  // The object's address is the thread's argument and arrives as ThreadObjectMain's parameter.
  const uint32_t handle = vdk::kernel::CreateThread(
      0, FrameworkThreadStackSize(), kThreadObjectEntry.kAddress, object, 0, vdk::GuestPtr<vdk::be_u32>());
  if (handle == 0) {
    serialisation::ReportSystemError(serialisation::kSystemErrorThreadNotCreated,
                                     vdk::kernel::LastError());
    // The cell still holds the marker at this point, so the same object can be started again.
    StoreThreadByte(ByteOf(object, offsetof(ThreadObject, start_requested)), 0);
    return false;
  }
  At<vdk::be_u32>(cell) = handle;
  // The claim is released before the poll, which may last up to kThreadStartWaitMs and would
  // otherwise hold up the start of other objects.
  claim.unlock();
  // Placed and given its priority before it may run, so both hold when Run starts.
  if (const uint32_t processor = FrameworkThreadProcessor(); processor != 0)
    vdk::kernel::XSetThreadProcessor(handle, processor);
  vdk::kernel::SetThreadPriority(handle, static_cast<int32_t>(At<ThreadObject>(object).priority));
  StoreThreadByte(ByteOf(object, offsetof(ThreadObject, may_run)), 1);
  // Run sets the running byte first; a thread that finished without it ends the poll too.
  for (uint32_t waited = 0;; waited += kStartPollMs) {
    if (LoadThreadByte(ByteOf(object, offsetof(ThreadObject, running))) != 0) break;
    if (LoadThreadByte(ByteOf(object, offsetof(ThreadObject, finished))) != 0) break;
    // `waited` adds up the sleeps asked for, not measured time. Running out is only logged: the
    // thread exists and its handle is stored, so the start still returns true.
    if (waited >= kThreadStartWaitMs) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "thread {:#x}: Run not entered after {} ms", object,
                    waited);
      break;
    }
    vdk::kernel::SleepMilliseconds(kStartPollMs);
  }
  return true;
}

uint32_t ThreadObjectMain(uint32_t object) {
  vdk::guest::Enter(kThreadObjectEntry);
  for (uint32_t waited = 0;
       LoadThreadByte(ByteOf(object, offsetof(ThreadObject, may_run))) == 0;
       waited += kMayRunPollMs) {
    // Giving up here comes before the count is raised, so returning without FrameworkThreadExit
    // keeps the count balanced. The finished byte stays 0 and the handle stays in the cell for a
    // join.
    if (waited >= kThreadStartWaitMs) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "thread {:#x}: never allowed to run", object);
      return 0;
    }
    vdk::kernel::SleepMilliseconds(kMayRunPollMs);
  }
  // JoinThread compares this id with the caller's to refuse a thread joining itself, so it is
  // stored before Run can make such a call.
  At<ThreadObject>(object).thread_id = vdk::kernel::CurrentThreadId();
  serialisation::SetCurrentFrameworkThread(object);
  if (const uint32_t counter = RunningThreadCounterAddress(); counter != 0)
    core_runtime::LockedCounterIncrement(counter);
  vdk::guest::CallMethod<uint32_t(uint32_t)>(kThreadRunSlot, object);
  // This byte says that Run has returned, not that the thread is gone: the exit step still
  // follows. An owner about to free the object needs JoinThread, which waits on the handle.
  StoreThreadByte(ByteOf(object, offsetof(ThreadObject, finished)), 1);
  FrameworkThreadExit();
  return 0;
}
VDK_GUEST_FUNCTION(kThreadObjectEntry, ThreadObjectMain);

void FrameworkThreadExit() {
  vdk::guest::Enter<"FrameworkThreadExit">();
  // This pairs with the increment in ThreadObjectMain; a second call on the same thread would
  // count it down twice.
  if (const uint32_t counter = RunningThreadCounterAddress(); counter != 0)
    core_runtime::LockedCounterDecrement(counter);
  // The count's lock is left before the list's is taken.
  core_runtime::NotifyTrackedObjectsThreadFinished(core_runtime::GetTrackedObjectList());
  // The process-wide per-thread values drop this thread's entries even with tracking off.
  serialisation::ForgetCurrentThreadValues();
}

uint32_t RunningThreadCounterAddress() {
  return g_running_threads.Address();
}

uint32_t RunningThreadCount() {
  const uint32_t counter = RunningThreadCounterAddress();
  if (counter == 0) return 0;
  core_runtime::FrameworkScopedLock lock(
      counter + static_cast<uint32_t>(offsetof(RunningThreadCounter, lock)));
  // The value is read under the counter's lock, but it is a snapshot: threads may start or end as
  // soon as the lock is left.
  return At<RunningThreadCounter>(counter).value;
}

}  // namespace tavo::online::shared_objects
