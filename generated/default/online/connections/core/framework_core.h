// The framework core: construction, the scheduler runs (promotion, the ready jobs under the
// master lock, the current job), the idle wait, the workers' stop, and the master lock every
// framework state change is made under (the core's record: connections_core_records.h). Its
// destruction is serialisation/teardown/core_teardown.h's FrameworkCoreDestroy; the queueing
// operations are shared_objects/jobs/job_scheduler.h's.
//
// Lock order: the global lock, then the master lock, then the scheduler lock; completion
// callbacks run with no master lock held.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kCoreMethods = MethodRun(49, MethodGroup::kAsyncAndInstances);

// The core's slot 0, its deleting destructor: FrameworkCoreDestroy, then with bit 0 of flags the
// core goes back (category 3). Returns the core.
inline constexpr vdk::guest::Entry<kCoreMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kFrameworkCoreDeleteEntry;
uint32_t FrameworkCoreDelete(uint32_t core, uint32_t flags);
uint32_t FrameworkCoreTable();

// RunScheduler's flags.
inline constexpr uint32_t kRunWaitWhenIdle = 0x1;
inline constexpr uint32_t kRunNoJobs = 0x2;
inline constexpr uint32_t kRunMarkedJobs = 0x4;    // passed to RunReadyJobs
inline constexpr uint32_t kRunUnmarkedJobs = 0x8;  // passed to RunReadyJobs
inline constexpr uint32_t kRunNoFinalPromotion = 0x20;

// Builds the core in place: wake-up event set with one event, the master lock (ranked
// LockRank::kMaster) with `master_lock_argument` as its tag byte, the scheduler lock (a
// critical section's holder, which keeps no argument: the job queries read the lists right after
// it), empty job lists and timed jobs, the two run statistics, the run gate, the registration in
// the event set, the pool (`pool`, or a fresh stopped pool of its own when 0) owned by the core,
// and the calling thread's instance number in multi-instance mode (else 0).
void ConstructFrameworkCore(uint32_t core, uint32_t master_lock_argument, uint32_t pool);

// One scheduler run: standing jobs, promotion, the ready jobs until `limit_ms` (-1 none) has
// passed, waiting on the wake-up event while idle with kRunWaitWhenIdle.
void RunScheduler(uint32_t core, int32_t limit_ms, uint32_t flags);
// Runs ready jobs one at a time under the master lock (and the global lock before it for a job
// that asks for it) until none is left and nothing more was promoted, or `deadline` (0 none) has
// passed; jobs the selection flags skip are re-queued at the front when the pass ends. Every job
// of the pass gets the pass's time (read when it starts) as its last-run time.
void RunReadyJobs(uint32_t core, uint64_t deadline, uint32_t flags);
// Runs the core's current job (RunJob, with the u64 time at `time_pointer`) when it is still to be
// run, then drops the reference the pass took and clears the current job.
void RunCurrentJob(uint32_t core, uint32_t time_pointer);
// Waits (100 ms steps, at most 30 s) until the core holds no ready, waiting, deferred or timed
// job; past 30 s reports 0xE000000C.
void WaitForCoreIdle(uint32_t core);
// Stops and joins the pool's threads; its result.
bool StopCoreWorkers(uint32_t core);

// The guest addresses of the core's master lock and of its scheduler lock.
uint32_t MasterLock(uint32_t core);
uint32_t SchedulerLock(uint32_t core);

// Holds the master lock of `core` for the scope (FrameworkLock / FrameworkUnlock, so locking
// switched off skips both); a scope nested in one of the same thread that entered the same core's
// lock takes nothing more. The default form takes the current instance's core when a live
// framework root has one; with none it takes nothing.
class MasterLockScope {
 public:
  MasterLockScope();
  explicit MasterLockScope(uint32_t core);
  ~MasterLockScope();
  MasterLockScope(const MasterLockScope&) = delete;
  MasterLockScope& operator=(const MasterLockScope&) = delete;

  // The core whose master lock is held (0 when none was taken).
  uint32_t core() const { return core_; }

 private:
  uint32_t core_;
  bool nested_ = false;     // inside a scope of this thread that entered the same core's lock
  bool outermost_ = false;  // the thread's outermost scope to enter it
};

// Work that must run with no master lock held (completion callbacks and the ended hooks of call
// contexts): `run(context)` at once when the calling thread is inside no MasterLockScope, else
// when its outermost scope ends (the context keeps a reference of its own, slots 1 and 2, until
// then). Either way the run is checked to hold no master lock.
void RunOutsideMasterLock(uint32_t context, void (*run)(uint32_t context));
// Takes back the deferred work of `context` that has not started, on every thread (a context
// destroyed while its end steps wait, so nothing runs on the record later); the work of other
// contexts stays, in order. Each taken entry's reference is dropped through slot 2 while the count
// stays above 0; the take-back is logged once. Returns the number of entries taken back. Work
// another thread has already started cannot be taken back.
uint32_t TakeBackDeferredWork(uint32_t context);
// Whether the calling thread is inside a MasterLockScope.
bool InsideMasterLockScope();

// --- The core's worker pool (its record: core_runtime::WorkerPoolRecord) ----------------------
// The pool's own fields as its constructor leaves them: lock (tag 0x40000000), mode 2 (stopped),
// no threads, owner 0; its stop (mode 0 -> 1, the threads joined and deleted, then 2; false in any
// other mode) and its deleting destructor (slot 0). Its threads, their loop and its other slots
// are worker_pool.h's.
inline constexpr uint32_t kWorkerPoolRunning = 0;
inline constexpr uint32_t kWorkerPoolStopping = 1;
inline constexpr vdk::guest::Entry<kCoreMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kWorkerPoolDeleteEntry;
uint32_t WorkerPoolTable();
uint32_t ConstructWorkerPool(uint32_t pool);
bool StopThreadGroup(uint32_t pool);
uint32_t DestroyWorkerPool(uint32_t pool, uint32_t flags);

// The run gate: whether the calling thread is inside a scheduler run of `core`.
bool InsideSchedulerRun(uint32_t core);

}  // namespace tavo::online::connections
