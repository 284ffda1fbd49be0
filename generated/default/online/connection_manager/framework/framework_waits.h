// Waiting for calls and driving the framework. Every wait polls on one rhythm: look, pump where
// needed, sleep 10 ms, look again, until the thing waited for ends or the time-out passes (a
// time-out of -1 never passes; 0 is exactly one pass). When the instance's core has running worker
// threads they run the updates and a waiter only sleeps and looks; when it has none the waiting
// thread drives the update of every instance between looks. A wait from the thread inside the
// core's update (a completion callback, a job) is refused with 0xE000001A instead of dead-locking.
// A time-out records 0xE000000C. Waits hold no lock while they sleep.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The poll interval of every wait.
inline constexpr uint32_t kWaitPollMs = 10;

// Whether worker threads serve a waiter on `core`: its pool runs and the calling thread is not
// inside the core's update. WorkersServeCurrentInstance is the same for the calling thread's
// instance core (serialisation::CanWaitForWorker).
bool WorkersServeCaller(uint32_t core);
bool WorkersServeCurrentInstance();

// One update of the calling thread's instance (its core's scheduler, waiting at most `max_wait_ms`
// for work, -1 without limit) when the instance is registered and its live root's core has no
// worker threads; the root is held by a reference of the pump's own while the update runs, and
// the global lock is left before it. Nothing inside a master lock scope (the lock order puts the
// global lock first).
void PumpFrameworkInstance(int32_t max_wait_ms);
// PumpFrameworkInstance for every registered instance (the calling thread's instance switched to
// each in turn, then back) while the configuration's iterate_instances is set, else for the
// calling thread's only. Instance numbers are switched only in multi-instance mode: without it
// every thread works for instance 0, the one instance there is.
void PumpAllFrameworkInstances(int32_t max_wait_ms);

// Waits for the call context `call` to end (Succeeded, Failed or Cancelled): true when it has.
// An Idle call answers false at once.
bool WaitForCall(uint32_t call, int32_t timeout_ms);
// Waits for the asynchronous operation to finish (state 5): true when it has. Its plain wait does
// not pump. An operation outside guest memory answers false at once.
bool WaitForAsyncOperation(uint32_t operation, int32_t timeout_ms);
// Steps the lifecycle object toward Stopped (foundation::LifecycleStop) / Running
// (foundation::LifecycleStart) until it is there or the time-out passes; `out` (a FrameworkResult)
// = 0x00010001 once there, else 0x8001000B, line 27. Returns `out`.
uint32_t StopLifecycleAndWait(uint32_t out, uint32_t object, uint32_t core, int32_t timeout_ms);
uint32_t StartLifecycleAndWait(uint32_t out, uint32_t object, uint32_t core, int32_t timeout_ms);

// The last root release's wait: until the pending-call table holds no call, at most `limit_ms`
// (-1: no limit), the core's update driven by the caller when the core has no worker threads.
// Past the limit the calls left are logged as an error and the wait ends (false); they are then
// cancelled with the table. A caller inside the core's own update, or on one of its worker
// threads, holds up the run that could end them: it does not wait (logged when calls are left).
bool WaitForPendingCallsToEnd(uint32_t table, uint32_t core, int32_t limit_ms);

}  // namespace tavo::online::connection_manager
