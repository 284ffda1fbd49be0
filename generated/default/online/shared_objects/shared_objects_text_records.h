// The log channel, the trace log ring, the sample summary and the holder of StringRecord arrays
// as they lie in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::shared_objects {

// A log channel: its table (slot 3 AppendLevelText), three owned member objects (the output
// that receives finished lines, the formatter that writes a line's decorations and message, an
// optional filter), the threshold level messages must reach to be written and a flag byte the
// constructor clears.
struct LogChannelRecord {
  vdk::be_u32 table;
  vdk::be_u32 output;
  vdk::be_u32 formatter;
  vdk::be_u32 filter;  // 0: every line accepted
  vdk::be_s32 threshold;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(LogChannelRecord, 24);
VDK_RECORD_OFFSET(LogChannelRecord, threshold, 16);
VDK_RECORD_OFFSET(LogChannelRecord, flag, 20);

// The channel's own member objects have no data: a word holding their class.
struct LogMemberRecord {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(LogMemberRecord, 4);

// The threshold a constructed channel starts with.
inline constexpr int32_t kLogChannelDefaultThreshold = 2;

// Slots of the channel and its members.
inline constexpr uint32_t kLogChannelLevelTextSlot = 3;  // (channel, buffer, capacity, level)
inline constexpr uint32_t kLogOutputWriteLineSlot = 1;   // (output, FrameworkString address)
inline constexpr uint32_t kLogFilterAcceptsSlot = 1;     // (filter, format, args, level) -> bool
inline constexpr uint32_t kLogFormatterHeadSlot = 1;     // AppendHead1..5: slots 1 to 5
inline constexpr uint32_t kLogFormatterHeadCount = 5;
inline constexpr uint32_t kLogFormatterMessageSlot = 6;  // (f, buffer, capacity, format, args)
inline constexpr uint32_t kLogFormatterTailSlot = 7;     // (formatter, buffer, capacity)

// The trace log: a ring of FrameworkString slots (a vector {first, last, end of storage}) and
// the index of the slot the next line overwrites.
struct TraceLogRecord {
  vdk::be_u32 slots_first;
  vdk::be_u32 slots_last;
  vdk::be_u32 slots_end;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(TraceLogRecord, 16);

// The slots the trace log's readers accept (0 to 39); a log made with this many matches them.
inline constexpr uint32_t kTraceLogReadableSlots = 40;

// The summary of a list of samples; 0xFFFFFFFF in mean or median is no value.
struct SampleStatsRecord {
  vdk::be_u32 min;
  vdk::be_u32 max;
  vdk::be_u32 mean;
  vdk::be_u32 median;
};
VDK_RECORD_SIZE(SampleStatsRecord, 16);

inline constexpr uint32_t kNoSample = 0xFFFFFFFFu;

// A holder of a counted StringRecord array: the element count and the array (or 0).
struct StringRecordArrayHolder {
  vdk::be_u32 count;
  vdk::be_u32 array;
};
VDK_RECORD_SIZE(StringRecordArrayHolder, 8);

}  // namespace tavo::online::shared_objects
