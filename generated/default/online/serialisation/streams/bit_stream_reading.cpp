// The bit stream's readers. They reach only bytes within the bit count and the buffer's size
// (cut to its capacity) and never grow the buffer; bound tests are made in 64 bits.
#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::serialisation {
namespace {

using foundation::BitStreamRecord;
using foundation::kFirstBitIndex;
using shared_objects::PooledBufferRecord;
using vdk::guest::At;

// A reader's view of the stream: the record's fields and the buffer's bytes read once, worked on
// in locals and stored back by Store.
class BitReader {
 public:
  explicit BitReader(uint32_t stream)
      : record_(At<BitStreamRecord>(stream)),
        buffer_(record_.buffer),
        position_(record_.byte_position),
        index_(std::min<uint32_t>(record_.bit_index, kFirstBitIndex)),
        count_(record_.bit_limit) {
    if (buffer_ != 0) {
      const PooledBufferRecord& buffer = At<PooledBufferRecord>(buffer_);
      data_ = buffer.data;
      held_ = data_ == 0 ? 0 : std::min<uint32_t>(buffer.size, buffer.capacity);
    }
  }

  void Store() {
    record_.byte_position = position_;
    record_.bit_index = index_;
    if (failed_) record_.error = 1;
  }

  // Bits between the cursor and the bit count (0 when the cursor lies beyond it).
  [[gnu::always_inline]] uint64_t Left() const {
    const uint64_t before = uint64_t{position_} * 8 + kFirstBitIndex - index_;
    return before >= count_ ? 0 : count_ - before;
  }
  // True when `bits` bits are left; otherwise the read fails.
  [[gnu::always_inline]] bool Has(uint64_t bits) {
    if (bits <= Left()) return true;
    failed_ = true;
    return false;
  }

  // One bit at the cursor into `out`; false, nothing changed, when it is not there.
  [[gnu::always_inline]] bool Bit(uint8_t& out) {
    uint8_t byte = 0;
    if (!Has(1) || !HeldByte(position_, byte)) return false;
    out = (byte >> index_) & 1;
    if (index_ == 0) {
      ++position_;
      index_ = kFirstBitIndex;
    } else {
      --index_;
    }
    return true;
  }

  // The 8 bits at the cursor into `out`; byte position + 1.
  [[gnu::always_inline]] bool Byte(uint8_t& out) {
    uint8_t first = 0;
    if (!Has(8) || !HeldByte(position_, first)) return false;
    if (index_ == kFirstBitIndex) {
      out = first;
    } else {
      uint8_t second = 0;
      if (!HeldByte(position_ + 1, second)) return false;
      const uint32_t s = index_ + 1;
      out = static_cast<uint8_t>(first << (8 - s) | second >> s);
    }
    ++position_;
    return true;
  }

  // Whole bytes at an aligned cursor, copied to guest memory at `destination`.
  bool AlignedBytes(uint32_t destination, uint32_t count) {
    if (count == 0) return true;
    // Bytes past the valid ones (a stream without a buffer has none) are not asked for.
    if (count > BytesFromCursor()) return PastTheBytes();
    if (!shared_objects::PooledBufferReadAt(buffer_, destination, count, position_)) {
      failed_ = true;
      return false;
    }
    position_ += count;
    return true;
  }

  // True when the first `end` bytes of the storage lie below the physical view, where a guest
  // address is its host offset (storage inside the view lies one page further up).
  bool BelowPhysicalView(uint64_t end) const {
    return uint64_t{data_} + end <= vdk::mem::kPhysicalViewStart;
  }

  // Byte `index` of the buffer's valid bytes; past them, system error 0xE0000019 and the read
  // fails.
  [[gnu::always_inline]] bool HeldByte(uint32_t index, uint8_t& out) {
    if (index < held_) [[likely]] {
      out = vdk::mem::Load8(vdk::guest::Base(), data_ + index);
      return true;
    }
    return PastTheBytes();
  }
  [[gnu::noinline]] bool PastTheBytes() {
    ReportSystemError(kSystemErrorReadPastEnd, 0);
    failed_ = true;
    return false;
  }

  // Reads `count` bytes at the cursor, handing each to `put` in turn, when the bit count and the
  // buffer's bytes hold all of them: one pass through the host bytes. False, nothing read, when
  // they do not.
  template <typename PutByte>
  bool BytesInPlace(uint32_t count, PutByte put) {
    const uint32_t shift = kFirstBitIndex - index_;
    const uint64_t end = uint64_t{position_} + count + (shift != 0 ? 1 : 0);
    if (uint64_t{count} * 8 > Left() || end > held_ || !BelowPhysicalView(end)) {
      return false;
    }
    const uint8_t* bytes = vdk::guest::Base() + data_ + position_;
    if (shift == 0) {
      for (uint32_t i = 0; i < count; ++i)
        put(bytes[i]);
    } else {
      for (uint32_t i = 0; i < count; ++i)
        put(static_cast<uint8_t>(bytes[i] << shift | bytes[i + 1] >> (8 - shift)));
    }
    position_ += count;
    return true;
  }

  // Reads `bits` (1 to 7) bits at the cursor into the top of `out` (its low bits 0) when the bit
  // count and the buffer's bytes hold them. False, nothing read, when they do not.
  bool BitsInPlace(uint32_t bits, uint8_t& out) {
    const uint32_t shift = kFirstBitIndex - index_;
    const uint64_t end = uint64_t{position_} + (shift + bits > 8 ? 2 : 1);
    if (bits > Left() || end > held_ || !BelowPhysicalView(end)) {
      return false;
    }
    const uint8_t* bytes = vdk::guest::Base() + data_ + position_;
    const uint32_t window =
        uint32_t{bytes[0]} << 8 | (end == uint64_t{position_} + 2 ? bytes[1] : 0);
    out = static_cast<uint8_t>((window << shift >> 8) & (0xFF << (8 - bits)));
    const uint32_t at = shift + bits;
    position_ += at / 8;
    index_ = kFirstBitIndex - at % 8;
    return true;
  }

  bool aligned() const { return index_ == kFirstBitIndex; }
  bool failed() const { return failed_; }
  uint32_t position() const { return position_; }
  // The buffer's valid bytes from the cursor's byte on.
  uint32_t BytesFromCursor() const { return position_ < held_ ? held_ - position_ : 0; }
  void Skip() { ++position_; }

 private:
  BitStreamRecord& record_;
  const uint32_t buffer_;
  uint32_t data_ = 0;
  uint32_t held_ = 0;
  uint32_t position_;
  uint32_t index_;
  const uint32_t count_;
  bool failed_ = false;
};

// True when `size` destination bytes lie in guest memory; otherwise logged and the error set.
[[gnu::noinline, gnu::cold]] bool RefuseDestination(uint32_t stream, uint32_t destination,
                                                    uint64_t size) {
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "bit stream {:#010x}: {} destination bytes at {:#010x} lie outside guest memory",
                stream, size, destination);
  foundation::BitStreamSetError(stream);
  return false;
}
[[gnu::always_inline]] inline bool DestinationHeld(uint32_t stream, uint32_t destination,
                                                   uint64_t size) {
  if (size == 0 || vdk::guest::HoldsBytes(destination, size)) [[likely]]
    return true;
  return RefuseDestination(stream, destination, size);
}

// Reads `size` element bytes, the first into the last place (least significant first), into
// `out` (host bytes in guest order). A byte with fewer than 8 bits left fails the read (and every
// byte after it would too); an aligned byte past the buffer's size reports 0xE0000019, is not
// stored, and the byte position still moves past it.
void ReadElement(BitReader& reader, uint8_t* out, uint32_t size) {
  for (uint32_t i = size; i-- > 0;) {
    if (!reader.Has(8)) return;
    if (reader.aligned()) {
      uint8_t byte = 0;
      if (reader.HeldByte(reader.position(), byte)) {
        out[i] = byte;
      }
      reader.Skip();
    } else if (!reader.Byte(out[i])) {
      return;
    }
  }
}

}  // namespace

void BitStreamReadBit(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"BitStreamReadBit">();
  BitReader reader(stream);
  uint8_t bit = 0;
  if (reader.Bit(bit)) vdk::mem::Store8(vdk::guest::Base(), destination, bit);
  reader.Store();
}

void BitStreamReadByte(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"BitStreamReadByte">();
  BitReader reader(stream);
  uint8_t byte = 0;
  if (reader.Byte(byte)) vdk::mem::Store8(vdk::guest::Base(), destination, byte);
  reader.Store();
}

void BitStreamReadBits(uint32_t stream, uint32_t destination, uint32_t bits) {
  vdk::guest::Enter<"BitStreamReadBits">();
  const uint32_t whole = bits / 8;
  const uint32_t rest = bits % 8;
  BitReader reader(stream);
  if (reader.Has(bits) &&
      DestinationHeld(stream, destination, uint64_t{whole} + (rest != 0 ? 1 : 0))) {
    uint8_t* base = vdk::guest::Base();
    bool ok = true;
    bool in_place;
    if (uint64_t{destination} + whole <= vdk::mem::kPhysicalViewStart) {
      // Below the physical view the destination's host bytes are contiguous.
      uint8_t* to = base + destination;
      in_place = reader.BytesInPlace(whole, [&](uint8_t byte) { *to++ = byte; });
    } else {
      uint32_t to = destination;
      in_place =
          reader.BytesInPlace(whole, [&](uint8_t byte) { vdk::mem::Store8(base, to++, byte); });
    }
    if (!in_place && reader.aligned()) {
      ok = reader.AlignedBytes(destination, whole);
    } else if (!in_place) {
      for (uint32_t i = 0; ok && i < whole; ++i) {
        uint8_t byte = 0;
        ok = reader.Byte(byte);
        if (ok) vdk::mem::Store8(base, destination + i, byte);
      }
    }
    if (ok && rest != 0) {
      uint8_t packed = 0;
      const bool bits_in_place = reader.BitsInPlace(rest, packed);
      for (uint32_t n = 0; !bits_in_place && ok && n < rest; ++n) {
        uint8_t bit = 0;
        ok = reader.Bit(bit);
        packed |= static_cast<uint8_t>(bit << (kFirstBitIndex - n));
      }
      if (ok) vdk::mem::Store8(base, destination + whole, packed);
    }
  }
  reader.Store();
}

void BitStreamRead(uint32_t stream, uint32_t destination, int32_t element_size, uint32_t count) {
  vdk::guest::Enter<"BitStreamRead">();
  if (element_size <= 0 || count == 0) return;
  const auto size = static_cast<uint32_t>(element_size);
  const uint64_t total = uint64_t{size} * count;
  if (!DestinationHeld(stream, destination, total)) return;
  BitReader reader(stream);
  uint8_t* base = vdk::guest::Base();
  if (total <= 0xFFFFFFFF) {
    // Each element's bytes from its last (least significant) to its first.
    uint32_t element_start = destination, left_in_element = size;
    const auto put = [&](uint8_t byte) {
      vdk::mem::Store8(base, element_start + --left_in_element, byte);
      if (left_in_element == 0) {
        element_start += size;
        left_in_element = size;
      }
    };
    bool in_place;
    if (destination + total <= vdk::mem::kPhysicalViewStart) {
      // Below the physical view: the same walk through the host bytes directly.
      uint8_t* first = base + destination;
      if (count == 1) {
        // One value: its bytes from the last to the first.
        uint32_t left = size;
        in_place = reader.BytesInPlace(size, [&](uint8_t byte) { first[--left] = byte; });
      } else {
        uint32_t element = 0;
        in_place = reader.BytesInPlace(static_cast<uint32_t>(total), [&](uint8_t byte) {
          first[element + --left_in_element] = byte;
          if (left_in_element == 0) {
            element += size;
            left_in_element = size;
          }
        });
      }
    } else {
      in_place = reader.BytesInPlace(static_cast<uint32_t>(total), put);
    }
    if (in_place) {
      reader.Store();
      return;
    }
  }
  for (uint64_t element = 0; element < total && !reader.failed(); element += size) {
    uint8_t* out = vdk::mem::detail::HostByte(base, static_cast<uint32_t>(destination + element));
    if (size <= 8 && !vdk::mem::detail::NeedsEdgePath<8>(destination + element)) {
      ReadElement(reader, out, size);
      continue;
    }
    // Wide elements and the edges of the physical view byte by byte through guest stores.
    for (uint32_t i = size; i-- > 0;) {
      uint8_t byte = vdk::mem::Load8(base, static_cast<uint32_t>(destination + element + i));
      ReadElement(reader, &byte, 1);
      if (reader.failed()) break;
      vdk::mem::Store8(base, static_cast<uint32_t>(destination + element + i), byte);
    }
  }
  reader.Store();
}

uint32_t BitStreamReadBuffer(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"BitStreamReadBuffer">();
  uint8_t wire[4] = {};
  uint32_t count = 0;
  {
    BitReader reader(stream);
    ReadElement(reader, wire, 4);
    reader.Store();
    count = uint32_t{wire[0]} << 24 | uint32_t{wire[1]} << 16 | uint32_t{wire[2]} << 8 | wire[3];
    if (reader.failed() || At<BitStreamRecord>(stream).error != 0) return stream;
    // The bytes must be there before storage is taken for them (count x 8 cannot wrap then),
    // by the bit count and by the buffer's bytes.
    if (buffer == 0 || count > reader.Left() / 8 || count > reader.BytesFromCursor()) {
      foundation::BitStreamSetError(stream);
      return stream;
    }
  }
  if (count != 0) {
    if (!shared_objects::PooledBufferSetCapacity(buffer, count)) {
      foundation::BitStreamSetError(stream);
      return stream;
    }
    BitStreamReadBits(stream, foundation::PooledBufferData(buffer), count * 8);
  }
  foundation::PooledBufferSetSize(buffer, count);
  return stream;
}

uint32_t BitStreamReadBitStream(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"BitStreamReadBitStream">();
  const uint32_t buffer = At<BitStreamRecord>(destination).buffer;
  BitStreamReadBuffer(stream, buffer);
  const uint64_t bits = buffer == 0 ? 0 : uint64_t{foundation::PooledBufferSize(buffer)} * 8;
  At<BitStreamRecord>(destination).bit_limit =
      static_cast<uint32_t>(std::min<uint64_t>(bits, 0xFFFFFFFF));
  return stream;
}

}  // namespace tavo::online::serialisation
