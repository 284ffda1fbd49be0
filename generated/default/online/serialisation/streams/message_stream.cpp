// The message stream: construction, the append step, the element writer and reader, the raw byte
// read and the stream-to-stream and stream-to-buffer moves.
#include "online/serialisation/streams/message_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/serialisation/streams/message_stream_internal.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::serialisation {
namespace detail {
namespace {

using foundation::MessageStreamRecord;
using shared_objects::PooledBufferRecord;
using vdk::guest::At;

// True when the guest range crosses into the physical view, where its host bytes are not
// contiguous with the bytes below it.
bool CrossesViews(uint32_t address, uint32_t count) {
  return address < vdk::mem::kPhysicalViewStart &&
         uint64_t{address} + count > vdk::mem::kPhysicalViewStart;
}

void StoreToGuest(uint32_t destination, const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  if (!CrossesViews(destination, count)) {
    std::memcpy(vdk::guest::HostOf(destination), bytes, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) At<uint8_t>(destination + i) = bytes[i];
}

void LoadFromGuest(uint8_t* bytes, uint32_t source, uint32_t count) {
  if (count == 0) return;
  if (!CrossesViews(source, count)) {
    std::memcpy(bytes, vdk::guest::HostOf(source), count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) bytes[i] = At<uint8_t>(source + i);
}

// True when `count` bytes at `offset` of storage at `data` end within the 32-bit space: a forged
// capacity past the top would wrap the bytes onto the bottom of guest memory.
bool StaysBelowTop(uint32_t data, uint32_t offset, uint32_t count) {
  return uint64_t{data} + offset + count <= (uint64_t{1} << 32);
}

// Host bytes of the guest range when it is held whole and lies on one side of the physical view
// (so its host bytes are contiguous); null otherwise.
inline uint8_t* ContiguousHeld(uint32_t address, uint32_t count) {
  if (CrossesViews(address, count) || !vdk::guest::HoldsBytes(address, count)) return nullptr;
  return vdk::guest::HostOf(address);
}

// memmove, with the few-byte moves the stream makes most done inline (each loads the whole value
// before storing it, so overlapping ranges move as memmove moves them).
inline void MoveBytes(uint8_t* to, const uint8_t* from, size_t count) {
  switch (count) {
    case 1:
      *to = *from;
      return;
    case 2: {
      uint16_t value;
      std::memcpy(&value, from, 2);
      std::memcpy(to, &value, 2);
      return;
    }
    case 4: {
      uint32_t value;
      std::memcpy(&value, from, 4);
      std::memcpy(to, &value, 4);
      return;
    }
    case 8: {
      uint64_t value;
      std::memcpy(&value, from, 8);
      std::memcpy(to, &value, 8);
      return;
    }
    default:
      std::memmove(to, from, count);
  }
}

// True when the host ranges [a, a + a_count) and [b, b + b_count) share no byte.
inline bool Disjoint(const void* a, size_t a_count, const void* b, size_t b_count) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x + a_count <= y || y + b_count <= x;
}

// The bytes after the position: the buffer's size cut to its capacity, less the position (none
// when the position stands past it). Sets `offset` to the position.
[[gnu::always_inline]] inline uint32_t BytesLeft(uint32_t stream, uint32_t buffer,
                                               uint32_t& offset) {
  offset = At<MessageStreamRecord>(stream).position;
  if (buffer == 0) return 0;
  // The buffer's size accessor, inline: a size above the capacity is cut and stored.
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  uint32_t size = record.size;
  const uint32_t capacity = record.capacity;
  if (capacity < size) {
    record.size = capacity;
    size = capacity;
  }
  return offset <= size ? size - offset : 0;
}

}  // namespace

uint32_t StreamBuffer(uint32_t stream) {
  return At<MessageStreamRecord>(stream).buffer;
}

void FlagShortRead(uint32_t stream) {
  At<MessageStreamRecord>(stream).error = 1;
}

uint32_t ReserveAppend(uint32_t buffer, uint32_t count) {
  if (buffer == 0) return 0;
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  const uint32_t old_size = record.size;
  const uint64_t end = uint64_t{old_size} + count;
  if (end > kLargestStreamBuffer ||
      !shared_objects::PooledBufferGrowFor(buffer, static_cast<uint32_t>(end))) {
    return 0;
  }
  // A damaged record (a capacity without storage, storage outside guest memory) takes no bytes.
  const uint32_t at = record.data + old_size;
  if (record.data == 0 || !StaysBelowTop(record.data, old_size, count) ||
      !vdk::guest::HoldsBytes(at, count)) {
    return 0;
  }
  record.size = static_cast<uint32_t>(end);
  return at;
}

bool AppendHostBytes(uint32_t buffer, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return buffer != 0;
  const auto count = static_cast<uint32_t>(bytes.size());
  const uint32_t at = ReserveAppend(buffer, count);
  if (at == 0) return false;
  StoreToGuest(at, bytes.data(), count);
  return true;
}

bool AppendGuestBytes(uint32_t buffer, uint32_t source, uint32_t count) {
  if (buffer == 0) return false;
  return shared_objects::PooledBufferWrite(buffer, source, count,
                                           shared_objects::kPooledBufferAppend) != 0;
}

bool ReadHostBytes(uint32_t stream, std::span<uint8_t> destination) {
  const uint32_t buffer = StreamBuffer(stream);
  uint32_t offset = 0;
  const uint32_t left = BytesLeft(stream, buffer, offset);
  const auto wanted = static_cast<uint32_t>(destination.size());
  const uint32_t count = std::min(wanted, left);
  if (count != 0) {
    const uint32_t data = At<PooledBufferRecord>(buffer).data;
    const uint32_t from = data + offset;
    if (!StaysBelowTop(data, offset, count) || !vdk::guest::HoldsBytes(from, count)) {
      FlagShortRead(stream);
      return false;
    }
    LoadFromGuest(destination.data(), from, count);
    At<MessageStreamRecord>(stream).position = offset + count;
  }
  if (count == wanted) return true;
  FlagShortRead(stream);
  return false;
}

bool ReadBytes(uint32_t stream, uint32_t destination, uint32_t count) {
  const uint32_t buffer = StreamBuffer(stream);
  uint32_t offset = 0;
  const uint32_t left = BytesLeft(stream, buffer, offset);
  const uint32_t taken = std::min(count, left);
  if (taken == count && taken != 0) {
    // All the bytes are there: the bounded read's checks made here and one host copy.
    const PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
    const uint32_t data = record.data;
    uint8_t* to = nullptr;
    const uint8_t* from = nullptr;
    if (data != 0 && uint64_t{data} + offset + taken <= (uint64_t{1} << 32) &&
        (from = ContiguousHeld(data + offset, taken)) != nullptr &&
        (to = ContiguousHeld(destination, taken)) != nullptr) {
      MoveBytes(to, from, taken);
      At<MessageStreamRecord>(stream).position = offset + taken;
      return true;
    }
  }
  if (taken != 0) {
    // The bounded copy refuses a destination outside guest memory: nothing is taken then.
    if (!shared_objects::PooledBufferReadAt(buffer, destination, taken, offset)) {
      FlagShortRead(stream);
      return false;
    }
    At<MessageStreamRecord>(stream).position = offset + taken;
  }
  if (taken == count) return true;
  FlagShortRead(stream);
  return false;
}

bool SkipBytes(uint32_t stream, uint32_t count) {
  const uint32_t buffer = StreamBuffer(stream);
  uint32_t offset = 0;
  const uint32_t left = BytesLeft(stream, buffer, offset);
  const uint32_t taken = std::min(count, left);
  if (taken != 0) At<MessageStreamRecord>(stream).position = offset + taken;
  if (taken == count) return true;
  FlagShortRead(stream);
  return false;
}

}  // namespace detail

namespace {

using foundation::MessageStreamRecord;
using shared_objects::PooledBufferRecord;
using vdk::guest::At;

// The largest element the writer and reader stage at once on the host.
constexpr uint32_t kStagedElement = 8;

// Copies `count` elements of `size` bytes from `from` to `to`, each with its bytes reversed
// (guest order <-> wire order). The ranges do not overlap.
inline void CopyReversed(uint8_t* to, const uint8_t* from, uint32_t size, uint32_t count) {
  switch (size) {
    case 2:
      for (uint32_t i = 0; i < count; ++i) {
        uint16_t value;
        std::memcpy(&value, from + 2 * size_t{i}, 2);
        value = __builtin_bswap16(value);
        std::memcpy(to + 2 * size_t{i}, &value, 2);
      }
      return;
    case 4:
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t value;
        std::memcpy(&value, from + 4 * size_t{i}, 4);
        value = __builtin_bswap32(value);
        std::memcpy(to + 4 * size_t{i}, &value, 4);
      }
      return;
    case 8:
      for (uint32_t i = 0; i < count; ++i) {
        uint64_t value;
        std::memcpy(&value, from + 8 * size_t{i}, 8);
        value = __builtin_bswap64(value);
        std::memcpy(to + 8 * size_t{i}, &value, 8);
      }
      return;
    default:
      for (size_t at = 0, end = size_t{size} * count; at < end; at += size) {
        for (uint32_t byte = 0; byte < size; ++byte)
          to[at + byte] = from[at + size - 1 - byte];
      }
  }
}

// The host bytes where `count` more bytes of `buffer` go when its storage already holds them: no
// growth, the end within 2^31 and the 32-bit space, the bytes held and contiguous. Null when the
// append has to take the growing path. Nothing is changed: the caller stores the bytes, then the
// new size.
inline uint8_t* RoomInPlace(const PooledBufferRecord& record, uint32_t count, uint64_t& end) {
  const uint32_t size = record.size, data = record.data;
  end = uint64_t{size} + count;
  if (data == 0 || end > record.capacity || end > kLargestStreamBuffer ||
      uint64_t{data} + end > (uint64_t{1} << 32)) {
    return nullptr;
  }
  return detail::ContiguousHeld(data + size, count);
}

// Reverses each `size`-byte element of `bytes` in place (guest order <-> wire order).
void ReverseElements(std::span<uint8_t> bytes, uint32_t size) {
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
}

// Reads the whole run of `count` elements at once when the bytes after the position hold all of
// them and neither the destination nor the stored bytes touch each other or the two records (the
// element-by-element path rereads those between elements). False, nothing read, otherwise: that
// path then decides what a short or refused read does.
bool ReadRunInPlace(uint32_t stream, uint32_t destination, uint32_t size, uint32_t count) {
  const uint64_t total = uint64_t{size} * count;
  if (total > 0xFFFFFFFF) return false;
  const auto bytes = static_cast<uint32_t>(total);
  uint8_t* to = detail::ContiguousHeld(destination, bytes);
  MessageStreamRecord& stream_record = At<MessageStreamRecord>(stream);
  const uint32_t buffer = stream_record.buffer;
  if (to == nullptr || buffer == 0) return false;
  // The first element's read would cut the size to the capacity and store it.
  uint32_t offset = 0;
  const uint32_t left = detail::BytesLeft(stream, buffer, offset);
  if (bytes > left) return false;
  const PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  // Storage that is missing or whose end passes 4 GB is left to the element-by-element path,
  // which refuses it.
  if (record.data == 0 || !detail::StaysBelowTop(record.data, offset, bytes)) return false;
  const uint8_t* from = detail::ContiguousHeld(record.data + offset, bytes);
  if (from == nullptr || !detail::Disjoint(to, bytes, from, bytes) ||
      !detail::Disjoint(to, bytes, &stream_record, sizeof stream_record) ||
      !detail::Disjoint(to, bytes, &record, sizeof record)) {
    return false;
  }
  CopyReversed(to, from, size, count);
  stream_record.position = offset + bytes;
  return true;
}

}  // namespace

uint32_t MessageStreamInit(uint32_t stream) {
  vdk::guest::Enter<"MessageStreamInit">();
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0)
    shared_objects::PooledBufferCreate(buffer, shared_objects::kLargestPooledStorage);
  MessageStreamRecord& record = At<MessageStreamRecord>(stream);
  record.error = 0;
  record.buffer = buffer;
  record.position = 0;
  return stream;
}

bool StreamWrite(uint32_t stream, uint32_t source, uint32_t element_size, uint32_t count) {
  vdk::guest::Enter<"StreamWrite">();
  const uint64_t total = uint64_t{element_size} * count;
  if (total == 0) return true;
  const uint32_t buffer = detail::StreamBuffer(stream);
  if (buffer == 0 || total > kLargestStreamBuffer) return false;
  const auto bytes = static_cast<uint32_t>(total);
  if (!vdk::guest::HoldsBytes(source, bytes)) return false;
  // The common case: the storage has room already. One copy straight into it; the element swap
  // only when neither range touches the other nor the buffer's record (which the staged path
  // reads and writes in between).
  PooledBufferRecord& record = At<PooledBufferRecord>(buffer);
  uint64_t end = 0;
  if (uint8_t* to = RoomInPlace(record, bytes, end)) {
    const uint8_t* from = vdk::guest::HostOf(source);
    if (!detail::CrossesViews(source, bytes)) {
      if (element_size == 1) {
        detail::MoveBytes(to, from, bytes);
        record.size = static_cast<uint32_t>(end);
        return true;
      }
      if (detail::Disjoint(to, bytes, from, bytes) &&
          detail::Disjoint(to, bytes, &record, sizeof record) &&
          detail::Disjoint(from, bytes, &record, sizeof record)) {
        CopyReversed(to, from, element_size, count);
        record.size = static_cast<uint32_t>(end);
        return true;
      }
    }
  }
  if (element_size == 1) return detail::AppendGuestBytes(buffer, source, bytes);
  if (bytes <= kStagedElement * 8) {
    // The common case: a few values staged on the host, turned and appended in one step.
    std::array<uint8_t, kStagedElement * 8> staged;
    detail::LoadFromGuest(staged.data(), source, bytes);
    ReverseElements(std::span(staged.data(), bytes), element_size);
    return detail::AppendHostBytes(buffer, std::span(staged.data(), bytes));
  }
  std::vector<uint8_t> staged(bytes);
  detail::LoadFromGuest(staged.data(), source, bytes);
  ReverseElements(staged, element_size);
  return detail::AppendHostBytes(buffer, staged);
}

bool StreamRead(uint32_t stream, uint32_t destination, int32_t element_size, uint32_t count) {
  vdk::guest::Enter<"StreamRead">();
  if (element_size <= 0 || count == 0) return true;
  const auto size = static_cast<uint32_t>(element_size);
  if (size == 1) return detail::ReadBytes(stream, destination, count);
  if (ReadRunInPlace(stream, destination, size, count)) return true;
  std::array<uint8_t, kStagedElement> staged;
  for (uint32_t index = 0; index < count; ++index) {
    const uint64_t element = uint64_t{destination} + uint64_t{index} * size;
    if (element + size > (uint64_t{1} << 32) || !vdk::guest::HoldsBytes(uint32_t(element), size)) {
      detail::FlagShortRead(stream);
      return false;
    }
    const auto at = static_cast<uint32_t>(element);
    if (size <= kStagedElement) {
      // The wire's first byte is the least significant: it goes last in guest order. An element
      // that runs short keeps the bytes that came, turned all the same; one that got no byte is
      // left alone.
      staged.fill(0);
      const uint32_t before = At<MessageStreamRecord>(stream).position;
      const bool whole = detail::ReadHostBytes(stream, std::span(staged.data(), size));
      if (!whole && At<MessageStreamRecord>(stream).position == before) return false;
      std::reverse(staged.begin(), staged.begin() + size);
      detail::StoreToGuest(at, staged.data(), size);
      if (!whole) return false;
      continue;
    }
    // A wide element: byte by byte from its least significant (last in guest order) up.
    for (uint32_t byte = size; byte-- > 0;) {
      if (!detail::ReadBytes(stream, at + byte, 1)) return false;
    }
  }
  return true;
}

bool StreamReadBytes(uint32_t stream, uint32_t destination, uint32_t count) {
  vdk::guest::Enter<"StreamReadBytes">();
  return detail::ReadBytes(stream, destination, count);
}

bool StreamReadHostBytes(uint32_t stream, std::span<uint8_t> destination) {
  vdk::guest::Enter<"StreamReadHostBytes">();
  return detail::ReadHostBytes(stream, destination);
}

bool StreamWriteHostBytes(uint32_t stream, std::span<const uint8_t> bytes) {
  vdk::guest::Enter<"StreamWriteHostBytes">();
  return detail::AppendHostBytes(detail::StreamBuffer(stream), bytes);
}

uint8_t* StreamAppendInPlace(uint32_t stream, uint32_t count) {
  vdk::guest::Enter<"StreamAppendInPlace">();
  const uint32_t buffer = detail::StreamBuffer(stream);
  if (buffer == 0 || count == 0) return nullptr;
  // The buffer's size accessor, inline: a size above the capacity is cut and stored.
  shared_objects::PooledBufferRecord& record = At<shared_objects::PooledBufferRecord>(buffer);
  if (record.capacity < record.size) record.size = uint32_t{record.capacity};
  const uint32_t at = detail::ReserveAppend(buffer, count);
  if (at == 0) return nullptr;
  if (detail::CrossesViews(at, count)) {
    record.size = record.size - count;
    return nullptr;
  }
  return vdk::guest::HostOf(at);
}

bool StreamWriteBytes(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"StreamWriteBytes">();
  return StreamWrite(stream, source, 1, count);
}

uint32_t StreamAppendByte(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamAppendByte">();
  const uint8_t byte = At<uint8_t>(source);
  detail::AppendHostBytes(detail::StreamBuffer(stream), std::span(&byte, 1));
  return stream;
}

uint32_t MessageStreamAppendBuffer(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"MessageStreamAppendBuffer">();
  if (buffer == 0) return stream;
  foundation::PooledBufferSize(buffer);  // a size above the capacity is cut and stored first
  const uint32_t target = detail::StreamBuffer(stream);
  if (target != 0) shared_objects::PooledBufferAppend(target, buffer);
  return stream;
}

uint32_t StreamAppendStream(uint32_t stream, uint32_t other) {
  vdk::guest::Enter<"StreamAppendStream">();
  return MessageStreamAppendBuffer(stream, detail::StreamBuffer(other));
}

uint32_t StreamReadRemaining(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadRemaining">();
  const uint32_t buffer = detail::StreamBuffer(stream);
  if (buffer == 0) return stream;
  const uint32_t size = foundation::PooledBufferSize(buffer);
  MessageStreamRecord& record = At<MessageStreamRecord>(stream);
  const uint32_t position = record.position;
  if (position < size) {
    detail::AppendGuestBytes(destination, At<PooledBufferRecord>(buffer).data + position,
                             size - position);
  }
  record.position = size;
  return stream;
}

uint32_t MessageStreamDrainTo(uint32_t stream, uint32_t other) {
  vdk::guest::Enter<"MessageStreamDrainTo">();
  return StreamReadRemaining(stream, detail::StreamBuffer(other));
}

void WriteMessageLength(uint32_t stream) {
  vdk::guest::Enter<"WriteMessageLength">();
  const uint32_t buffer = detail::StreamBuffer(stream);
  if (buffer == 0) return;
  const uint32_t size = foundation::PooledBufferSize(buffer);
  if (size < 4) return;
  const uint32_t length = size - 4;
  const std::array<uint8_t, 4> header{static_cast<uint8_t>(length),
                                      static_cast<uint8_t>(length >> 8),
                                      static_cast<uint8_t>(length >> 16),
                                      static_cast<uint8_t>(length >> 24)};
  // Storage that guest memory does not hold (a damaged record) takes no header.
  const uint32_t data = At<PooledBufferRecord>(buffer).data;
  if (!vdk::guest::HoldsBytes(data, header.size())) return;
  detail::StoreToGuest(data, header.data(), 4);
}

}  // namespace tavo::online::serialisation
