// The bit stream's construction and its writers.
#include "online/serialisation/streams/bit_stream.h"

#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::serialisation {
namespace {

using foundation::BitStreamRecord;
using foundation::kFirstBitIndex;
using shared_objects::PooledBufferRecord;
using vdk::guest::At;

constexpr uint32_t kNewStreamCapacity = 1024;
// The bit count is a 32-bit field: a write that would take it past this stores nothing.
constexpr uint64_t kMostBits = 0xFFFFFFFF;

// A writer's view of the stream: the record's fields and the buffer's data, size and capacity
// read once, worked on in locals and stored back by Store. The buffer's fields are handed back
// before any pooled buffer operation runs and read again after it.
class BitWriter {
 public:
  explicit BitWriter(uint32_t stream)
      : record_(At<BitStreamRecord>(stream)),
        base_(vdk::guest::Base()),
        buffer_(record_.buffer),
        position_(record_.byte_position),
        index_(std::min<uint32_t>(record_.bit_index, kFirstBitIndex)),
        count_(record_.bit_limit) {
    Reload();
  }

  void Store() {
    Sync();
    record_.byte_position = position_;
    record_.bit_index = index_;
    record_.bit_limit = count_;
    if (failed_) record_.error = 1;
  }

  // The cursor to the end given by the bit count.
  [[gnu::always_inline]] void ToEnd() {
    position_ = count_ / 8;
    index_ = kFirstBitIndex - count_ % 8;
  }

  // True when `bits` more bits keep the bit count within 32 bits; otherwise the write fails.
  [[gnu::always_inline]] bool Fits(uint64_t bits) {
    if (uint64_t{count_} + bits <= kMostBits) return true;
    return Fail();
  }

  // The capacity made at least `needed` bytes: capacity x 1.5, or `needed` when that is larger.
  [[gnu::always_inline]] bool Grow(uint64_t needed) {
    if (capacity_ >= needed) [[likely]]
      return true;
    return GrowStorage(needed);
  }
  [[gnu::noinline]] bool GrowStorage(uint64_t needed) {
    if (buffer_ == 0 || needed > kMostBits) return Fail();
    const uint64_t grown = uint64_t{capacity_} + capacity_ / 2;
    const uint64_t target = std::max(grown, needed) <= kMostBits ? std::max(grown, needed) : needed;
    Sync();
    const bool grew =
        shared_objects::PooledBufferSetCapacity(buffer_, static_cast<uint32_t>(target));
    Reload();
    return grew ? true : Fail();
  }

  // The cursor to the end and room for `bits` more bits (BitStreamReserveAtEnd).
  [[gnu::always_inline]] bool Reserve(uint64_t bits) {
    ToEnd();
    return Grow(uint64_t{position_} + (bits + count_ % 8) / 8 + 1);
  }

  // One bit at the cursor.
  [[gnu::always_inline]] void Bit(bool bit) {
    if (!Fits(1)) return;
    const uint32_t at = ByteAt(position_);
    if (at == 0) return;
    if (index_ == kFirstBitIndex) {
      vdk::mem::Store8(base_, at, bit ? 0x80 : 0);
    } else if (bit) {
      vdk::mem::Store8(base_, at, vdk::mem::Load8(base_, at) | static_cast<uint8_t>(1u << index_));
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
  [[gnu::always_inline]] void Byte(uint8_t value) {
    if (!Fits(8)) return;
    // The next byte first: reaching it may move the storage.
    const uint32_t next = index_ == kFirstBitIndex ? 0 : ByteAt(position_ + 1);
    if (index_ != kFirstBitIndex && next == 0) return;
    const uint32_t at = ByteAt(position_);
    if (at == 0) return;
    if (index_ == kFirstBitIndex) {
      vdk::mem::Store8(base_, at, value);
    } else {
      vdk::mem::Store8(
          base_, at,
          vdk::mem::Load8(base_, at) | static_cast<uint8_t>(value >> (kFirstBitIndex - index_)));
      vdk::mem::Store8(base_, next, static_cast<uint8_t>(value << (index_ + 1)));
    }
    ++position_;
    count_ += 8;
  }

  // One byte appended at the end, the capacity grown for it and the byte after it first.
  [[gnu::always_inline]] void AppendByte(uint8_t value) {
    ToEnd();
    if (!Grow(uint64_t{position_} + 2)) return;
    Byte(value);
  }

  // Whole bytes copied at an aligned cursor (room already reserved).
  void AlignedBytes(uint32_t source, uint32_t count) {
    if (count == 0) return;
    Sync();
    const uint32_t written = shared_objects::PooledBufferWrite(buffer_, source, count, position_);
    Reload();
    if (written == 0) {
      Fail();
      return;
    }
    position_ += count;
    count_ += 8 * count;
  }

  // Appends `count` bytes, taken in turn by `next`, at the end when the capacity already holds
  // every byte they touch (so the per-byte growth would not grow it): one pass through the host
  // bytes. False, nothing written, when it does not.
  template <typename NextByte>
  bool AppendBytesInPlace(uint32_t count, NextByte next) {
    if (count == 0) {
      ToEnd();
      return true;
    }
    const uint32_t used = count_ % 8;
    const uint64_t end = uint64_t{count_ / 8} + count + 1;  // the last byte's growth asks this
    if (end > capacity_ || !BelowPhysicalView(end)) return false;
    uint8_t* bytes = base_ + data_;
    uint32_t at = count_ / 8;
    if (used == 0) {
      for (uint32_t i = 0; i < count; ++i)
        bytes[at + i] = next();
    } else {
      uint8_t current = bytes[at];
      for (uint32_t i = 0; i < count; ++i, ++at) {
        const uint8_t value = next();
        bytes[at] = static_cast<uint8_t>(current | value >> used);
        current = static_cast<uint8_t>(value << (8 - used));
      }
      bytes[at] = current;
    }
    const uint32_t touched = count_ / 8 + count + (used != 0 ? 1 : 0);
    if (touched > size_) {
      size_ = touched;
      size_changed_ = true;
    }
    count_ += 8 * count;
    ToEnd();
    return true;
  }

  // Appends the top `bits` (1 to 7) bits of `value` at the end when the capacity holds the bytes
  // they touch, as that many single-bit writes would: a byte they start is clean, a byte they
  // continue keeps its bits. False, nothing written, when it does not.
  bool AppendBitsInPlace(uint8_t value, uint32_t bits) {
    const uint32_t used = count_ % 8;
    const uint32_t at = count_ / 8;
    const uint64_t end = uint64_t{at} + (used + bits > 8 ? 2 : 1);
    if (!Fits(bits) || end > capacity_ || !BelowPhysicalView(end)) {
      return false;
    }
    uint8_t* bytes = base_ + data_;
    const auto top = static_cast<uint8_t>(value & (0xFF << (8 - bits)));
    bytes[at] = static_cast<uint8_t>((used == 0 ? 0 : bytes[at]) | top >> used);
    if (end == uint64_t{at} + 2) bytes[at + 1] = static_cast<uint8_t>(top << (8 - used));
    if (end > size_) {
      size_ = static_cast<uint32_t>(end);
      size_changed_ = true;
    }
    count_ += bits;
    ToEnd();
    return true;
  }

  bool aligned() const { return index_ == kFirstBitIndex; }
  bool failed() const { return failed_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  // True when the first `end` bytes of the storage lie below the physical view, where a guest
  // address is its host offset (storage inside the view lies one page further up).
  bool BelowPhysicalView(uint64_t end) const {
    return uint64_t{data_} + end <= vdk::mem::kPhysicalViewStart;
  }

  void Reload() {
    if (buffer_ == 0) return;
    const PooledBufferRecord& buffer = At<PooledBufferRecord>(buffer_);
    data_ = buffer.data;
    size_ = buffer.size;
    capacity_ = data_ == 0 ? 0 : static_cast<uint32_t>(buffer.capacity);
    size_changed_ = false;
  }
  void Sync() {
    if (size_changed_) At<PooledBufferRecord>(buffer_).size = size_;
    size_changed_ = false;
  }

  // The guest address of byte `index`, the size raised to cover it and the capacity grown by
  // half when it does not hold it (the pooled buffer's byte access; the common case, a byte the
  // capacity holds, inline). 0, the write failed, when the byte cannot be had.
  [[gnu::always_inline]] uint32_t ByteAt(uint32_t index) {
    if (index < capacity_) [[likely]] {
      if (index >= size_) {
        size_ = index + 1;
        size_changed_ = true;
      }
      return data_ + index;
    }
    return GrownByteAt(index);
  }
  [[gnu::noinline]] uint32_t GrownByteAt(uint32_t index) {
    if (buffer_ == 0) {
      Fail();
      return 0;
    }
    Sync();
    const uint32_t at = shared_objects::PooledBufferByteAt(buffer_, index);
    Reload();
    if (at == 0 || index >= capacity_) {
      Fail();
      return 0;
    }
    return at;
  }

  BitStreamRecord& record_;
  uint8_t* const base_;
  const uint32_t buffer_;
  uint32_t position_;
  uint32_t index_;
  uint32_t count_;
  uint32_t data_ = 0;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  bool size_changed_ = false;
  bool failed_ = false;
};

// True when `size` source bytes lie in guest memory; otherwise logged and the stream's error set.
[[gnu::noinline, gnu::cold]] bool RefuseSource(uint32_t stream, uint32_t source, uint64_t size) {
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "bit stream {:#010x}: {} source bytes at {:#010x} lie outside guest memory", stream,
                size, source);
  foundation::BitStreamSetError(stream);
  return false;
}
[[gnu::always_inline]] inline bool SourceHeld(uint32_t stream, uint32_t source, uint64_t size) {
  if (size == 0 || vdk::guest::HoldsBytes(source, size)) [[likely]]
    return true;
  return RefuseSource(stream, source, size);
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
  // The source is checked before any storage is taken for it.
  if (writer.Fits(bits) && SourceHeld(stream, source, uint64_t{whole} + (rest != 0 ? 1 : 0)) &&
      writer.Reserve(bits)) {
    uint8_t* base = vdk::guest::Base();
    bool in_place;
    if (uint64_t{source} + whole <= vdk::mem::kPhysicalViewStart) {
      // Below the physical view the source's host bytes are contiguous: read them directly.
      const uint8_t* from = base + source;
      in_place = writer.AppendBytesInPlace(whole, [&] { return *from++; });
    } else {
      uint32_t from = source;
      in_place = writer.AppendBytesInPlace(whole, [&] { return vdk::mem::Load8(base, from++); });
    }
    if (!in_place && writer.aligned()) {
      writer.AlignedBytes(source, whole);
    } else if (!in_place) {
      for (uint32_t i = 0; i < whole; ++i)
        writer.Byte(vdk::mem::Load8(base, source + i));
    }
    if (rest != 0) {
      const uint8_t last = vdk::mem::Load8(vdk::guest::Base(), source + whole);
      if (!writer.AppendBitsInPlace(last, rest)) {
        for (uint32_t mask = 0x80, n = 0; n < rest; ++n, mask >>= 1)
          writer.Bit((last & mask) != 0);
      }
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
  // total x 8 cannot wrap 64 bits once total is cut to 32 bits (which no bit count holds anyway).
  if (writer.Fits(std::min<uint64_t>(total, kMostBits) * 8) && SourceHeld(stream, source, total)) {
    uint8_t* base = vdk::guest::Base();
    // Each element's bytes from its last (least significant) to its first.
    uint32_t element_start = source, left_in_element = size;
    const auto next = [&] {
      const uint8_t value = vdk::mem::Load8(base, element_start + --left_in_element);
      if (left_in_element == 0) {
        element_start += size;
        left_in_element = size;
      }
      return value;
    };
    if (source + total <= vdk::mem::kPhysicalViewStart) {
      // Below the physical view: the same walk through the host bytes directly.
      const uint8_t* first = base + source;
      if (count == 1) {
        // One value: its bytes from the last to the first.
        uint32_t left = size;
        if (writer.AppendBytesInPlace(size, [&] { return first[--left]; })) {
          writer.Store();
          return;
        }
      }
      uint32_t element = 0;
      const auto next_host = [&] {
        const uint8_t value = first[element + --left_in_element];
        if (left_in_element == 0) {
          element += size;
          left_in_element = size;
        }
        return value;
      };
      if (writer.AppendBytesInPlace(static_cast<uint32_t>(total), next_host)) {
        writer.Store();
        return;
      }
    } else if (writer.AppendBytesInPlace(static_cast<uint32_t>(total), next)) {
      writer.Store();
      return;
    }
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
