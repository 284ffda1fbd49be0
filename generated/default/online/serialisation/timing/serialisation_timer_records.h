// Records of the framework's elapsed-time timers, as they lie in guest memory (big-endian).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::serialisation {

// An elapsed-time timer (40 bytes): its class, a word nobody reads (0 from the constructor), and
// the pausable stopwatch's four timing fields (the start time, fixed at construction; the offset
// not counted; the accumulated milliseconds; the state 0 running, 1 paused, 2 stopped). Rate
// tickers embed one as their timing record.
struct ElapsedTimer {
  vdk::be_u32 table;
  vdk::Pad<4> pad;
  vdk::be_u64 unused;
  strings::PausableStopwatchTimes times;
};
VDK_RECORD_SIZE(ElapsedTimer, 40);
VDK_RECORD_OFFSET(ElapsedTimer, unused, 8);
VDK_RECORD_OFFSET(ElapsedTimer, times, 16);

}  // namespace tavo::online::serialisation
