// Records of the foundation's diagnostics (guest memory, big-endian): log sinks and the logger,
// the statistics accumulators, the smoothed estimators and the byte-ratio statistic.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// --- Log sinks and the logger --------------------------------------------------------------

// Every sink: its class identity; the stream and file sinks then a C runtime stream (a guest
// FILE*, or kStandardOutputStream), 0 while a file sink has no file open.
struct LogSinkRecord {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(LogSinkRecord, 4);

struct StreamLogSinkRecord {
  vdk::be_u32 table;
  vdk::be_u32 stream;
};
VDK_RECORD_SIZE(StreamLogSinkRecord, 8);

// The console C runtime's standard output stream as a sink's stream word. The runtime keeps no
// guest FILE record for it: what is written to it goes to the runtime's log (category "online").
// No guest FILE record (a heap block) can have this address.
inline constexpr uint32_t kStandardOutputStream = 0x00000001;

// Slots of a sink.
inline constexpr uint32_t kLogSinkWriteSlot = 1;

// The logger: its class identity, then three owned objects (0 or an object whose slot 0 is its
// deleting destructor); member B is the line formatter LoggerWrite drives.
struct LoggerRecord {
  vdk::be_u32 table;
  vdk::be_u32 member_a;
  vdk::be_u32 member_b;
  vdk::be_u32 member_c;
};
VDK_RECORD_SIZE(LoggerRecord, 16);

// The logger's own slot LoggerWrite calls, and the formatter's slots it calls in order.
inline constexpr uint32_t kLoggerWriteSlot = 3;
inline constexpr uint32_t kLoggerSlotCount = 4;

// --- Statistics accumulators -------------------------------------------------------------------

// Minimum, maximum, sum and count of u32 samples, embedded after three words of its owner.
struct MinMaxAccumulator {
  vdk::be_u32 minimum;
  vdk::be_u32 maximum;
  vdk::be_u32 sum;  // modulo 2^32
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(MinMaxAccumulator, 16);
// Where the accumulator lies in its owner, whose address its operations take.
inline constexpr uint32_t kMinMaxAccumulatorOffset = 12;

// --- Smoothed estimators -------------------------------------------------------------------

// 8 x the smoothed mean, 4 x the smoothed mean deviation, the last sample.
struct SmoothedEstimator {
  vdk::be_u32 scaled_mean;
  vdk::be_u32 scaled_deviation;
  vdk::be_u32 last_sample;
};
VDK_RECORD_SIZE(SmoothedEstimator, 12);

// A weighted running average of floats: the average, a word these operations leave alone, the
// weight accumulated so far.
struct RunningAverage {
  vdk::be_f32 average;
  vdk::be_u32 word;
  vdk::be_f32 total_weight;
};
VDK_RECORD_SIZE(RunningAverage, 12);

// A current count and its maximum, two consecutive words of their owner.
struct CountPair {
  vdk::be_u32 current;
  vdk::be_u32 maximum;
};
VDK_RECORD_SIZE(CountPair, 8);

// --- Byte ratio -----------------------------------------------------------------------------

// Two running byte totals (the first the divisor).
struct ByteRatioStatsRecord {
  vdk::be_u32 first_total;
  vdk::be_u32 second_total;
};
VDK_RECORD_SIZE(ByteRatioStatsRecord, 8);

}  // namespace tavo::online::foundation
