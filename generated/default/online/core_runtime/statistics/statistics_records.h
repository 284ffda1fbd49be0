// Records of the framework's rate meters, as they lie in guest memory (big-endian, 32-bit guest
// pointers, laid out as the console's compiler aligns them).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::core_runtime {

inline constexpr uint32_t kRateMeterBuckets = 10;

// A rate meter: its links in the process-wide meter registry (an IntrusiveList, links in words 1
// and 2), the serial it was registered with, its name, ten buckets of the last window, the
// window's extremes and sum, the running total, and its times. Every field is guarded by
// StatisticsLock.
struct RateMeterRecord {
  vdk::be_u32 next;
  vdk::be_u32 prev;
  vdk::be_u32 serial;
  vdk::be_u32 name;  // FrameworkString
  vdk::be_u32 word;
  vdk::be_u32 buckets[kRateMeterBuckets];
  vdk::be_u32 window_min;  // 0xFFFFFFFF until the first recording
  vdk::be_u32 window_max;
  vdk::be_u32 window_sum;
  vdk::be_u32 total;
  vdk::Pad<4> pad0;
  vdk::be_u64 last_time;
  vdk::be_u64 start_time;
  vdk::be_u64 window;  // milliseconds; 1000 from the constructor
  vdk::be_u8 flag1;
  vdk::be_u8 skip_lock_on_registration;
  vdk::Pad<6> pad1;
};
VDK_RECORD_SIZE(RateMeterRecord, 112);
VDK_RECORD_OFFSET(RateMeterRecord, serial, 8);
VDK_RECORD_OFFSET(RateMeterRecord, buckets, 20);
VDK_RECORD_OFFSET(RateMeterRecord, total, 72);
VDK_RECORD_OFFSET(RateMeterRecord, last_time, 80);
VDK_RECORD_OFFSET(RateMeterRecord, window, 96);

}  // namespace tavo::online::core_runtime
