// Records of the core runtime's small value types, as they lie in guest memory (big-endian).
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

// A cursor over a byte buffer: a bit position, then the buffer's byte pointer.
struct BitCursor {
  vdk::be_u32 bit_position;
  vdk::be_u32 bytes;
};
VDK_RECORD_SIZE(BitCursor, 8);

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

// A reference-counted object holding an IPv4 socket address after a word of its own.
struct IpAddressObject {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 word;  // not set by the constructor
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 address;
  vdk::be_u8 zero[8];
};
VDK_RECORD_SIZE(IpAddressObject, 28);
VDK_RECORD_OFFSET(IpAddressObject, family, 12);

// The fields of a connection that bound its payload: its transport settings record (whose third
// word is the datagram size limit) and whether each datagram's header counts against it. The
// connection layer keeps them side by side in its connection objects.
struct PayloadLimitFields {
  vdk::be_u32 settings;
  vdk::be_u8 counts_header;
};
VDK_RECORD_SIZE(PayloadLimitFields, 5);
inline constexpr uint32_t kTransportSettingsDatagramLimit = 8;

// The active strategy object and the default one embedded after it (one table word), which the
// pointer designates until the owner replaces it.
struct StrategySlot {
  vdk::be_u32 active;
  vdk::be_u32 default_table;
};
VDK_RECORD_SIZE(StrategySlot, 8);

// Methods of a request provider that SubmitProviderRequest calls.
inline constexpr uint32_t kProviderCreateRequestSlot = 2;
inline constexpr uint32_t kProviderSubmitSlot = 5;
inline constexpr uint32_t kProviderDiscardSlot = 6;
// The method ForwardToInnerObject calls.
inline constexpr uint32_t kInnerObjectForwardSlot = 8;

}  // namespace tavo::online::core_runtime
