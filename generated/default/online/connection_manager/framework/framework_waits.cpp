// Waiting for calls, operations and lifecycle objects, and the pumps that drive the framework
// while a thread waits without worker threads.
#include "online/connection_manager/framework/framework_waits.h"

#include <algorithm>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/core_pumping.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/threads/worker_pool.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/timing/strings_timing_records.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::connection_manager {
namespace {

using connections::CallState;
using vdk::guest::At;

constexpr uint32_t kResultWaitFailed = 0x8001000B;
constexpr uint32_t kOperationFinished = 5;
// The highest instance number a pump visits (instance numbers are 16-bit).
constexpr uint32_t kHighestInstance = 0xFFFF;

// A wait's time window on the waiter's stack: poll interval 10 ms, a passed time-out recorded as
// an error and ending the wait.
class Window {
 public:
  explicit Window(int32_t timeout_ms) : timeout_(timeout_ms) {
    strings::WaitTimerInit(timer_.address(), kWaitPollMs, timeout_ms);
    timer_->on_timeout = strings::kWaitTimerFail;
  }
  ~Window() { strings::WaitTimerDestroy(timer_.address()); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Sleeps one interval; false once the time-out has passed (0xE000000C recorded). A window of 0
  // is one pass whatever the clock says: it ends after its first poll, recording the time-out
  // when `done` is still false then.
  template <typename Done>
  bool Poll(Done done) {
    if (!strings::WaitTimerStep(timer_.address())) return false;
    if (timeout_ != 0) return true;
    if (!done()) serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
    return false;
  }
  int32_t Remaining() { return strings::WaitTimerRemaining(timer_.address()); }

 private:
  int32_t timeout_;
  vdk::guest::StackLocal<strings::WaitTimer> timer_;
};

// The plain loop: `done` looked at before each poll, `between` run before each poll.
template <typename Done, typename Between>
bool PlainWait(int32_t timeout_ms, Done done, Between between) {
  Window window(timeout_ms);
  while (!done()) {
    between(window.Remaining());
    if (!window.Poll(done)) break;
  }
  return done();
}

// The driving loop: zero-time-out waits with the pump in between, until `wait_once` answers true
// or the window passes (0xE000000C recorded).
// A wait that ends in time leaves the thread's last system error as it found it: the time-outs
// its one-pass looks recorded on the way are not the wait's.
template <typename WaitOnce>
bool DrivingWait(int32_t timeout_ms, WaitOnce wait_once) {
  const uint32_t error = serialisation::GetLastSystemError();
  const uint32_t detail = serialisation::GetLastSystemErrorDetail();
  Window window(timeout_ms);
  bool done = wait_once();
  while (!done) {
    PumpAllFrameworkInstances(window.Remaining());
    if (!window.Poll([] { return false; })) break;
    done = wait_once();
  }
  if (!done)
    serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
  else
    serialisation::ReportSystemError(error, detail);
  return done;
}

// Whether the calling thread is inside the update of its instance's core.
bool InsideCurrentUpdate() {
  const uint32_t core = remote_calls::GetFrameworkCore();
  return core != 0 && connections::InsideSchedulerRun(core);
}

uint32_t CallStateOf(uint32_t call) {
  return vdk::guest::Holds<foundation::CallContextRecord>(call)
             ? static_cast<uint32_t>(At<foundation::CallContextRecord>(call).state)
             : static_cast<uint32_t>(CallState::kIdle);
}

bool CallInProgress(uint32_t call) {
  return CallStateOf(call) == static_cast<uint32_t>(CallState::kInProgress);
}

bool CallEnded(uint32_t call) {
  const uint32_t state = CallStateOf(call);
  return state == static_cast<uint32_t>(CallState::kSucceeded) ||
         state == static_cast<uint32_t>(CallState::kFailed) ||
         state == static_cast<uint32_t>(CallState::kCancelled);
}

bool OperationFinished(uint32_t operation) {
  return vdk::guest::Holds<core_runtime::AsyncOperationRecord>(operation) &&
         At<core_runtime::AsyncOperationRecord>(operation).state == kOperationFinished;
}

// The object's state query (slot 16).
inline constexpr vdk::guest::Method<foundation::kLifecycleGetStateSlot, uint32_t(uint32_t)>
    kGetState;

uint32_t LifecycleStateOf(uint32_t object) {
  return kGetState(object);
}

using LifecycleStep = uint32_t (*)(uint32_t);

// StopLifecycleAndWait and StartLifecycleAndWait: `step` moves the object toward `target`.
uint32_t LifecycleWait(uint32_t out, uint32_t object, uint32_t core, int32_t timeout_ms,
                       LifecycleStep step, uint32_t target) {
  if (!vdk::guest::Holds<foundation::LifecycleObjectRecord>(object))
    return foundation::StoreResult(out, kResultWaitFailed);
  step(object);
  const auto there = [object, target] { return LifecycleStateOf(object) == target; };
  if (timeout_ms == 0 || WorkersServeCaller(core)) {
    PlainWait(timeout_ms, there, [](int32_t) {});
    return foundation::StoreResult(out, there() ? foundation::kResultSuccess : kResultWaitFailed);
  }
  if (core != 0 && connections::InsideSchedulerRun(core)) {
    serialisation::ReportSystemError(serialisation::kSystemErrorWaitOnWorker, 0);
    return foundation::StoreResult(out, kResultWaitFailed);
  }
  Window window(timeout_ms);
  for (;;) {
    LifecycleWait(out, object, core, 0, step, target);
    const bool reached = foundation::ResultSucceeded(out);
    if (!window.Poll([] { return false; })) {
      if (reached) return out;
      serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
      return foundation::StoreResult(out, kResultWaitFailed);
    }
    PumpAllFrameworkInstances(window.Remaining());
    if (reached) return out;
  }
}

uint32_t CountCallsLocked(uint32_t table, uint32_t core) {
  const connections::MasterLockScope lock(core);
  return serialisation::CountPendingCalls(table);
}

}  // namespace

bool WorkersServeCaller(uint32_t core) {
  return CoreHasWorkers(core) && !connections::InsideSchedulerRun(core);
}

bool WorkersServeCurrentInstance() {
  return serialisation::CanWaitForWorker();
}

void PumpFrameworkInstance(int32_t max_wait_ms) {
  vdk::guest::Enter<"PumpFrameworkInstance">();
  // Inside a master lock scope (a job, work done under the lock) the global lock cannot be taken
  // without breaking the lock order: a look made there pumps nothing.
  if (connections::InsideMasterLockScope()) return;
  const uint32_t global_lock = core_runtime::FrameworkGlobalLockAddress();
  if (global_lock != 0) core_runtime::FrameworkLock(global_lock);
  uint32_t root = 0;
  uint32_t core = 0;
  if (core_runtime::IsInstanceRegistered(serialisation::GetCurrentInstanceNumber()) != 0) {
    core = remote_calls::GetFrameworkCore();
    // The pump's own reference keeps the core alive should another thread release the last one.
    if (core != 0 && !CoreHasWorkers(core)) root = AcquireFrameworkRoot();
  }
  if (global_lock != 0) core_runtime::FrameworkUnlock(global_lock);
  if (root == 0) return;
  connections::PumpCore(core, max_wait_ms, 0);
  serialisation::ReleaseFrameworkRoot();
}

void PumpAllFrameworkInstances(int32_t max_wait_ms) {
  vdk::guest::Enter<"PumpAllFrameworkInstances">();
  if (!GetFrameworkRootConfiguration().iterate_instances ||
      strings::GetMultiInstanceMode() == 0) {
    PumpFrameworkInstance(max_wait_ms);
    return;
  }
  const uint32_t saved = serialisation::GetCurrentInstanceNumber();
  const uint32_t highest = std::min(core_runtime::GetMaxInstanceNumber(), kHighestInstance);
  for (uint32_t instance = 0; instance <= highest; ++instance) {
    if (core_runtime::IsInstanceRegistered(instance) == 0) continue;
    serialisation::SetCurrentInstance(instance);
    PumpFrameworkInstance(max_wait_ms);
  }
  serialisation::SetCurrentInstance(saved);
}

bool WaitForCall(uint32_t call, int32_t timeout_ms) {
  vdk::guest::Enter<"WaitForCall">();
  if (!CallInProgress(call)) return CallEnded(call);
  if (timeout_ms != 0 && !WorkersServeCurrentInstance()) {
    if (InsideCurrentUpdate()) {
      serialisation::ReportSystemError(serialisation::kSystemErrorWaitOnWorker, 0);
      return false;
    }
    return DrivingWait(timeout_ms, [call] { return WaitForCall(call, 0); });
  }
  PlainWait(
      timeout_ms, [call] { return !CallInProgress(call); },
      [](int32_t remaining) { PumpAllFrameworkInstances(remaining); });
  return CallEnded(call);
}

bool WaitForAsyncOperation(uint32_t operation, int32_t timeout_ms) {
  vdk::guest::Enter<"WaitForAsyncOperation">();
  // An operation outside guest memory never finishes: it is not waited for.
  if (!vdk::guest::Holds<core_runtime::AsyncOperationRecord>(operation)) return false;
  const auto finished = [operation] { return OperationFinished(operation); };
  if (finished()) return true;
  if (timeout_ms != 0 && !WorkersServeCurrentInstance()) {
    if (InsideCurrentUpdate()) {
      serialisation::ReportSystemError(serialisation::kSystemErrorWaitOnWorker, 0);
      return false;
    }
    return DrivingWait(timeout_ms, [operation] { return WaitForAsyncOperation(operation, 0); });
  }
  return PlainWait(timeout_ms, finished, [](int32_t) {});
}

uint32_t StopLifecycleAndWait(uint32_t out, uint32_t object, uint32_t core, int32_t timeout_ms) {
  vdk::guest::Enter<"StopLifecycleAndWait">();
  return LifecycleWait(out, object, core, timeout_ms, &foundation::LifecycleStop,
                       static_cast<uint32_t>(foundation::LifecycleState::kStopped));
}

uint32_t StartLifecycleAndWait(uint32_t out, uint32_t object, uint32_t core, int32_t timeout_ms) {
  vdk::guest::Enter<"StartLifecycleAndWait">();
  return LifecycleWait(out, object, core, timeout_ms, &foundation::LifecycleStart,
                       static_cast<uint32_t>(foundation::LifecycleState::kRunning));
}

bool WaitForPendingCallsToEnd(uint32_t table, uint32_t core, int32_t limit_ms) {
  vdk::guest::Enter<"WaitForPendingCallsToEnd">();
  const bool drive = !CoreHasWorkers(core);
  // A caller inside the core's own update, or on one of its worker threads, holds up the one run
  // that could end the calls: it does not wait for them.
  if (connections::InsideSchedulerRun(core) ||
      core_runtime::WorkerPoolHasCurrentThread(At<connections::FrameworkCore>(core).pool) != 0) {
    if (const uint32_t left = CountCallsLocked(table, core); left != 0) {
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "framework root: released inside its core's update with {} calls pending; "
                    "they are cancelled",
                    left);
      return false;
    }
    return true;
  }
  Window window(limit_ms);
  while (CountCallsLocked(table, core) != 0) {
    if (drive) connections::PumpCore(core, window.Remaining(), 0);
    if (!window.Poll([table, core] { return CountCallsLocked(table, core) == 0; })) {
      if (const uint32_t left = CountCallsLocked(table, core); left != 0) {
        VDK_LOG_ERROR(foundation::OnlineLog(),
                      "framework root: {} calls still pending after {} ms at shutdown; they are "
                      "cancelled",
                      left, limit_ms);
        return false;
      }
      return true;
    }
  }
  return true;
}

}  // namespace tavo::online::connection_manager
