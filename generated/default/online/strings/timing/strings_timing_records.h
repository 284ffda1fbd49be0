// Records of the framework's clock and timing (guest memory, big-endian): stopwatches, wait
// timers, sample statistics and the time fields of other objects. FrameworkTime is a u64 of
// milliseconds; 64-bit fields sit at 8-byte offsets as on the console.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

// A stopwatch: a first u64 (the performance counter in microseconds when restarted with
// StopwatchRestart, else 0) and the framework time it was started at.
struct Stopwatch {
  vdk::be_u64 fine_start;
  vdk::be_u64 start;
};
VDK_RECORD_SIZE(Stopwatch, 16);

// The record behind every bounded wait: its table word, what an expired step does (1 go on,
// 2 report and stop), the time-out (-1 never), the start, the last elapsed milliseconds, the
// poll interval and the expired byte.
inline constexpr uint16_t kWaitTimerGoOn = 1;
inline constexpr uint16_t kWaitTimerFail = 2;
struct WaitTimer {
  vdk::be_u32 table;
  vdk::be_u16 on_timeout;
  vdk::Pad<2> pad0;
  vdk::be_s32 timeout_ms;
  vdk::Pad<4> pad1;
  vdk::be_u64 start;
  vdk::be_u32 elapsed_ms;
  vdk::be_u32 poll_interval_ms;
  vdk::be_u8 expired;
  vdk::Pad<7> pad2;
};
VDK_RECORD_SIZE(WaitTimer, 40);
VDK_RECORD_OFFSET(WaitTimer, start, 16);
VDK_RECORD_OFFSET(WaitTimer, expired, 32);

// A named running summary of u64 samples (compared unsigned).
struct SampleStatistics {
  vdk::be_u64 sum_of_squares;
  vdk::be_u64 sum;
  vdk::be_u64 minimum;
  vdk::be_u64 maximum;
  vdk::be_u64 last;
  vdk::be_u64 created;
  vdk::be_u32 count;
  vdk::be_u32 period_ms;  // 0: no period
  vdk::be_u32 name;       // a FrameworkString
  vdk::be_u8 cleared;     // cleared by the constructor
  vdk::Pad<1> pad0;
  vdk::be_u16 period_index;
  vdk::be_u32 id;
  vdk::Pad<4> pad1;
};
VDK_RECORD_SIZE(SampleStatistics, 72);
VDK_RECORD_OFFSET(SampleStatistics, count, 48);
VDK_RECORD_OFFSET(SampleStatistics, period_index, 62);

// The four timing fields of the message layer's pausable stopwatch, in this order; its
// operations take the address of the first.
inline constexpr uint32_t kPausableRunning = 0;
inline constexpr uint32_t kPausablePaused = 1;
inline constexpr uint32_t kPausableStopped = 2;
struct PausableStopwatchTimes {
  vdk::be_u64 start_time;
  vdk::be_u64 resumed_at;  // from start_time to the start of the current running stretch
  vdk::be_u32 accumulated;
  vdk::be_u32 state;
};
VDK_RECORD_SIZE(PausableStopwatchTimes, 24);

// An interval and when it started, as a periodic timer keeps them after its table word; tested by
// IntervalDue.
struct IntervalStart {
  vdk::be_u32 table;
  vdk::be_s32 interval_ms;
  vdk::be_u64 start;
};
VDK_RECORD_SIZE(IntervalStart, 16);

// An interval with its next due time and a deadline, as connection-side objects embed them.
struct IntervalSchedule {
  vdk::be_s32 interval_ms;
  vdk::Pad<4> pad;
  vdk::be_u64 next_due;
  vdk::be_u64 deadline;
};
VDK_RECORD_SIZE(IntervalSchedule, 24);

// One moment twice: the performance counter in microseconds and the framework time.
struct PreciseTimeStamp {
  vdk::be_u64 microseconds;
  vdk::be_u64 milliseconds;
};
VDK_RECORD_SIZE(PreciseTimeStamp, 16);

}  // namespace tavo::online::strings
