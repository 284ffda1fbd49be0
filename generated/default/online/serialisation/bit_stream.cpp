// The bit stream's construction and its writers.
#include "online/serialisation/bit_stream.h"

#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/pending_c.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/shared_objects/shared_objects_buffer_records.h"

namespace tavo::online::serialisation {
namespace {

using foundation::BitStreamRecord;
using foundation::kFirstBitIndex;
using shared_objects::PooledBufferRecord;
using vdk::guest::At;

constexpr uint32_t kNewStreamCapacity = 1024;
// The bit count is a 32-bit field: a write that would take it past this stores nothing.
constexpr uint64_t kMostBits = 0xFFFFFFFF;

// A writer's view of the stream: the record's fields read once, worked on in locals and stored
// back by Store. Bytes are reached through the buffer record, whose fields the pooled buffer's
// own operations may change in between.
class BitWriter {
 public:
  explicit BitWriter(uint32_t stream)
      : record_(At<BitStreamRecord>(stream)),
        buffer_(record_.buffer),
        position_(record_.byte_position),
        index_(std::min<uint32_t>(record_.bit_index, kFirstBitIndex)),
        count_(record_.bit_limit) {}

  void Store() {
    record_.byte_position = position_;
    record_.bit_index = index_;
    record_.bit_limit = count_;
    if (failed_) record_.error = 1;
  }

  // The cursor to the end given by the bit count.
  void ToEnd() {
    position_ = count_ / 8;
    index_ = kFirstBitIndex - count_ % 8;
  }

  // True when `bits` more bits keep the bit count within 32 bits; otherwise the write fails.
  bool Fits(uint64_t bits) {
    if (uint64_t{count_} + bits <= kMostBits) return true;
    failed_ = true;
    return false;
  }

  // The capacity made at least `needed` bytes: capacity x 1.5, or `needed` when that is larger.
  bool Grow(uint64_t needed) {
    if (buffer_ == 0 || needed > kMostBits) return Fail();
    const uint32_t capacity = At<PooledBufferRecord>(buffer_).capacity;
    if (capacity >= needed) return true;
    const uint64_t grown = uint64_t{capacity} + capacity / 2;
    const uint64_t target = std::max(grown, needed) <= kMostBits ? std::max(grown, needed) : needed;
    if (!shared_objects::PooledBufferSetCapacity(buffer_, static_cast<uint32_t>(target))) {
      return Fail();
    }
    return true;
  }

  // The cursor to the end and room for `bits` more bits (BitStreamReserveAtEnd).
  bool Reserve(uint64_t bits) {
    ToEnd();
    return Grow(uint64_t{position_} + (bits + count_ % 8) / 8 + 1);
  }

  // One bit at the cursor.
  void Bit(bool bit) {
    if (!Fits(1)) return;
    const uint32_t at = ByteAt(position_);
    if (at == 0) return;
    uint8_t* base = vdk::guest::Base();
    if (index_ == kFirstBitIndex) {
      vdk::mem::Store8(base, at, bit ? 0x80 : 0);
    } else if (bit) {
      vdk::mem::Store8(base, at, vdk::mem::Load8(base, at) | static_cast<uint8_t>(1u << index_));
    }
    if (index_ == 0) {
      ++position_;
      index_ = kFirstBitIndex;
    } else {
      --index_;
    }
    ++count_;
  }

  // Eight bits at the cursor.
  void Byte(uint8_t value) {
    if (!Fits(8)) return;
    // The next byte first: reaching it may move the storage.
    const uint32_t next = index_ == kFirstBitIndex ? 0 : ByteAt(position_ + 1);
    if (index_ != kFirstBitIndex && next == 0) return;
    const uint32_t at = ByteAt(position_);
    if (at == 0) return;
    uint8_t* base = vdk::guest::Base();
    if (index_ == kFirstBitIndex) {
      vdk::mem::Store8(base, at, value);
    } else {
      vdk::mem::Store8(base, at,
                       vdk::mem::Load8(base, at) |
                           static_cast<uint8_t>(value >> (kFirstBitIndex - index_)));
      vdk::mem::Store8(base, next, static_cast<uint8_t>(value << (index_ + 1)));
    }
    ++position_;
    count_ += 8;
  }

  // One byte appended at the end, the capacity grown for it and the byte after it first.
  void AppendByte(uint8_t value) {
    ToEnd();
    if (!Grow(uint64_t{position_} + 2)) return;
    Byte(value);
  }

  // Whole bytes copied at an aligned cursor (room already reserved).
  void AlignedBytes(uint32_t source, uint32_t count) {
    if (count == 0) return;
    if (shared_objects::PooledBufferWrite(buffer_, source, count, position_) == 0) {
      Fail();
      return;
    }
    position_ += count;
    count_ += 8 * count;
  }

  bool aligned() const { return index_ == kFirstBitIndex; }
  bool failed() const { return failed_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  // The guest address of byte `index`, the size raised to cover it and the capacity grown by
  // half when it does not hold it (the pooled buffer's byte access; the common case, a byte the
  // capacity holds, inline). 0, the write failed, when the byte cannot be had.
  uint32_t ByteAt(uint32_t index) {
    if (buffer_ == 0) {
      Fail();
      return 0;
    }
    PooledBufferRecord& buffer = At<PooledBufferRecord>(buffer_);
    const uint32_t data = buffer.data;
    if (index < buffer.capacity && data != 0) [[likely]] {
      if (index >= buffer.size) buffer.size = index + 1;
      return data + index;
    }
    const uint32_t at = shared_objects::PooledBufferByteAt(buffer_, index);
    if (at == 0 || index >= At<PooledBufferRecord>(buffer_).capacity) {
      Fail();
      return 0;
    }
    return at;
  }

  BitStreamRecord& record_;
  const uint32_t buffer_;
  uint32_t position_;
  uint32_t index_;
  uint32_t count_;
  bool failed_ = false;
};

// True when `size` source bytes lie in guest memory; otherwise logged and the stream's error set.
bool SourceHeld(uint32_t stream, uint32_t source, uint64_t size) {
  if (size == 0 || vdk::guest::HoldsBytes(source, size)) return true;
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "bit stream {:#010x}: {} source bytes at {:#010x} lie outside guest memory",
                stream, size, source);
  foundation::BitStreamSetError(stream);
  return false;
}

}  // namespace

uint32_t BitStreamInit(uint32_t stream) {
  vdk::guest::Enter<"BitStreamInit">();
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0) shared_objects::PooledBufferCreate(buffer, kNewStreamCapacity);
  BitStreamRecord& record = At<BitStreamRecord>(stream);
  record.error = 0;
  record.buffer = buffer;
  record.byte_position = 0;
  record.bit_index = kFirstBitIndex;
  record.bit_limit = 0;
  return stream;
}

void BitStreamReserveAtEnd(uint32_t stream, uint32_t bits) {
  vdk::guest::Enter<"BitStreamReserveAtEnd">();
  BitWriter writer(stream);
  writer.Reserve(bits);
  writer.Store();
}

void BitStreamWriteBit(uint32_t stream, bool bit) {
  vdk::guest::Enter<"BitStreamWriteBit">();
  BitWriter writer(stream);
  writer.Bit(bit);
  writer.Store();
}

void BitStreamAppendBit(uint32_t stream, bool bit) {
  vdk::guest::Enter<"BitStreamAppendBit">();
  BitWriter writer(stream);
  if (writer.Reserve(1)) writer.Bit(bit);
  writer.Store();
}

void BitStreamWriteByte(uint32_t stream, uint8_t value) {
  vdk::guest::Enter<"BitStreamWriteByte">();
  BitWriter writer(stream);
  writer.Byte(value);
  writer.Store();
}

void BitStreamWriteBits(uint32_t stream, uint32_t source, uint32_t bits) {
  vdk::guest::Enter<"BitStreamWriteBits">();
  BitWriter writer(stream);
  const uint32_t whole = bits / 8;
  const uint32_t rest = bits % 8;
  if (writer.Fits(bits) && writer.Reserve(bits) &&
      SourceHeld(stream, source, uint64_t{whole} + (rest != 0 ? 1 : 0))) {
    if (writer.aligned()) {
      writer.AlignedBytes(source, whole);
    } else {
      uint8_t* base = vdk::guest::Base();
      for (uint32_t i = 0; i < whole; ++i)
        writer.Byte(vdk::mem::Load8(base, source + i));
    }
    if (rest != 0) {
      const uint8_t last = vdk::mem::Load8(vdk::guest::Base(), source + whole);
      for (uint32_t mask = 0x80, n = 0; n < rest; ++n, mask >>= 1)
        writer.Bit((last & mask) != 0);
    }
  }
  writer.Store();
}

void BitStreamWriteBytes(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"BitStreamWriteBytes">();
  if (uint64_t{count} * 8 > kMostBits) {
    foundation::BitStreamSetError(stream);
    return;
  }
  BitStreamWriteBits(stream, source, count * 8);
}

void BitStreamWrite(uint32_t stream, uint32_t source, int32_t element_size, uint32_t count) {
  vdk::guest::Enter<"BitStreamWrite">();
  if (element_size <= 0 || count == 0) return;
  const auto size = static_cast<uint32_t>(element_size);
  const uint64_t total = uint64_t{size} * count;
  BitWriter writer(stream);
  if (writer.Fits(total * 8) && SourceHeld(stream, source, total)) {
    uint8_t* base = vdk::guest::Base();
    for (uint64_t element = 0; element < total; element += size) {
      // In guest memory the element is big-endian: its last byte is the least significant.
      const auto first = static_cast<uint32_t>(source + element);
      for (uint32_t i = size; i-- > 0;)
        writer.AppendByte(vdk::mem::Load8(base, first + i));
    }
  }
  writer.Store();
}

void BitStreamWriteUInt64s(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"BitStreamWriteUInt64s">();
  BitStreamWrite(stream, source, 8, count);
}

uint32_t BitStreamWriteUInt64(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"BitStreamWriteUInt64">();
  BitStreamWrite(stream, source, 8, 1);
  return stream;
}

uint32_t BitStreamWriteBuffer(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"BitStreamWriteBuffer">();
  const uint32_t size = buffer == 0 ? 0 : foundation::PooledBufferSize(buffer);
  BitWriter writer(stream);
  if (writer.Fits(32 + uint64_t{size} * 8)) {
    for (uint32_t shift = 0; shift < 32; shift += 8)
      writer.AppendByte(static_cast<uint8_t>(size >> shift));
  }
  writer.Store();
  if (size != 0 && !writer.failed()) {
    BitStreamWriteBits(stream, foundation::PooledBufferData(buffer), size * 8);
  }
  return stream;
}

}  // namespace tavo::online::serialisation
