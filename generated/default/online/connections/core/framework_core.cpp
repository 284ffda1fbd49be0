// The framework core: its class and construction, the scheduler runs and the idle wait, the
// master lock's scoped guard and the work deferred until the outermost master lock is left.
#include "online/connections/core/framework_core.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/connections/core/connections_core_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/teardown/core_teardown.h"
#include "online/serialisation/statistics/registered_statistics.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/events/slot_registration.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::connections {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::AsyncOperationRecord;
using core_runtime::IntrusiveList;
using core_runtime::WorkerPoolRecord;
using vdk::guest::At;

constexpr std::array<uint32_t, 1> kCoreSlots{kFrameworkCoreDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kFrameworkCoreClass{"FrameworkCore", kCoreSlots};

constinit const foundation::FrameworkConstantText kRunTimeName{"framework core: job run time"};
constinit const foundation::FrameworkConstantText kRunIntervalName{
    "framework core: time between scheduler runs"};

constexpr uint32_t kIdlePollMs = 100;
constexpr int32_t kIdleLimitMs = 30000;

uint32_t CoreAt(uint32_t core, size_t offset) {
  return core + static_cast<uint32_t>(offset);
}

void InitList(IntrusiveList& list) {
  list.head = 0;
  list.tail = 0;
  list.end = 0;
  list.count = 0;
}

// --- Work deferred past the master lock ---------------------------------------------------

struct Deferred {
  uint32_t context;
  void (*run)(uint32_t);
};

// One thread's deferred work: what waits for its outermost scope to end, and the batches its
// drains are running (an entry not yet started is still there). Both are read and changed only
// under DeferralLock(), since a context destroyed on another thread takes its work back from
// here; `pending` mirrors the queue's size for the scope's unlocked test.
struct ThreadDeferral {
  std::vector<Deferred> queue;
  std::vector<std::vector<Deferred>*> running;
  std::atomic<uint32_t> pending{0};
  ThreadDeferral();
  ~ThreadDeferral();
};

// The threads' deferrals and the lock over them; never destroyed, so threads ending during the
// program's exit still find them.
std::mutex& DeferralLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::vector<ThreadDeferral*>& Deferrals() {
  static auto* deferrals = new std::vector<ThreadDeferral*>;
  return *deferrals;
}
// Entries waiting or not yet started in a running batch, over all threads: the destroyers' test
// that nothing is deferred anywhere, without the lock.
std::atomic<uint32_t> g_deferred_total{0};

ThreadDeferral::ThreadDeferral() {
  const std::lock_guard<std::mutex> hold(DeferralLock());
  Deferrals().push_back(this);
}

ThreadDeferral::~ThreadDeferral() {
  const std::lock_guard<std::mutex> hold(DeferralLock());
  std::vector<ThreadDeferral*>& all = Deferrals();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  g_deferred_total -= static_cast<uint32_t>(queue.size());
}

// Per thread: how deep inside master-lock scopes the thread is, and its deferred work (each
// context holding a reference of its own meanwhile).
thread_local uint32_t t_master_depth = 0;
// The core whose master lock the thread's outermost entering scope holds (0: none). A scope
// nested in it on the same core would only enter the section again and leave it: it skips both.
thread_local uint32_t t_entered_core = 0;
thread_local ThreadDeferral t_deferral;

// Keeps a running batch visible to TakeBackDeferredWork while it runs.
class RunningBatch {
 public:
  explicit RunningBatch(std::vector<Deferred>& batch) : batch_(batch), mine_(t_deferral) {
    const std::lock_guard<std::mutex> hold(DeferralLock());
    batch_.swap(mine_.queue);
    mine_.pending = 0;
    mine_.running.push_back(&batch_);
  }
  ~RunningBatch() {
    const std::lock_guard<std::mutex> hold(DeferralLock());
    // Entries a drain left unstarted (it was unwound) no longer wait anywhere.
    for (const Deferred& item : batch_) {
      if (item.run != nullptr) --g_deferred_total;
    }
    std::vector<std::vector<Deferred>*>& running = mine_.running;
    running.erase(std::remove(running.begin(), running.end(), &batch_), running.end());
    // The drained batch's storage becomes the queue's again when nothing was deferred meanwhile,
    // so the thread's next deferral does not allocate.
    if (mine_.queue.empty()) {
      batch_.clear();
      batch_.swap(mine_.queue);
    }
  }
  RunningBatch(const RunningBatch&) = delete;
  RunningBatch& operator=(const RunningBatch&) = delete;

  // Takes the entry at `index` out of the batch (an entry taken back is empty).
  Deferred Start(size_t index) {
    const std::lock_guard<std::mutex> hold(DeferralLock());
    const Deferred item = batch_[index];
    if (item.run != nullptr) --g_deferred_total;
    batch_[index] = Deferred{0, nullptr};
    return item;
  }

 private:
  std::vector<Deferred>& batch_;
  ThreadDeferral& mine_;
};

void RunDeferred() {
  // Work run here may take the master lock again and defer more: drained until none is left.
  while (t_master_depth == 0 && t_deferral.pending.load() != 0) {
    std::vector<Deferred> batch;
    RunningBatch running(batch);
    for (size_t index = 0; index < batch.size(); ++index) {
      const Deferred item = running.Start(index);
      if (item.run == nullptr) continue;
      core_runtime::ExpectNoLockOfRank(core_runtime::LockRank::kMaster, "completion callbacks");
      item.run(item.context);
      vdk::guest::CallMethod<void(uint32_t)>(2, item.context);
    }
  }
}

}  // namespace

// --- Class ------------------------------------------------------------------------------------

uint32_t MasterLock(uint32_t core) {
  return core + static_cast<uint32_t>(offsetof(FrameworkCore, master_lock));
}

uint32_t SchedulerLock(uint32_t core) {
  return core + static_cast<uint32_t>(offsetof(FrameworkCore, scheduler));
}

uint32_t FrameworkCoreTable() {
  return kFrameworkCoreClass.Table();
}

uint32_t FrameworkCoreDelete(uint32_t core, uint32_t flags) {
  vdk::guest::Enter<"FrameworkCoreDelete">();
  serialisation::FrameworkCoreDestroy(core);
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(core, AllocationCategory::kObject);
  return core;
}
VDK_GUEST_FUNCTION(kFrameworkCoreDeleteEntry, FrameworkCoreDelete);

// --- Construction ---------------------------------------------------------------------------

void ConstructFrameworkCore(uint32_t core, uint32_t master_lock_argument, uint32_t pool) {
  vdk::guest::Enter<"ConstructFrameworkCore">();
  FrameworkCore& record = At<FrameworkCore>(core);
  record.table = kFrameworkCoreClass.Table();
  record.current_job = 0;
  record.has_current_job = 0;
  record.pool = 0;
  shared_objects::EventObjectInit(CoreAt(core, offsetof(FrameworkCore, wake_events)), 1);
  core_runtime::CriticalSectionObjectInit(MasterLock(core), master_lock_argument & 0xFF);
  core_runtime::AssignLockRank(MasterLock(core), core_runtime::LockRank::kMaster);
  core_runtime::CriticalSectionHolderInit(SchedulerLock(core));
  InitList(record.scheduler.ready);
  InitList(record.scheduler.waiting);
  InitList(record.scheduler.held);
  InitList(record.scheduler.fourth);
  if (!collections::ContainerTreeInit(core + kCoreTimedJobs))
    VDK_LOG_ERROR(foundation::OnlineLog(), "framework core {:#x}: no storage for timed jobs", core);
  record.scheduler.deadline_queue.size = 0;
  serialisation::RegisteredStatisticInit(CoreAt(core, offsetof(FrameworkCore, run_time_stats)),
                                         kRunTimeName.Address(), 0);
  record.values[0] = 0;
  record.values[1] = 0;
  record.run_gate.thread_id = 0;
  record.run_gate.depth = 0;
  record.run_gate.word = 1;
  record.run_gate.spare = 0;
  serialisation::RegisteredStatisticInit(CoreAt(core, offsetof(FrameworkCore, run_interval_stats)),
                                         kRunIntervalName.Address(), 0);
  record.value3 = 0;
  record.run_stopwatch.fine_start = 0;
  record.run_stopwatch.start = strings::CurrentTime();
  record.has_run = 0;
  record.pre_run_notify = 0;
  record.drain_timers = 0;
  record.trace_jobs = 0;
  record.wake_registration =
      strings::EventObjectRegister(CoreAt(core, offsetof(FrameworkCore, wake_events)), core, 0);
  if (pool == 0) {
    pool = core_runtime::FrameworkAllocate(sizeof(WorkerPoolRecord), AllocationCategory::kObject);
    if (pool != 0)
      ConstructWorkerPool(pool);
    else
      VDK_LOG_ERROR(foundation::OnlineLog(), "framework core {:#x}: no memory for its pool", core);
  }
  record.pool = pool;
  if (pool != 0) At<WorkerPoolRecord>(pool).owner = core;
  record.instance_number =
      strings::GetMultiInstanceMode() != 0 ? serialisation::GetCurrentInstance() : 0;
  record.running = 0;
  record.current_job_plain = 0;
}

// --- The run gate ---------------------------------------------------------------------------

namespace {

void EnterRunGate(uint32_t core) {
  RunGate& gate = At<FrameworkCore>(core).run_gate;
  gate.thread_id = vdk::kernel::CurrentThreadId();
  gate.depth = gate.depth + 1;
}

void LeaveRunGate(uint32_t core) {
  RunGate& gate = At<FrameworkCore>(core).run_gate;
  if (gate.depth != 0) gate.depth = gate.depth - 1;
  if (gate.depth == 0) gate.thread_id = 0;
}

uint64_t DeadlineAfter(uint64_t now, int32_t limit_ms) {
  if (limit_ms == -1) return 0;
  return now + static_cast<uint64_t>(int64_t{limit_ms});
}

bool TimeLeft(uint64_t deadline) {
  return deadline == 0 || strings::CurrentTime() < deadline;
}

// Milliseconds to wait while idle: the time left before the run deadline (none: no limit),
// shortened to the earliest timed job's.
uint32_t IdleWait(uint32_t core, uint64_t deadline) {
  const uint64_t now = strings::CurrentTime();
  // The clock moves on after the caller found time left: a deadline passed meanwhile waits
  // nothing (its difference would wrap into an unlimited wait).
  uint64_t wait = deadline == 0 ? 0xFFFFFFFFull : deadline > now ? deadline - now : 0;
  core_runtime::FrameworkScopedLock lock(SchedulerLock(core));
  const uint32_t node = shared_objects::EarliestTimedNode(core);
  if (node != 0) {
    const uint64_t due = At<TimedJobElement>(node + strings::kTreeElement).deadline;
    const uint64_t until = due > now ? due - now : 0;
    if (until < wait) wait = until;
  }
  return wait >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(wait);
}

// RunReadyJobs on a pass time the caller has just read (its own reading otherwise).
void RunReadyJobsAt(uint32_t core, uint64_t deadline, uint32_t flags, uint64_t pass_time);

}  // namespace

bool InsideSchedulerRun(uint32_t core) {
  const RunGate& gate = At<FrameworkCore>(core).run_gate;
  return gate.depth != 0 && gate.thread_id == vdk::kernel::CurrentThreadId();
}

// --- Runs -----------------------------------------------------------------------------------

void RunScheduler(uint32_t core, int32_t limit_ms, uint32_t flags) {
  vdk::guest::Enter<"RunScheduler">();
  EnterRunGate(core);
  FrameworkCore& record = At<FrameworkCore>(core);
  // One reading serves the interval since the last run, the run's deadline and the standing
  // jobs' time: nothing runs between them.
  const uint64_t start = strings::CurrentTime();
  if (record.has_run != 0) {
    const uint64_t since = start - record.run_stopwatch.start;
    strings::SampleStatisticsAdd(CoreAt(core, offsetof(FrameworkCore, run_interval_stats)), since);
  }
  const uint64_t deadline = DeadlineAfter(start, limit_ms);
  // With no standing job to run, the start's reading serves the promotion and the first pass.
  const IntrusiveList& standing = At<IntrusiveList>(core + kCoreStandingJobs);
  const bool standing_jobs = standing.head != standing.end && standing.count != 0;
  {
    vdk::guest::StackLocal<vdk::be_u64> now;
    *now = start;
    shared_objects::RunStandingJobs(core, now.address(), flags);
  }
  uint64_t pass_time = standing_jobs ? strings::CurrentTime() : start;
  shared_objects::PromoteDueJobsAt(core, pass_time);
  if ((flags & kRunNoJobs) == 0) {
    for (bool first = true;; first = false) {
      if (!first) pass_time = strings::CurrentTime();
      RunReadyJobsAt(core, deadline, flags, pass_time);
      if ((flags & kRunWaitWhenIdle) == 0 || !TimeLeft(deadline)) break;
      vdk::guest::StackLocal<vdk::be_u32> entry;
      shared_objects::WaitForAnyEvent(CoreAt(core, offsetof(FrameworkCore, wake_events)),
                                      IdleWait(core, deadline), entry.address());
      if (!TimeLeft(deadline)) break;
    }
  }
  // One reading serves the last promotion's test and time and the stopwatch's start (a
  // promotion runs no job).
  const uint64_t end = strings::CurrentTime();
  if ((flags & kRunNoFinalPromotion) == 0 && (deadline == 0 || end < deadline))
    shared_objects::PromoteDueJobsAt(core, end);
  record.run_stopwatch.fine_start = 0;
  record.run_stopwatch.start = end;
  record.has_run = 1;
  LeaveRunGate(core);
}

void RunReadyJobs(uint32_t core, uint64_t deadline, uint32_t flags) {
  RunReadyJobsAt(core, deadline, flags, strings::CurrentTime());
}

namespace {

void RunReadyJobsAt(uint32_t core, uint64_t deadline, uint32_t flags, uint64_t pass_time) {
  vdk::guest::Enter<"RunReadyJobs">();
  FrameworkCore& record = At<FrameworkCore>(core);
  const uint32_t ready = core + kCoreReadyJobs;
  const uint32_t deferred = core + kCoreDeferredJobs;
  constexpr auto kLinks = core_runtime::ListLinks::kWords3And4;
  // The pass's time, handed to every job it runs (their last-run time).
  vdk::guest::StackLocal<vdk::be_u64> now;
  *now = pass_time;
  shared_objects::PromoteDueJobsAt(core, pass_time);
  bool go_on = true;
  while (go_on) {
    uint32_t job = 0;
    {
      core_runtime::FrameworkScopedLock lock(SchedulerLock(core));
      job = At<IntrusiveList>(ready).head;
      // A head whose links do not hold (damaged, or a link back to a job already taken) is not
      // taken: it would be run and released a second time.
      if (job != 0 && !shared_objects::JobLinkedSoundly(ready, job)) {
        strings::ReportBrokenContainer(ready);
        job = 0;
      }
      if (job != 0) {
        core_runtime::IntrusiveListErase<kLinks>(ready, job);
        shared_objects::AddJobReference(job);
        record.current_job = job;
        record.has_current_job = 1;
      }
    }
    if (job != 0) {
      if (shared_objects::JobSelected(job, flags)) {
        const bool global = At<AsyncOperationRecord>(job).flag_a != 0;
        core_runtime::FrameworkScopedLock global_lock(
            global ? core_runtime::FrameworkGlobalLockAddress() : 0);
        MasterLockScope master(core);
        RunCurrentJob(core, now.address());
      } else {
        {
          core_runtime::FrameworkScopedLock lock(SchedulerLock(core));
          // A head whose links leave guest memory is not linked to: that list is given up.
          IntrusiveList& skipped = At<IntrusiveList>(deferred);
          if (skipped.head != skipped.end &&
              !core_runtime::IntrusiveLinksHeld<kLinks>(skipped.head)) {
            strings::ReportBrokenContainer(deferred);
            InitList(skipped);
          }
          // Cancelled since it was taken (CancelJob dropped the scheduler's reference): it is
          // not queued again.
          if (record.has_current_job != 0)
            core_runtime::IntrusiveListPushFront<kLinks>(deferred, job);
          record.current_job = 0;
          record.has_current_job = 0;
        }
        shared_objects::ReleaseJob(job);
      }
    } else {
      go_on = shared_objects::PromoteDueJobs(core);
    }
    if (deadline != 0 && strings::CurrentTime() >= deadline) go_on = false;
  }
  // The skipped jobs go back in their order, at the front of the ready list.
  const uint32_t bound = At<IntrusiveList>(deferred).count;
  for (uint32_t steps = 0; steps < bound; ++steps) {
    uint32_t job = 0;
    {
      core_runtime::FrameworkScopedLock lock(SchedulerLock(core));
      job = At<IntrusiveList>(deferred).head;
      if (job == 0) break;
      if (!shared_objects::JobLinkedSoundly(deferred, job)) {
        strings::ReportBrokenContainer(deferred);
        break;
      }
      core_runtime::IntrusiveListErase<kLinks>(deferred, job);
    }
    if (At<AsyncOperationRecord>(job).state == shared_objects::kJobFinished)
      shared_objects::ReleaseJob(job);
    else
      shared_objects::ScheduleJob(core, job, true);
  }
}

}  // namespace

void RunCurrentJob(uint32_t core, uint32_t time_pointer) {
  vdk::guest::Enter<"RunCurrentJob">();
  FrameworkCore& record = At<FrameworkCore>(core);
  const uint32_t job = record.current_job;
  record.running = 1;
  if (job != 0) record.current_job_plain = At<AsyncOperationRecord>(job).group_flag;
  if (job != 0 && record.has_current_job != 0) shared_objects::RunJob(core, job, time_pointer);
  if (job != 0) shared_objects::ReleaseJob(job);
  record.current_job = 0;
  record.has_current_job = 0;
  record.running = 0;
  record.current_job_plain = 0;
}

void WaitForCoreIdle(uint32_t core) {
  vdk::guest::Enter<"WaitForCoreIdle">();
  vdk::guest::StackLocal<strings::WaitTimer> timer;
  strings::WaitTimerInit(timer.address(), kIdlePollMs, kIdleLimitMs);
  timer->on_timeout = strings::kWaitTimerFail;
  for (;;) {
    uint64_t queued = 0;
    {
      core_runtime::FrameworkScopedLock lock(SchedulerLock(core));
      const FrameworkCore& record = At<FrameworkCore>(core);
      queued = uint64_t{record.scheduler.ready.count} + record.scheduler.waiting.count +
               record.scheduler.fourth.count + record.scheduler.deadline_queue.size;
    }
    if (queued == 0) break;
    // Past the limit the step reports the expired wait and answers false.
    if (!strings::WaitTimerStep(timer.address())) break;
  }
  strings::WaitTimerDestroy(timer.address());
}

bool StopCoreWorkers(uint32_t core) {
  vdk::guest::Enter<"StopCoreWorkers">();
  const uint32_t pool = At<FrameworkCore>(core).pool;
  if (pool == 0) return false;
  return StopThreadGroup(pool);
}

// --- The master lock ------------------------------------------------------------------------

MasterLockScope::MasterLockScope() : MasterLockScope(remote_calls::GetFrameworkCore()) {}

MasterLockScope::MasterLockScope(uint32_t core) : core_(core) {
  ++t_master_depth;
  if (core_ == 0) return;
  if (core_ == t_entered_core) {
    nested_ = true;
    return;
  }
  if (core_runtime::FrameworkLock(MasterLock(core_)) && t_entered_core == 0) {
    t_entered_core = core_;
    outermost_ = true;
  }
}

MasterLockScope::~MasterLockScope() {
  if (core_ != 0 && !nested_) core_runtime::FrameworkUnlock(MasterLock(core_));
  if (outermost_) t_entered_core = 0;
  // The outermost scope runs what waits for it; most scopes end with nothing waiting.
  if (--t_master_depth == 0 && t_deferral.pending.load() != 0) RunDeferred();
}

bool InsideMasterLockScope() {
  return t_master_depth != 0;
}

void RunOutsideMasterLock(uint32_t context, void (*run)(uint32_t context)) {
  if (t_master_depth == 0) {
    core_runtime::ExpectNoLockOfRank(core_runtime::LockRank::kMaster, "completion callbacks");
    run(context);
    return;
  }
  vdk::guest::CallMethod<uint32_t(uint32_t)>(1, context);
  // The thread's deferral is reached (built on first use, registering itself) before the lock.
  ThreadDeferral& mine = t_deferral;
  const std::lock_guard<std::mutex> hold(DeferralLock());
  mine.queue.push_back({context, run});
  mine.pending = static_cast<uint32_t>(mine.queue.size());
  ++g_deferred_total;
}

uint32_t TakeBackDeferredWork(uint32_t context) {
  if (g_deferred_total.load() == 0) return 0;
  uint32_t taken = 0;
  {
    const std::lock_guard<std::mutex> hold(DeferralLock());
    const auto is_context = [context](const Deferred& item) {
      return item.run != nullptr && item.context == context;
    };
    for (ThreadDeferral* deferral : Deferrals()) {
      std::vector<Deferred>& queue = deferral->queue;
      const auto kept = std::remove_if(queue.begin(), queue.end(), is_context);
      taken += static_cast<uint32_t>(queue.end() - kept);
      queue.erase(kept, queue.end());
      deferral->pending = static_cast<uint32_t>(queue.size());
      for (std::vector<Deferred>* batch : deferral->running) {
        for (Deferred& item : *batch) {
          if (!is_context(item)) continue;
          item = Deferred{0, nullptr};
          ++taken;
        }
      }
    }
    g_deferred_total -= taken;
  }
  if (taken == 0) return 0;
  // The references the deferrals held, dropped through slot 2 as their runs would have; the last
  // reference of a record being destroyed is not dropped that way (its release would destroy it a
  // second time): its destructor clears the count.
  for (uint32_t index = 0; index < taken; ++index) {
    if (foundation::GetSecondWord(context) <= 1) break;
    vdk::guest::CallMethod<void(uint32_t)>(2, context);
  }
  VDK_LOG_WARN(foundation::OnlineLog(),
               "context {:#x} destroyed with {} deferred end step(s) waiting: they do not run",
               context, taken);
  return taken;
}

}  // namespace tavo::online::connections
