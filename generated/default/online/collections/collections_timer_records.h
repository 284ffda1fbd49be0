// The timed state's record (guest memory, big-endian); the interval timer is the same class under
// its other names. Its first three fields are the interval-start layout the expiry test reads
// (strings/timing/strings_timing_records.h, IntervalStart).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::collections {

// States (the interval timer's modes): what an update after the end does.
inline constexpr uint32_t kIntervalTimerIdle = 0;     // none: never reported
inline constexpr uint32_t kIntervalTimerRepeat = 1;   // ends once and stays ended: reported on
                                                      // every later update
inline constexpr uint32_t kIntervalTimerOnce = 2;     // reported once, then cleared
inline constexpr uint32_t kIntervalTimerRestart = 3;  // reported and set again from now

// The interval (milliseconds from the stamp, may be negative; the timer's time-out), the
// framework time the state was set (the timer's start; 0 after a clear), the state (the timer's
// mode) and a name (the timer's text).
struct TimedStateRecord {
  vdk::be_u32 table;
  vdk::be_s32 interval;
  vdk::be_u64 stamp;
  vdk::be_u32 state;
  vdk::be_u32 name;  // FrameworkString
};
VDK_RECORD_SIZE(TimedStateRecord, 24);
VDK_RECORD_OFFSET(TimedStateRecord, stamp, 8);
VDK_RECORD_OFFSET(TimedStateRecord, state, 16);
VDK_RECORD_OFFSET(TimedStateRecord, name, 20);

using IntervalTimer = TimedStateRecord;

}  // namespace tavo::online::collections
