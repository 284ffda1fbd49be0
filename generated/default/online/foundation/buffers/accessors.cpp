// Accessors of the framework's byte buffer and of its byte and bit cursors.
#include "online/foundation/buffers/accessors.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <vdk/guest/guest.h>

#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

PooledBufferView& Buffer(uint32_t buffer) {
  return At<PooledBufferView>(buffer);
}

MessageStreamRecord& Stream(uint32_t stream) {
  return At<MessageStreamRecord>(stream);
}

BitStreamRecord& Bits(uint32_t stream) {
  return At<BitStreamRecord>(stream);
}

// Whether `length` guest bytes at a and b are equal.
bool BytesEqual(uint32_t a, uint32_t b, uint32_t length) {
  uint8_t* base = vdk::guest::Base();
  for (uint32_t i = 0; i < length; ++i) {
    if (vdk::mem::Load8(base, a + i) != vdk::mem::Load8(base, b + i)) return false;
  }
  return true;
}

}  // namespace

uint32_t PooledBufferData(uint32_t buffer) {
  return Buffer(buffer).data;
}

uint32_t PooledBufferDataAt(uint32_t buffer, uint32_t offset) {
  return Buffer(buffer).data + offset;
}

uint32_t PooledBufferSize(uint32_t buffer) {
  PooledBufferView& record = Buffer(buffer);
  if (record.capacity < record.size) record.size = static_cast<uint32_t>(record.capacity);
  return record.size;
}

uint32_t PooledBufferCapacity(uint32_t buffer) {
  return Buffer(buffer).capacity;
}

void PooledBufferSetSize(uint32_t buffer, uint32_t n) {
  Buffer(buffer).size = n;
}

void PooledBufferClear(uint32_t buffer) {
  Buffer(buffer).size = 0;
}

uint32_t PooledBufferDropLast(uint32_t buffer) {
  // An empty buffer has no last byte: its size must not wrap to 0xFFFFFFFF, which the next size
  // query would cut to the capacity, making every stale byte readable.
  const uint32_t held = PooledBufferSize(buffer);
  if (held == 0) return 0;
  Buffer(buffer).size = held - 1;
  return held - 1;
}

bool PooledBufferEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"PooledBufferEquals">();
  const PooledBufferView& left = Buffer(a);
  const PooledBufferView& right = Buffer(b);
  if (left.size != right.size) return false;
  // Bytes beyond either capacity were never the buffer's: the comparison stops at the smaller.
  const uint32_t length =
      std::min({static_cast<uint32_t>(left.size), static_cast<uint32_t>(left.capacity),
                static_cast<uint32_t>(right.capacity)});
  return BytesEqual(left.data, right.data, length);
}

uint8_t MessageChecksumOfBytes(std::span<const uint8_t> bytes, uint8_t seed) {
  uint32_t sum = 0;
  const size_t groups = bytes.size() / 4;
  for (size_t g = 0; g < groups; ++g) {
    const uint8_t* at = bytes.data() + 4 * g;
    if constexpr (std::endian::native == std::endian::little) {
      uint32_t word;  // the four bytes as one little-endian load
      std::memcpy(&word, at, 4);
      sum += word;
    } else {
      sum += static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
             static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    }
  }
  uint8_t tail = seed;
  for (size_t i = 4 * groups; i < bytes.size(); ++i) tail = static_cast<uint8_t>(tail + bytes[i]);
  return static_cast<uint8_t>((sum & 0xFF) + (sum >> 8 & 0xFF) + (sum >> 16 & 0xFF) + (sum >> 24) +
                              tail);
}

uint8_t MessageChecksum(uint32_t data, uint32_t length, uint8_t seed) {
  vdk::guest::Enter<"MessageChecksum">();
  uint8_t* base = vdk::guest::Base();
  // Below the physical view the bytes lie contiguous at base + data: the same sums over host
  // bytes, without the per-byte edge test.
  if (length != 0 && uint64_t{data} + length <= vdk::mem::kPhysicalViewStart)
    return MessageChecksumOfBytes(std::span<const uint8_t>(base + data, length), seed);
  uint32_t sum = 0;
  const uint32_t groups = length / 4;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t at = data + 4 * g;
    sum += static_cast<uint32_t>(vdk::mem::Load8(base, at)) |
           static_cast<uint32_t>(vdk::mem::Load8(base, at + 1)) << 8 |
           static_cast<uint32_t>(vdk::mem::Load8(base, at + 2)) << 16 |
           static_cast<uint32_t>(vdk::mem::Load8(base, at + 3)) << 24;
  }
  uint8_t tail = seed;
  for (uint32_t i = 4 * groups; i < length; ++i) {
    tail = static_cast<uint8_t>(tail + vdk::mem::Load8(base, data + i));
  }
  return static_cast<uint8_t>((sum & 0xFF) + (sum >> 8 & 0xFF) + (sum >> 16 & 0xFF) + (sum >> 24) +
                              tail);
}

uint8_t PooledBufferChecksum(uint32_t buffer, uint32_t length, uint8_t seed) {
  vdk::guest::Enter<"PooledBufferChecksum">();
  // A length from a header is never trusted past the bytes the buffer holds.
  const uint32_t bounded = std::min(length, PooledBufferSize(buffer));
  return MessageChecksum(Buffer(buffer).data, bounded, seed);
}

uint32_t MessageStreamCopyInit(uint32_t stream, uint32_t other) {
  vdk::guest::Enter<"MessageStreamCopyInit">();
  const MessageStreamRecord source = Stream(other);
  Stream(stream) = source;
  RefCountedAddRefCall(source.buffer);
  return stream;
}

void ResetHeldReference(uint32_t stream) {
  vdk::guest::Enter<"ResetHeldReference">();
  // A stream whose construction got no buffer holds none: nothing to release.
  if (const uint32_t buffer = Stream(stream).buffer; buffer != 0) RefCountedReleaseCall(buffer);
  Stream(stream).buffer = 0;
}

uint32_t MessageStreamGetBuffer(uint32_t stream) {
  return Stream(stream).buffer;
}

uint32_t MessageStreamGetPosition(uint32_t stream) {
  return Stream(stream).position;
}

uint32_t MessageStreamSize(uint32_t stream) {
  return PooledBufferSize(Stream(stream).buffer);
}

uint32_t MessageStreamCapacity(uint32_t stream) {
  return PooledBufferCapacity(Stream(stream).buffer);
}

void MessageStreamRewind(uint32_t stream) {
  Stream(stream).error = 0;
  Stream(stream).position = 0;
}

void MessageStreamClear(uint32_t stream) {
  Buffer(Stream(stream).buffer).size = 0;
  MessageStreamRewind(stream);
}

bool MessageStreamSetLength(uint32_t stream, uint32_t n) {
  PooledBufferView& buffer = Buffer(Stream(stream).buffer);
  if (buffer.capacity < n) return false;
  buffer.size = n;
  return true;
}

bool MessageStreamRequireBytes(uint32_t stream, uint32_t n) {
  MessageStreamRecord& record = Stream(stream);
  // A stream whose construction got no buffer has no message: every read of it fails.
  if (record.buffer == 0) {
    record.error = 1;
    return false;
  }
  // The readable bytes end at the size, and never past the capacity (a raw store may leave the
  // size above it). A position past that end has nothing left: its remainder must not wrap.
  const PooledBufferView& buffer = Buffer(record.buffer);
  const uint32_t end =
      std::min(static_cast<uint32_t>(buffer.size), static_cast<uint32_t>(buffer.capacity));
  const uint32_t position = record.position;
  if (position > end || end - position < n) {
    record.error = 1;
    return false;
  }
  return true;
}

bool MessageStreamSeek(uint32_t stream, uint32_t pos) {
  if (MessageStreamSize(stream) < pos) return false;
  Stream(stream).position = pos;
  return true;
}

void MessageStreamSetError(uint32_t stream) {
  Stream(stream).error = 1;
}

bool MessageStreamEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"MessageStreamEquals">();
  const uint32_t left = Stream(a).buffer;
  const uint32_t right = Stream(b).buffer;
  const uint32_t size = PooledBufferSize(left);
  if (size != PooledBufferSize(right)) return false;
  if (PooledBufferCapacity(left) != PooledBufferCapacity(right)) return false;
  return BytesEqual(Buffer(left).data, Buffer(right).data, size);
}

void BitStreamReset(uint32_t stream) {
  BitStreamRecord& record = Bits(stream);
  record.error = 0;
  record.bit_limit = 0;
  record.byte_position = 0;
  record.bit_index = kFirstBitIndex;
}

void BitStreamSeekBit(uint32_t stream, uint32_t bit) {
  Bits(stream).byte_position = bit / 8;
  Bits(stream).bit_index = kFirstBitIndex - bit % 8;
}

uint32_t BitStreamBitPosition(uint32_t stream) {
  const BitStreamRecord& record = Bits(stream);
  return record.byte_position * 8 + kFirstBitIndex - record.bit_index;
}

bool BitStreamCanRead(uint32_t stream, uint32_t n) {
  // Position and count compared apart: their 32-bit sum could wrap below the limit.
  const uint32_t limit = Bits(stream).bit_limit;
  const uint32_t position = BitStreamBitPosition(stream);
  return position <= limit && n <= limit - position;
}

uint32_t BitStreamBitLimit(uint32_t stream) {
  return Bits(stream).bit_limit;
}

void BitStreamSetError(uint32_t stream) {
  Bits(stream).error = 1;
}

uint16_t SwapBytes16InPlace(uint32_t pointer) {
  uint8_t* base = vdk::guest::Base();
  const uint16_t value = __builtin_bswap16(vdk::mem::Load16(base, pointer));
  vdk::mem::Store16(base, pointer, value);
  return value;
}

uint32_t SwapBytes32InPlace(uint32_t pointer) {
  uint8_t* base = vdk::guest::Base();
  const uint32_t value = __builtin_bswap32(vdk::mem::Load32(base, pointer));
  vdk::mem::Store32(base, pointer, value);
  return value;
}

uint64_t SwapBytes64InPlace(uint32_t pointer) {
  uint8_t* base = vdk::guest::Base();
  const uint64_t value = __builtin_bswap64(vdk::mem::Load64(base, pointer));
  vdk::mem::Store64(base, pointer, value);
  return value;
}

int32_t HighestSetBit(uint32_t value) {
  return value == 0 ? -1 : 31 - __builtin_clz(value);
}

}  // namespace tavo::online::foundation
