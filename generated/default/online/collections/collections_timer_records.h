// The interval timer's record (guest memory, big-endian). Its first three fields are the
// interval-start layout the expiry test reads (strings/strings_timing_records.h, IntervalStart).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::collections {

// Modes: what a check after expiry does.
inline constexpr uint32_t kIntervalTimerIdle = 0;     // not reported
inline constexpr uint32_t kIntervalTimerRepeat = 1;   // reported on every later check
inline constexpr uint32_t kIntervalTimerOnce = 2;     // reported once, then reset
inline constexpr uint32_t kIntervalTimerRestart = 3;  // reported and re-armed from now

struct IntervalTimer {
  vdk::be_u32 table;
  vdk::be_s32 timeout_ms;
  vdk::be_u64 start;  // framework time of construction or arming; 0 after a reset
  vdk::be_u32 mode;
  vdk::be_u32 text;  // FrameworkString
};
VDK_RECORD_SIZE(IntervalTimer, 24);
VDK_RECORD_OFFSET(IntervalTimer, start, 8);
VDK_RECORD_OFFSET(IntervalTimer, mode, 16);
VDK_RECORD_OFFSET(IntervalTimer, text, 20);

}  // namespace tavo::online::collections
