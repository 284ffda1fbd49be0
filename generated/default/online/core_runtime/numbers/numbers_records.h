// Records of the core runtime's value types, as they lie in guest memory (big-endian): the
// smoothed average, the float block, the byte array.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::core_runtime {

// An average that starts as the plain mean of its samples and, once the smoothing weights
// added reach 1, moves `smoothing` of the way towards each new sample.
struct SmoothedAverage {
  vdk::be_f32 average;
  vdk::be_f32 smoothing;
  vdk::be_f32 total_weight;  // the sum of `smoothing` over the samples so far
};
VDK_RECORD_SIZE(SmoothedAverage, 12);

// A word, four floats, a word FloatBlockReset keeps, one more float.
struct FloatBlock {
  vdk::be_u32 first;
  vdk::be_f32 values[4];
  vdk::be_u32 kept;
  vdk::be_f32 last;
};
VDK_RECORD_SIZE(FloatBlock, 28);
VDK_RECORD_OFFSET(FloatBlock, kept, 20);

// A reference-counted byte array: table, count, then its bytes' first, last and storage end.
struct ByteArrayRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 storage_end;
};
VDK_RECORD_SIZE(ByteArrayRecord, 20);

// The array's byte count; an array whose last lies below its first holds nothing.
inline uint32_t ByteArrayLength(const ByteArrayRecord& array) {
  const uint32_t first = array.first;
  const uint32_t last = array.last;
  return last >= first ? last - first : 0u;
}

}  // namespace tavo::online::core_runtime
