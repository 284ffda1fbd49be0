// The message stream: construction, the append step, the element writer and reader, the raw byte
// read and the stream-to-stream and stream-to-buffer moves.
#include "online/serialisation/message_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/serialisation/message_stream_internal.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/shared_objects/shared_objects_buffer_records.h"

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

// The bytes after the position: the buffer's size cut to its capacity, less the position (none
// when the position stands past it). Sets `offset` to the position.
uint32_t BytesLeft(uint32_t stream, uint32_t buffer, uint32_t& offset) {
  offset = At<MessageStreamRecord>(stream).position;
  if (buffer == 0) return 0;
  const uint32_t size = foundation::PooledBufferSize(buffer);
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

// Reverses each `size`-byte element of `bytes` in place (guest order <-> wire order).
void ReverseElements(std::span<uint8_t> bytes, uint32_t size) {
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
}

}  // namespace

uint32_t MessageStreamInit(uint32_t stream) {
  vdk::guest::Enter<"MessageStreamInit">();
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0) shared_objects::PooledBufferCreate(buffer, shared_objects::kLargestPooledStorage);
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
