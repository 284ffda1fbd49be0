// The bit stream's limit, clear and room test; the bit cursor's byte address.
#include "online/core_runtime/packets/bit_stream.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Keeps a bit stream's limit and cursor in step with the pooled buffer beneath it, and turns a bit
// cursor into a byte address. The buffer's size and capacity count bytes while the stream's limit
// counts bits, so conversions multiply by 8.
foundation::PooledBufferView& BufferOf(const foundation::BitStreamRecord& stream) {
  return At<foundation::PooledBufferView>(stream.buffer);
}

}  // namespace

void BitStreamSyncLimit(uint32_t stream) {
  foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(stream);
  record.bit_limit = foundation::PooledBufferSize(record.buffer) * 8u;
}

void BitStreamClear(uint32_t stream) {
  foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(stream);
  BufferOf(record).size = 0;
  record.bit_limit = 0;
  record.byte_position = 0;
  record.bit_index = foundation::kFirstBitIndex;
}

uint32_t BitStreamHasRoomToAppend(uint32_t stream, uint32_t bits) {
  const foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(stream);
  // The bit index counts down from 7 within a byte: byte 2 with index 4 gives 16 - 4 + 7 = 19 bits
  // consumed, and a cleared stream gives 0.
  const uint32_t consumed = record.byte_position * 8u - record.bit_index + 7u;
  if (consumed != record.bit_limit) return 0;
  const uint64_t room = uint64_t{BufferOf(record).capacity} * 8;
  return room >= uint64_t{consumed} + bits ? 1 : 0;
}

uint32_t BitCursorByteAddress(uint32_t cursor) {
  vdk::guest::Enter<"BitCursorByteAddress">();
  const BitCursor& record = At<BitCursor>(cursor);
  // Pointer 0x1003 with bit position 17 gives 0x1000 + 2 = 0x1002.
  return (record.bytes & ~3u) + (record.bit_position >> 3);
}

}  // namespace tavo::online::core_runtime
