// The job scheduler: queueing by state, promotion, one job step, standing jobs, cancellation and
// the queued count, on the framework core's lists and timed map.
#include "online/shared_objects/jobs/job_scheduler.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/repeat_guard.h"

namespace tavo::online::shared_objects {

using connections::FrameworkCore;
using connections::TimedJobElement;
using core_runtime::AsyncOperationRecord;
using core_runtime::IntrusiveList;
using core_runtime::ListLinks;
using vdk::guest::At;

namespace {

// The job lists thread through words 3 and 4 of the job record itself. A job has one such pair of
// links, so it must be erased from its list before ScheduleJob links it into another.
constexpr ListLinks kJobLinks = ListLinks::kWords3And4;

uint32_t ListOf(uint32_t core, size_t offset) {
  return core + static_cast<uint32_t>(offset);
}

uint32_t StateOf(uint32_t job) {
  return At<AsyncOperationRecord>(job).state;
}

// Also answers true for entries whose time has not come: an unreadable job, a finished job, and,
// while drain_timers is set, a job whose early-ready slot returns non-zero. PromoteTimedJobs
// relies on this to get them out of the tree.
bool DeadlineDue(uint32_t core, uint32_t node, uint64_t now) {
  const TimedJobElement& element = At<TimedJobElement>(node + strings::kTreeElement);
  const uint32_t job = element.job;
  if (!JobReadable(job)) return true;  // dropped below
  if (At<FrameworkCore>(core).drain_timers != 0 &&
      vdk::guest::CallMethod<uint32_t(uint32_t)>(kJobReadyEarlySlot, job) != 0)
    return true;
  // Equality counts as due: a deadline of 1000 is due when `now` is 1000, but not at 999.
  return StateOf(job) == kJobFinished || element.deadline <= now;
}

// The deadline pass: due entries from the earliest, up to the first that is not due.
bool PromoteTimedJobs(uint32_t core, uint64_t now) {
  const uint32_t tree = ListOf(core, connections::kCoreTimedJobs);
  bool moved = false;
  // Taken once at the start, so the pass handles no more entries than the tree held then.
  const uint32_t bound = At<strings::OrderedTree>(tree).size;
  for (uint32_t steps = 0; steps < bound; ++steps) {
    // The earliest node is looked up afresh in each round because the erasure has changed the
    // tree. With deadlines 100, 200 and 300 and `now` 200, two entries are taken and the pass
    // stops at 300, provided that job is not due for another reason.
    const uint32_t node = EarliestTimedNode(core);
    if (node == 0 || !DeadlineDue(core, node, now)) break;
    // Copied out first: the node must not be read once it has been erased.
    const uint32_t job = At<TimedJobElement>(node + strings::kTreeElement).job;
    if (!EraseTimedNode(core, node)) break;
    if (!JobReadable(job)) continue;
    // The tree's reference moves with a Delayed job to the ready list. A job in any other state,
    // for instance one that finished while its timer ran, is not queued again, so the reference is
    // dropped instead.
    if (StateOf(job) == kJobDelayed) {
      At<AsyncOperationRecord>(job).state = kJobReady;
      ScheduleJob(core, job, false);
      moved = true;
    } else {
      ReleaseJob(job);
    }
  }
  return moved;
}

// The waiting pass: done jobs to the ready list, finished ones released, the rest polled.
bool PromoteWaitingJobs(uint32_t core) {
  const uint32_t list = ListOf(core, connections::kCoreWaitingJobs);
  bool moved = false;
  const uint32_t bound = At<IntrusiveList>(list).count;
  strings::RepeatGuard guard;
  uint32_t job = At<IntrusiveList>(list).head;
  for (uint32_t steps = 0; job != At<IntrusiveList>(list).end && steps < bound; ++steps) {
    if (guard.Seen(job)) {
      strings::ReportLoopedContainer(list);
      break;
    }
    if (!JobReadable(job)) {
      strings::ReportBrokenContainer(list);
      break;
    }
    if (StateOf(job) == kJobWaiting) {
      vdk::guest::CallMethod<void(uint32_t)>(kJobPollSlot, job);
      // The poll may have changed the state, so it is read again. A job that has just left Waiting
      // is dealt with in this same pass, not in the next one.
      if (StateOf(job) == kJobWaiting) {
        job = core_runtime::IntrusiveListNext<kJobLinks>(job);
        continue;
      }
    }
    const uint32_t state = StateOf(job);
    // Only these two states lead to an erasure, which writes through both neighbours, so the links
    // are checked just for them. A mismatch ends the pass, since the next step would follow the
    // same links.
    if ((state == kJobReady || state == kJobFinished) && !JobLinkedSoundly(list, job)) {
      strings::ReportBrokenContainer(list);
      break;
    }
    if (state == kJobReady) {
      // The successor has to be kept from the erasure, because ScheduleJob reuses the job's links
      // for the ready list.
      const uint32_t next = core_runtime::IntrusiveListErase<kJobLinks>(list, job);
      ScheduleJob(core, job, false);
      moved = true;
      job = next;
    } else if (state == kJobFinished) {
      // Unlinked before the release, which may drop the last reference and take the record and its
      // links with it.
      const uint32_t next = core_runtime::IntrusiveListErase<kJobLinks>(list, job);
      ReleaseJob(job);
      job = next;
    } else {
      // Any other state stays where it is; the pass goes on.
      job = core_runtime::IntrusiveListNext<kJobLinks>(job);
    }
  }
  return moved;
}

// The timed node after `node` in deadline order, every link read only where it lies in guest
// memory and each climb or descent no longer than a sound tree's: the head at the end, 0 when a
// link leaves guest memory or a path is too long.
uint32_t NextTimedNode(uint32_t head, uint32_t node) {
  using strings::TreeNode;
  const auto held = [](uint32_t n) { return vdk::guest::Holds<TreeNode>(n); };
  // The head stands for "no child" in the links. When there is a right subtree, the successor is
  // its leftmost node.
  uint32_t next = At<TreeNode>(node).right;
  if (!held(next)) return 0;
  if (next != head) {
    for (uint32_t depth = 0; At<TreeNode>(next).left != head; ++depth) {
      next = At<TreeNode>(next).left;
      if (depth == strings::kTreeMaxDepth || !held(next)) return 0;
    }
    return next;
  }
  // Without a right subtree the successor is the first ancestor reached from its left side. With
  // 20 as root over 10 and 30, the climb from 10 stops at 20, while the climb from 30 passes 20
  // and ends at the head.
  uint32_t parent = At<TreeNode>(node).parent;
  for (uint32_t depth = 0; parent != head; ++depth) {
    if (depth == strings::kTreeMaxDepth || !held(parent)) return 0;
    if (node != At<TreeNode>(parent).right) break;
    node = parent;
    parent = At<TreeNode>(parent).parent;
  }
  return parent;
}

}  // namespace

// --- Helpers shared with the core's runs --------------------------------------------------

bool JobReadable(uint32_t job) {
  // Shows only that a whole record's bytes lie in guest memory. It does not show that they hold a
  // job, or one that is still alive.
  return job != 0 && vdk::guest::HoldsBytes(job, sizeof(AsyncOperationRecord));
}

// Checks that an erasure would write only to records that agree with this one. In a list A, B, C,
// job B passes when A's next and C's previous are both B. A link of 0 is accepted only at an end,
// when the list's own head or tail names the job.
bool JobLinkedSoundly(uint32_t list, uint32_t job) {
  if (!JobReadable(job)) return false;
  const IntrusiveList& record = At<IntrusiveList>(list);
  const uint32_t prev = core_runtime::IntrusiveListPrev<kJobLinks>(job);
  const uint32_t next = core_runtime::IntrusiveListNext<kJobLinks>(job);
  const bool prev_sound = prev == 0 ? record.head == job
                                    : core_runtime::IntrusiveLinksHeld<kJobLinks>(prev) &&
                                          core_runtime::IntrusiveListNext<kJobLinks>(prev) == job;
  const bool next_sound = next == 0 ? record.tail == job
                                    : core_runtime::IntrusiveLinksHeld<kJobLinks>(next) &&
                                          core_runtime::IntrusiveListPrev<kJobLinks>(next) == job;
  return prev_sound && next_sound;
}

// This may drop the last reference, so a caller must not read the record afterwards unless it
// holds another one.
void ReleaseJob(uint32_t job) {
  vdk::guest::CallMethod<void(uint32_t)>(2, job);
}

void AddJobReference(uint32_t job) {
  vdk::guest::CallMethod<uint32_t(uint32_t)>(1, job);
}

// The head's left link names the leftmost node, the one with the smallest deadline, so no descent
// is needed. The result is 0 for an empty tree and for a link that leaves guest memory, and
// callers treat both as nothing to do.
uint32_t EarliestTimedNode(uint32_t core) {
  const strings::OrderedTree& tree = At<FrameworkCore>(core).scheduler.deadline_queue;
  const uint32_t head = tree.head;
  if (tree.size == 0 || !vdk::guest::Holds<strings::TreeNode>(head)) return 0;
  const uint32_t node = At<strings::TreeNode>(head).left;
  if (node == head || !vdk::guest::HoldsBytes(node, connections::kTimedJobNodeSize)) return 0;
  return node;
}

bool EraseTimedNode(uint32_t core, uint32_t node) {
  const uint32_t tree = ListOf(core, connections::kCoreTimedJobs);
  const uint32_t head = At<strings::OrderedTree>(tree).head;
  // The erasure reads the node's parent, children and successor: a node whose links leave guest
  // memory is not handed to it.
  const uint32_t parent = At<strings::TreeNode>(node).parent;
  // The successor is computed here only as a test. A result of 0 means its path is damaged, while
  // the head is a valid answer for the last node.
  if ((parent != head && !vdk::guest::Holds<strings::TreeNode>(parent)) ||
      !collections::ContainerTreeNodeSound(head, node, parent) || NextTimedNode(head, node) == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "framework core {:#x}: damaged timed jobs", core);
    return false;
  }
  // The size shows whether the erasure took place. If it is unchanged the caller is told false, so
  // it neither releases nor reschedules a job that is still in the tree.
  const uint32_t before = At<strings::OrderedTree>(tree).size;
  collections::ContainerTreeErase(tree, node);
  if (At<strings::OrderedTree>(tree).size == before) {
    VDK_LOG_WARN(foundation::OnlineLog(), "framework core {:#x}: damaged timed jobs", core);
    return false;
  }
  return true;
}

bool JobSelected(uint32_t job, uint32_t select_flags) {
  const bool marked = (select_flags & kSelectMarked) != 0;
  const bool unmarked = (select_flags & kSelectUnmarked) != 0;
  // Neither flag and both flags mean the same: no filter. With only kSelectMarked a job needs a
  // non-zero group_flag, and with only kSelectUnmarked it needs a zero one.
  if (marked == unmarked) return true;
  const bool mark = At<AsyncOperationRecord>(job).group_flag != 0;
  return marked ? mark : !mark;
}

// --- Queueing -------------------------------------------------------------------------------

void ScheduleJob(uint32_t core, uint32_t job, bool to_front) {
  // Files the job in the container that matches its state. No reference is added, so the one the
  // caller holds passes to the queue. States other than New, Ready, Waiting and Delayed are queued
  // nowhere, but the wake event is signalled on every path.
  vdk::guest::Enter<"ScheduleJob">();
  core_runtime::FrameworkScopedLock lock(connections::SchedulerLock(core));
  const uint32_t wake_events = ListOf(core, offsetof(FrameworkCore, wake_events));
  if (!JobReadable(job)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "framework core {:#x}: job {:#x} is no record", core,
                 job);
    core_runtime::SlotTableSignal(wake_events, At<FrameworkCore>(core).wake_registration);
    return;
  }
  AsyncOperationRecord& record = At<AsyncOperationRecord>(job);
  uint32_t state = record.state;
  if (state == kJobNew) {
    record.state = kJobReady;
    state = kJobReady;
  }
  if (state == kJobReady || state == kJobWaiting) {
    const uint32_t list = ListOf(
        core, state == kJobReady ? connections::kCoreReadyJobs : connections::kCoreWaitingJobs);
    // The end the job goes to is linked to it: a damaged end refuses the job (left unqueued,
    // its reference kept) rather than a write through it.
    const IntrusiveList& queue = At<IntrusiveList>(list);
    // The push links the new job to the present first or last one, so that record is about to be
    // written. An empty list, whose head equals its end value, has no such neighbour and skips the
    // check.
    const uint32_t end = to_front ? queue.head : queue.tail;
    if (queue.head != queue.end && !core_runtime::IntrusiveLinksHeld<kJobLinks>(end)) {
      strings::ReportBrokenContainer(list);
    } else if (to_front) {
      core_runtime::IntrusiveListPushFront<kJobLinks>(list, job);
    } else {
      core_runtime::IntrusiveListPushBack<kJobLinks>(list, job);
    }
  } else if (state == kJobDelayed) {
    // The delay is signed, and the casts keep the sign while widening to 64 bits. A stored
    // 0xFFFFFFFF becomes -1, so at time 5000 the deadline is 4999 and the job is due at the next
    // pass. Widening it unsigned would put the deadline over four billion units ahead.
    const int32_t delay = static_cast<int32_t>(static_cast<uint32_t>(record.delay_ms));
    const uint64_t deadline = strings::CurrentTime() + static_cast<uint64_t>(int64_t{delay});
    vdk::guest::StackLocal<TimedJobElement> element;
    element->deadline = deadline;
    element->job = job;
    const uint32_t tree = ListOf(core, connections::kCoreTimedJobs);
    // The comparison is strict, so a job with the same deadline as a queued one is filed behind it
    // and equal deadlines keep their order of arrival.
    const uint32_t node = collections::ContainerTreeInsertEqual(
        tree, element.address(), sizeof(TimedJobElement),
        [deadline](uint32_t other) { return deadline < At<TimedJobElement>(other).deadline; });
    if (node == 0)
      VDK_LOG_WARN(foundation::OnlineLog(), "framework core {:#x}: timed job {:#x} refused", core,
                   job);
  }
  core_runtime::SlotTableSignal(wake_events, At<FrameworkCore>(core).wake_registration);
}

bool PromoteDueJobs(uint32_t core) {
  // The clock is read before PromoteDueJobsAt takes its locks, so a deadline that passes while
  // this thread waits for them is left to the next call.
  return PromoteDueJobsAt(core, strings::CurrentTime());
}

bool PromoteDueJobsAt(uint32_t core, uint64_t now) {
  vdk::guest::Enter<"PromoteDueJobs">();
  // The master lock is taken before the scheduler lock, as in CancelJob, and a path taking them in
  // the opposite order could deadlock. ScheduleJob takes the scheduler lock again inside this
  // pass, so that lock has to be re-entrant.
  connections::MasterLockScope master(core);
  core_runtime::FrameworkScopedLock lock(connections::SchedulerLock(core));
  // Both results are stored first because both passes must run. Joining the calls directly with ||
  // would skip the waiting pass whenever a timed job had moved.
  const bool timed = PromoteTimedJobs(core, now);
  const bool waiting = PromoteWaitingJobs(core);
  return timed || waiting;
}

// --- Running --------------------------------------------------------------------------------

void RunJobStep(uint32_t job, uint32_t now) {
  vdk::guest::Enter<"RunJobStep">();
  AsyncOperationRecord& record = At<AsyncOperationRecord>(job);
  // `now` is the guest address of a big-endian 64-bit time, not the time itself.
  record.last_run_time = static_cast<uint64_t>(At<vdk::be_u64>(now));
  vdk::guest::CallMethod<uint32_t(uint32_t)>(kJobRunSlot, job);
  // Called only when the run left the state at Running, which is a state ScheduleJob would not
  // queue. A job that chose its next state during the run is left alone.
  if (StateOf(job) == kJobRunning) vdk::guest::CallMethod<void(uint32_t)>(kJobLeftRunningSlot, job);
  // The record is written after the job's own code has run, so a reference must be held across the
  // whole step.
  record.run_count = record.run_count + 1;
}

void RunJob(uint32_t core, uint32_t job, uint32_t now) {
  vdk::guest::Enter<"RunJob">();
  // A job that is no longer Ready is not run, but it still goes through the filing below according
  // to its state.
  if (StateOf(job) == kJobReady) {
    At<AsyncOperationRecord>(job).state = kJobRunning;
    if (At<FrameworkCore>(core).pre_run_notify != 0)
      vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kJobRunStartingSlot, job, 0u);
    RunJobStep(job, now);
  }
  // The caller's reference ends here in both cases: it is released for a finished job and handed
  // on through ScheduleJob for any other.
  if (StateOf(job) == kJobFinished)
    ReleaseJob(job);
  else
    ScheduleJob(core, job, false);
}

void RunStandingJobs(uint32_t core, uint32_t now, uint32_t select_flags) {
  vdk::guest::Enter<"RunStandingJobs">();
  const uint32_t list = ListOf(core, connections::kCoreStandingJobs);
  strings::RepeatGuard guard;
  uint32_t job = At<IntrusiveList>(list).head;
  // The count is read again at each step, unlike in the promotion passes, because the jobs run
  // inside this loop and may change the list.
  for (uint32_t steps = 0;
       job != At<IntrusiveList>(list).end && steps < At<IntrusiveList>(list).count; ++steps) {
    if (guard.Seen(job)) {
      strings::ReportLoopedContainer(list);
      return;
    }
    if (!JobReadable(job)) {
      strings::ReportBrokenContainer(list);
      return;
    }
    if (JobSelected(job, select_flags)) {
      // RunJob gives one reference away, by releasing it or by passing it to ScheduleJob, so one
      // is added for it to use up. The standing list keeps its own, which the state write after
      // the run and the step to the next job depend on.
      AddJobReference(job);
      At<AsyncOperationRecord>(job).state = kJobReady;
      RunJob(core, job, now);
      At<AsyncOperationRecord>(job).state = kJobNew;
    }
    job = core_runtime::IntrusiveListNext<kJobLinks>(job);
  }
}

// --- Cancellation and counting --------------------------------------------------------------

namespace {

// Unlinks `job` from the list at `offset` when the list holds it (the walk bounded).
bool EraseFromList(uint32_t core, size_t offset, uint32_t job) {
  const uint32_t list = ListOf(core, offset);
  // The walk comes first because the job's links alone cannot tell which list holds it: a job
  // between two neighbours would look sound when checked against any list.
  if (core_runtime::IntrusiveListWalk<kJobLinks>(list, [job](uint32_t e) { return e == job; }) == 0)
    return false;
  if (!JobLinkedSoundly(list, job)) {
    strings::ReportBrokenContainer(list);
    return false;
  }
  core_runtime::IntrusiveListErase<kJobLinks>(list, job);
  return true;
}

// The tree is ordered by deadline and not by job, so the job is found by walking from the earliest
// entry onwards. The first match is erased and its result returned.
bool EraseFromTimedJobs(uint32_t core, uint32_t job) {
  const uint32_t tree = ListOf(core, connections::kCoreTimedJobs);
  const uint32_t head = At<strings::OrderedTree>(tree).head;
  uint32_t node = EarliestTimedNode(core);
  const uint32_t bound = At<strings::OrderedTree>(tree).size;
  strings::RepeatGuard guard;
  for (uint32_t steps = 0; node != 0 && node != head && steps < bound; ++steps) {
    if (!vdk::guest::HoldsBytes(node, connections::kTimedJobNodeSize)) break;
    if (guard.Seen(node)) {
      strings::ReportLoopedContainer(tree);
      break;
    }
    if (At<TimedJobElement>(node + strings::kTreeElement).job == job)
      return EraseTimedNode(core, node);
    node = NextTimedNode(head, node);
    if (node == 0) strings::ReportBrokenContainer(tree);
  }
  return false;
}

}  // namespace

// Tries the places a job can be in turn and stops at the first hit, so one removal gives back one
// reference. The result is false, with nothing released, when the job is in none of them, for
// instance because it is already running.
bool CancelJob(uint32_t core, uint32_t job) {
  vdk::guest::Enter<"CancelJob">();
  connections::MasterLockScope master(core);
  core_runtime::FrameworkScopedLock lock(connections::SchedulerLock(core));
  FrameworkCore& record = At<FrameworkCore>(core);
  bool removed = false;
  if (EraseFromTimedJobs(core, job)) {
    core_runtime::SlotTableSignal(ListOf(core, offsetof(FrameworkCore, wake_events)),
                                  record.wake_registration);
    removed = true;
  } else if (EraseFromList(core, connections::kCoreReadyJobs, job) ||
             EraseFromList(core, connections::kCoreWaitingJobs, job) ||
             EraseFromList(core, connections::kCoreDeferredJobs, job)) {
    removed = true;
  } else if (job != 0 && record.current_job == job && record.has_current_job != 0 &&
             record.running == 0) {
    // Taken by the pass but not yet run: the pass skips it. Once it runs (a job cancelling
    // itself from its own run), its run files it again or releases the scheduler's reference, so
    // it is no longer the scheduler's to take back: releasing here would release it twice.
    record.has_current_job = 0;
    removed = true;
  }
  // Comes last because it may destroy the job. The searches above find it by address, and the
  // caller needs a reference of its own to use it afterwards.
  if (removed) ReleaseJob(job);
  return removed;
}

uint32_t CountQueuedJobs(uint32_t core) {
  vdk::guest::Enter<"CountQueuedJobs">();
  core_runtime::FrameworkScopedLock lock(connections::SchedulerLock(core));
  const FrameworkCore& record = At<FrameworkCore>(core);
  // All four counters are read under one hold of the scheduler lock. The promotion passes move
  // jobs under the same lock, so a job on its way from one queue to another is counted once.
  // Standing jobs are not in the sum.
  return record.scheduler.ready.count + record.scheduler.waiting.count +
         record.scheduler.held.count + record.scheduler.deadline_queue.size;
}

// --- Standing jobs of stopped instances ------------------------------------------------------

namespace {

// The registry's count is guest data: the instances polled are bounded.
constexpr uint32_t kMostPolledInstances = 4096;

bool g_all_instances_polling = false;

void ResetPollingSwitch() {
  g_all_instances_polling = false;
}
// Its initialiser registers the reset during static initialisation, so a framework reset turns the
// switch off again. The variable exists only for that side effect.
[[maybe_unused]] const bool g_polling_reset_registered =
    foundation::OnFrameworkReset(&ResetPollingSwitch);

}  // namespace

bool AllInstancesPolling() {
  return g_all_instances_polling;
}

void SetAllInstancesPolling(bool on) {
  g_all_instances_polling = on;
}

void RunStoppedStandingJobs() {
  vdk::guest::Enter<"RunStoppedStandingJobs">();
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (core == 0) return;
  const uint32_t pool = At<FrameworkCore>(core).pool;
  // The order of the tests matters: the pool's mode is read only after its address is known to be
  // non-zero and the record to lie in guest memory.
  if (pool == 0 || !vdk::guest::Holds<core_runtime::WorkerPoolRecord>(pool) ||
      At<core_runtime::WorkerPoolRecord>(pool).mode == 0)
    return;
  vdk::guest::StackLocal<vdk::be_u64> time;
  // Select flags of 0 make JobSelected accept every standing job, marked or not.
  RunStandingJobs(core, time.address(), 0);
}

void RunStoppedInstancesStandingJobs() {
  vdk::guest::Enter<"RunStoppedInstancesStandingJobs">();
  // With the switch off, only the instance that is current on entry is handled.
  if (!g_all_instances_polling) {
    RunStoppedStandingJobs();
    return;
  }
  const uint32_t saved = serialisation::GetCurrentInstance();
  uint32_t highest = core_runtime::GetMaxInstanceNumber();
  // This is the highest number and not a count, and numbering starts at 0. The limit of 4096
  // therefore allows numbers up to 4095, and a highest number of 4096 is already cut.
  if (highest >= kMostPolledInstances) {
    VDK_LOG_WARN(foundation::OnlineLog(), "instance registry names {} instances: {} polled",
                 uint64_t{highest} + 1, kMostPolledInstances);
    highest = kMostPolledInstances - 1;
  }
  for (uint64_t n = 0; n <= highest; ++n) {
    const uint32_t instance = static_cast<uint32_t>(n);
    // The numbers up to the highest may have gaps, so unregistered ones are passed over before the
    // current instance is switched.
    if (core_runtime::IsInstanceRegistered(instance) == 0) continue;
    // RunStoppedStandingJobs takes no instance parameter and looks up the framework core itself,
    // so the instance has to be made current before the call.
    serialisation::SetCurrentInstance(instance);
    RunStoppedStandingJobs();
  }
  // Restores what the loop has switched. Without it the caller would carry on under the last
  // instance polled.
  serialisation::SetCurrentInstance(saved);
}

}  // namespace tavo::online::shared_objects
