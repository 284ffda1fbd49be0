// Records of the payload codecs (guest memory, big-endian): the codec base every codec starts
// with, the compression codec, and the block that names its two zlib streams.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::shared_objects {

// The codec base: class identity, two words cleared at construction, the lock that serialises
// the in-place operations, and two named statistics: the payload bytes encoded and decoded.
struct PayloadCodecRecord {
  vdk::be_u32 table;
  vdk::be_u32 words[2];
  core_runtime::CriticalSectionObject lock;
  core_runtime::NamedStatistic encoded;
  core_runtime::NamedStatistic decoded;
};
VDK_RECORD_SIZE(PayloadCodecRecord, 88);
VDK_RECORD_OFFSET(PayloadCodecRecord, lock, 12);
VDK_RECORD_OFFSET(PayloadCodecRecord, encoded, 32);
VDK_RECORD_OFFSET(PayloadCodecRecord, decoded, 60);

// The compression codec: the base, then its zlib state block (0 when it has none).
struct CompressionCodecRecord {
  PayloadCodecRecord base;
  vdk::be_u32 streams;
};
VDK_RECORD_SIZE(CompressionCodecRecord, 92);
VDK_RECORD_OFFSET(CompressionCodecRecord, streams, 88);

// The zlib state block (category 3): the inflate stream first, the deflate stream second. zlib's
// stream records hold host pointers, so each stream lives in an object of the process handle
// table and the block holds the two handles (0 for a stream that could not be set up); zlib's
// own memory comes from the framework allocator.
struct CompressionStreamsRecord {
  vdk::be_u32 inflate_stream;
  vdk::be_u32 deflate_stream;
};
VDK_RECORD_SIZE(CompressionStreamsRecord, 8);

// Method slots of the codecs' classes.
inline constexpr uint32_t kPayloadCodecDeleteSlot = 0;
inline constexpr uint32_t kPayloadCodecEncodeSlot = 1;
inline constexpr uint32_t kPayloadCodecDecodeSlot = 2;

// The framed payload's first byte: 0 stored, 1..255 compressed (the value is the size hint).
inline constexpr uint8_t kPayloadStored = 0;

}  // namespace tavo::online::shared_objects
