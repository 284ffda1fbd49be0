// The framework core (one per framework instance), as it lies in guest memory (big-endian,
// 32-bit guest pointers): the master lock, the job scheduler's members (its lock, four job lists,
// the timed jobs ordered by deadline), the wake-up event set, the worker pool it owns, the
// instance number and the statistics of its scheduler runs.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/strings_timing_records.h"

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

struct FrameworkCore {
  vdk::be_u32 table;
  vdk::be_u32 current_job;     // taken from ready_jobs for running (one reference held), or 0
  vdk::be_u8 has_current_job;  // 1 while current_job is to be run; cancelling clears it
  vdk::Pad<3> pad0;
  vdk::be_u32 pool;  // the owned worker pool (core_runtime::WorkerPoolRecord)
  core_runtime::SlotEventTable wake_events;   // one auto-reset event
  vdk::be_u32 wake_registration;              // this core's registration in wake_events
  core_runtime::CriticalSectionObject master_lock;
  core_runtime::CriticalSectionObject scheduler_lock;
  core_runtime::IntrusiveList ready_jobs;     // state 3
  core_runtime::IntrusiveList waiting_jobs;   // state 2, polled by every promotion
  core_runtime::IntrusiveList standing_jobs;  // revisited by every run
  core_runtime::IntrusiveList deferred_jobs;  // skipped by the current pass
  strings::OrderedTree timed_jobs;            // deadline -> job, equal deadlines in order
  vdk::be_u8 drain_timers;                    // ask each timed job (slot 9) whether it may run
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
VDK_RECORD_SIZE(FrameworkCore, 392);
VDK_RECORD_OFFSET(FrameworkCore, has_current_job, 8);
VDK_RECORD_OFFSET(FrameworkCore, pool, 12);
VDK_RECORD_OFFSET(FrameworkCore, wake_events, 16);
VDK_RECORD_OFFSET(FrameworkCore, wake_registration, 52);
VDK_RECORD_OFFSET(FrameworkCore, master_lock, 56);
VDK_RECORD_OFFSET(FrameworkCore, scheduler_lock, 76);
VDK_RECORD_OFFSET(FrameworkCore, ready_jobs, 96);
VDK_RECORD_OFFSET(FrameworkCore, waiting_jobs, 112);
VDK_RECORD_OFFSET(FrameworkCore, standing_jobs, 128);
VDK_RECORD_OFFSET(FrameworkCore, deferred_jobs, 144);
VDK_RECORD_OFFSET(FrameworkCore, timed_jobs, 160);
VDK_RECORD_OFFSET(FrameworkCore, drain_timers, 168);
VDK_RECORD_OFFSET(FrameworkCore, run_time_stats, 176);
VDK_RECORD_OFFSET(FrameworkCore, instance_number, 264);
VDK_RECORD_OFFSET(FrameworkCore, run_gate, 268);
VDK_RECORD_OFFSET(FrameworkCore, run_interval_stats, 288);
VDK_RECORD_OFFSET(FrameworkCore, run_stopwatch, 360);
VDK_RECORD_OFFSET(FrameworkCore, has_run, 384);
VDK_RECORD_OFFSET(FrameworkCore, trace_jobs, 388);

// The master-lock argument the framework root builds its core with.
inline constexpr uint32_t kRootMasterLockArgument = 8;
// The scheduler lock's argument.
inline constexpr uint32_t kSchedulerLockArgument = 16;

}  // namespace tavo::online::connections
