// The job scheduler: the framework's reference-counted jobs (the asynchronous operation's record,
// core_runtime/async/async_records.h) queued by state on the framework core's lists and timed
// map (connections/core/connections_core_records.h), promoted when due or done, run one step at a time
// and filed again by the state the step leaves, cancelled, counted, and the standing jobs run by
// the polling entry points when an instance's workers are stopped.
//
// A job on a list or in the timed map holds one reference, the scheduler's: ScheduleJob takes
// over the caller's, and the scheduler releases it (slot 2) when it meets the job Finished.
// ScheduleJob takes only the scheduler lock; promotion and cancellation take the master lock and
// then the scheduler lock. Every walk over a list or the timed map is bounded by its count and by
// the loop guard, so damaged links end it.
#pragma once

#include <cstdint>

#include "online/core_runtime/async/async_records.h"

namespace tavo::online::shared_objects {

// Job states (the operation's state word).
inline constexpr uint32_t kJobNew = 0;
inline constexpr uint32_t kJobDelayed = 1;
inline constexpr uint32_t kJobWaiting = 2;
inline constexpr uint32_t kJobReady = 3;
inline constexpr uint32_t kJobRunning = 4;
inline constexpr uint32_t kJobFinished = 5;

// Job method slots beyond the reference-counted base's (0 delete, 1 AddRef, 2 Release).
inline constexpr uint32_t kJobRunSlot = core_runtime::kAsyncStepSlot;                // 3
inline constexpr uint32_t kJobPollSlot = core_runtime::kAsyncPollSlot;               // 5
inline constexpr uint32_t kJobRunStartingSlot = core_runtime::kAsyncBeforeStepSlot;  // 6
inline constexpr uint32_t kJobLeftRunningSlot = core_runtime::kAsyncEndStepSlot;     // 8
inline constexpr uint32_t kJobReadyEarlySlot = core_runtime::kAsyncIsDueSlot;        // 9

// Selection flags of the standing-job run and the scheduler's pass: 4 jobs whose selection mark
// is set, 8 jobs whose mark is clear; neither or both: every job.
inline constexpr uint32_t kSelectMarked = 0x4;
inline constexpr uint32_t kSelectUnmarked = 0x8;
bool JobSelected(uint32_t job, uint32_t select_flags);

// Queues `job` by its state under the scheduler lock (New becomes Ready; Ready and Waiting at the
// front with `to_front`, else at the back; Delayed into the timed map at now + delay; Running,
// Finished and anything above: nothing) and sets the core's wake-up event in every case.
void ScheduleJob(uint32_t core, uint32_t job, bool to_front);
// Moves due Delayed jobs and done Waiting jobs to the ready list, releases finished ones; true
// when a job was moved to the ready list.
bool PromoteDueJobs(uint32_t core);
// The same against the framework time `now` the caller has just read (a run's pass reads the
// clock once for its own time and this promotion).
bool PromoteDueJobsAt(uint32_t core, uint64_t now);
// Runs one step of a Ready job (Running, the optional start notice, RunJobStep) and files it
// again: Finished releases the scheduler's reference, anything else goes back to ScheduleJob.
// `now` is the guest address of the pass's u64 time.
void RunJob(uint32_t core, uint32_t job, uint32_t now);
// The step itself: last-run time = *now, slot 3, slot 8 when the job is still Running, run count
// + 1.
void RunJobStep(uint32_t job, uint32_t now);
// Runs each standing job selected by `select_flags` once (AddRef, Ready, RunJob, New). No lock.
void RunStandingJobs(uint32_t core, uint32_t now, uint32_t select_flags);
// Takes `job` back from the timed map, the ready, waiting or deferred list, or as the current
// job, and releases the scheduler's reference; false when the scheduler did not hold it.
bool CancelJob(uint32_t core, uint32_t job);
// Under the scheduler lock: the counts of the ready, waiting and standing lists and the timed
// map, summed modulo 2^32.
uint32_t CountQueuedJobs(uint32_t core);

// Helpers of the scheduler's walks (also the core's runs): a job whose operation base lies in
// guest memory; slot 2 (Release) and slot 1 (AddRef); the timed map's earliest node (0 when empty
// or damaged) and its erasure (false, logged, when the tree refuses it).
bool JobReadable(uint32_t job);
// Whether `job` may be unlinked from `list` (the core's list at that address): a readable job
// whose neighbours lie in guest memory and link back to it, the head when it has no previous job
// and the tail when it has no next one. Links that fail this were damaged, or name a job already
// taken out (a loop back to it): unlinking there would write through them or hand the job on a
// second time, so the walks end instead.
bool JobLinkedSoundly(uint32_t list, uint32_t job);
void ReleaseJob(uint32_t job);
void AddJobReference(uint32_t job);
uint32_t EarliestTimedNode(uint32_t core);
bool EraseTimedNode(uint32_t core, uint32_t node);

// The polling entry points' run of standing jobs for instances whose workers are stopped: the
// current instance's, or with the all-instances switch every registered instance's in turn (the
// calling thread's instance switched for each, then back).
void RunStoppedStandingJobs();
void RunStoppedInstancesStandingJobs();
// The all-instances polling switch (off at start and after a framework reset).
bool AllInstancesPolling();
void SetAllInstancesPolling(bool on);

}  // namespace tavo::online::shared_objects
