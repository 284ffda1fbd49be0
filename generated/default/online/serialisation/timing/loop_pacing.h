// Loop pacing: stretching each pass of a loop to a fixed period (waiting on a wake-up event set
// for the rest of it, so a signal cuts the wait short) with statistics of the passes; and the run
// operation of a job that calls one of its own members for as long as it stays Running.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::serialisation {

// The elapsed-time timer: its table, a spare u64, then the pausable stopwatch's four timing
// fields (running 0, paused 1, stopped 2).
struct ElapsedTimerRecord {
  vdk::be_u32 table;
  vdk::Pad<4> pad;
  vdk::be_u64 spare;
  strings::PausableStopwatchTimes times;
};
VDK_RECORD_SIZE(ElapsedTimerRecord, 40);

struct LoopPacerRecord {
  ElapsedTimerRecord timer;  // the current pass
  vdk::be_u8 skip_once;      // the next pass is neither paced nor counted
  vdk::Pad<3> pad0;
  vdk::be_u32 wake_events;  // the event set whose signal ends a wait early
  vdk::be_s32 period_ms;
  vdk::be_u32 total_ms;  // full passes, waits included
  vdk::be_u32 work_ms;   // measured work before waiting
  vdk::be_u32 shortest_ms;
  vdk::be_u32 longest_ms;
  vdk::be_u32 passes;
  vdk::be_u8 statistics_valid;
  vdk::Pad<3> pad1;
};
VDK_RECORD_SIZE(LoopPacerRecord, 76);
VDK_RECORD_OFFSET(LoopPacerRecord, skip_once, 40);
VDK_RECORD_OFFSET(LoopPacerRecord, period_ms, 48);
VDK_RECORD_OFFSET(LoopPacerRecord, statistics_valid, 72);

// Ends the current pass: waits out the rest of the period (unless the pass took as long or
// longer), counts the pass and starts the next one.
void PaceIteration(uint32_t pacer);

// The bound-member job: the operation base (its state and run count), then the member
// {function, offset added to the job's own address}.
struct BoundMemberJobLayout {
  static constexpr uint32_t kFunction = 56;
  static constexpr uint32_t kOffset = 60;
};
inline constexpr uint32_t kBoundMemberPrepareSlot = 11;
inline constexpr uint32_t kJobDescriptionSlot = 7;

// Prepare (slot 11), then while the job is Running: trace it (its slot 7 text) when the current
// instance's core asks, call the member, count the run, prepare again. A job that stays Running
// is run at most kBoundMemberRunLimit times per call (logged), so it cannot hold its thread for
// ever.
void RunBoundMemberJob(uint32_t job);
inline constexpr uint32_t kBoundMemberRunLimit = 1u << 20;

}  // namespace tavo::online::serialisation
