// The framework core (one per framework instance), as it lies in guest memory (big-endian,
// 32-bit guest pointers): the master lock, the job scheduler's members (its lock, four job lists,
// the timed jobs ordered by deadline), the wake-up event set, the worker pool it owns, the
// instance number and the statistics of its scheduler runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/strings/jobs/strings_async_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::connections {

// Brackets every scheduler run and remembers the thread inside it: the thread id (0 when none),
// the entry depth, a word 1 and a spare word, as construction sets them (0, 0, 1, 0).
struct RunGate {
  vdk::be_u32 thread_id;
  vdk::be_u32 depth;
  vdk::be_u32 word;
  vdk::be_u32 spare;
};
VDK_RECORD_SIZE(RunGate, 16);

// One element of the timed jobs (a multimap node's element from +16): the deadline in framework
// milliseconds and the job.
struct TimedJobElement {
  vdk::be_u64 deadline;
  vdk::be_u32 job;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(TimedJobElement, 16);
inline constexpr uint32_t kTimedJobNodeSize = strings::kTreeElement + 16;

// The scheduler's members are the job scheduler's queues as the strings layer's job queries
// read them (strings::JobSchedulerQueues): the scheduler lock (a recursive critical section's
// holder), the ready, waiting, standing (the queries' held list) and deferred lists, and the timed
// jobs (the queries' deadline queue).
struct FrameworkCore {
  vdk::be_u32 table;
  vdk::be_u32 current_job;     // taken from the ready jobs for running (one reference held), or 0
  vdk::be_u8 has_current_job;  // 1 while current_job is to be run; cancelling clears it
  vdk::Pad<3> pad0;
  vdk::be_u32 pool;  // the owned worker pool (core_runtime::WorkerPoolRecord)
  core_runtime::SlotEventTable wake_events;  // one auto-reset event
  vdk::be_u32 wake_registration;             // this core's registration in wake_events
  core_runtime::CriticalSectionObject master_lock;
  strings::JobSchedulerQueues scheduler;
  vdk::be_u8 drain_timers;  // ask each timed job (slot 9) whether it may run
  vdk::Pad<7> pad1;
  strings::SampleStatistics run_time_stats;
  vdk::be_u64 values[2];
  vdk::be_u32 instance_number;
  RunGate run_gate;
  vdk::Pad<4> pad2;
  strings::SampleStatistics run_interval_stats;
  strings::Stopwatch run_stopwatch;
  vdk::be_u64 value3;
  vdk::be_u8 has_run;
  vdk::be_u8 pre_run_notify;     // a job's slot 6 is called with 0 before it runs
  vdk::be_u8 running;            // 1 while RunCurrentJob runs a job
  vdk::be_u8 current_job_plain;  // the running job's selection mark
  vdk::be_u8 trace_jobs;         // bound-member jobs are traced before each run
  vdk::Pad<3> pad3;
};
VDK_RECORD_SIZE(FrameworkCore, 376);
VDK_RECORD_OFFSET(FrameworkCore, has_current_job, 8);
VDK_RECORD_OFFSET(FrameworkCore, pool, 12);
VDK_RECORD_OFFSET(FrameworkCore, wake_events, 16);
VDK_RECORD_OFFSET(FrameworkCore, wake_registration, 52);
VDK_RECORD_OFFSET(FrameworkCore, master_lock, 56);
VDK_RECORD_OFFSET(FrameworkCore, scheduler, 76);
VDK_RECORD_OFFSET(FrameworkCore, drain_timers, 152);
VDK_RECORD_OFFSET(FrameworkCore, run_time_stats, 160);
VDK_RECORD_OFFSET(FrameworkCore, instance_number, 248);
VDK_RECORD_OFFSET(FrameworkCore, run_gate, 252);
VDK_RECORD_OFFSET(FrameworkCore, run_interval_stats, 272);
VDK_RECORD_OFFSET(FrameworkCore, run_stopwatch, 344);
VDK_RECORD_OFFSET(FrameworkCore, has_run, 368);
VDK_RECORD_OFFSET(FrameworkCore, trace_jobs, 372);

// Offsets of the scheduler's members in the core.
inline constexpr uint32_t kCoreScheduler = offsetof(FrameworkCore, scheduler);
inline constexpr uint32_t kCoreReadyJobs =
    kCoreScheduler + offsetof(strings::JobSchedulerQueues, ready);
inline constexpr uint32_t kCoreWaitingJobs =
    kCoreScheduler + offsetof(strings::JobSchedulerQueues, waiting);
inline constexpr uint32_t kCoreStandingJobs =
    kCoreScheduler + offsetof(strings::JobSchedulerQueues, held);
inline constexpr uint32_t kCoreDeferredJobs =
    kCoreScheduler + offsetof(strings::JobSchedulerQueues, fourth);
inline constexpr uint32_t kCoreTimedJobs =
    kCoreScheduler + offsetof(strings::JobSchedulerQueues, deadline_queue);

// The master-lock argument the framework root builds its core with.
inline constexpr uint32_t kRootMasterLockArgument = 8;

}  // namespace tavo::online::connections
