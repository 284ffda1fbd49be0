// Typed values on the message stream: the fixed-size writers and readers and the counted string.
#include "online/serialisation/streams/stream_values.h"

#include <algorithm>
#include <array>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/buffers/buffers_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/message_stream_internal.h"

namespace tavo::online::serialisation {
namespace {

using foundation::MessageStreamRecord;
using vdk::guest::At;

// The most characters a counted string carries: its count, characters + 1, fits 16 bits.
constexpr uint32_t kLongestCountedString = 0xFFFE;
// Texts are measured no further than this (one past the longest string the writers accept).
constexpr uint32_t kLongestMeasuredText = 0x10000;

// The length of the zero-terminated text at `text`, measured a guest page at a time and only
// over memory guest memory holds: kLongestMeasuredText when no zero lies within that many bytes,
// or when the text runs into memory nothing holds before its zero (the writers refuse both).
uint32_t MeasureText(uint32_t text) {
  constexpr uint64_t kPage = 0x1000;
  uint32_t length = 0;
  while (length < kLongestMeasuredText) {
    const uint64_t at = uint64_t{text} + length;
    const uint64_t run = std::min<uint64_t>((at & ~(kPage - 1)) + kPage - at,
                                            kLongestMeasuredText - length);
    if (at >= (uint64_t{1} << 32) || !vdk::guest::HoldsBytes(static_cast<uint32_t>(at), run)) {
      return kLongestMeasuredText;
    }
    const auto span = static_cast<uint32_t>(run);
    const uint32_t found = vdk::crt::Strnlen(static_cast<uint32_t>(at), span);
    if (found < span) return length + found;
    length += span;
  }
  return kLongestMeasuredText;
}

uint32_t Position(uint32_t stream) {
  return At<MessageStreamRecord>(stream).position;
}

}  // namespace

uint32_t StreamWriteBoolByte(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamWriteBoolByte">();
  const uint8_t byte = At<uint8_t>(source) != 0 ? 1 : 0;
  detail::AppendHostBytes(detail::StreamBuffer(stream), std::span(&byte, 1));
  return stream;
}

bool StreamWriteUInt16s(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"StreamWriteUInt16s">();
  return StreamWrite(stream, source, 2, count);
}

bool StreamWriteUInt16(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamWriteUInt16">();
  return StreamWrite(stream, source, 2, 1);
}

bool StreamWriteUInt32(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamWriteUInt32">();
  return StreamWrite(stream, source, 4, 1);
}

bool StreamWriteUInt64(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamWriteUInt64">();
  return StreamWrite(stream, source, 8, 1);
}

bool StreamWriteUInt64Value(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamWriteUInt64Value">();
  if (!vdk::guest::HoldsBytes(source, 8)) return false;
  // Loaded as the console loads it, also across the physical view's boundary.
  const uint64_t value = vdk::mem::Load64(vdk::guest::Base(), source);
  std::array<uint8_t, 8> wire;
  for (size_t i = 0; i < wire.size(); ++i) wire[i] = static_cast<uint8_t>(value >> (8 * i));
  return detail::AppendHostBytes(detail::StreamBuffer(stream), wire);
}

bool StreamWriteCountedString(uint32_t stream, uint32_t characters, uint32_t maximum,
                              uint32_t length) {
  vdk::guest::Enter<"StreamWriteCountedString">();
  if (characters == 0) return true;
  const uint32_t limit = maximum == 0 ? 0 : std::min(maximum - 1, kLongestCountedString);
  if (maximum == 0 || length > limit || !vdk::guest::HoldsBytes(characters, length)) {
    detail::FlagShortRead(stream);
    return false;
  }
  // Count, characters and their zero staged together, so the string goes on whole or not at all
  // (and characters inside the stream's own storage are taken before it grows).
  const uint32_t count = length + 1;
  std::vector<uint8_t> wire(2 + count);
  wire[0] = static_cast<uint8_t>(count);
  wire[1] = static_cast<uint8_t>(count >> 8);
  for (uint32_t i = 0; i < length; ++i) wire[2 + i] = At<uint8_t>(characters + i);
  wire[2 + length] = 0;
  return detail::AppendHostBytes(detail::StreamBuffer(stream), wire);
}

bool StreamWriteCString(uint32_t stream, uint32_t text) {
  vdk::guest::Enter<"StreamWriteCString">();
  if (text == 0) return false;
  const uint32_t length = MeasureText(text);
  return StreamWriteCountedString(stream, text, length + 1, length);
}

bool StreamWriteCStringBounded(uint32_t stream, uint32_t text, uint32_t size) {
  vdk::guest::Enter<"StreamWriteCStringBounded">();
  if (text == 0) return false;
  const uint32_t length = MeasureText(text);
  return StreamWriteCountedString(stream, text, size, length);
}

bool StreamReadByteArray(uint32_t stream, uint32_t destination, uint32_t count) {
  vdk::guest::Enter<"StreamReadByteArray">();
  return detail::ReadBytes(stream, destination, count);
}

bool StreamReadUInt16s(uint32_t stream, uint32_t destination, uint32_t count) {
  vdk::guest::Enter<"StreamReadUInt16s">();
  return StreamRead(stream, destination, 2, count);
}

bool StreamReadByte(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadByte">();
  return detail::ReadBytes(stream, destination, 1);
}

uint32_t StreamReadUInt8(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadUInt8">();
  detail::ReadBytes(stream, destination, 1);
  return stream;
}

uint32_t StreamReadUInt16(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadUInt16">();
  StreamRead(stream, destination, 2, 1);
  return stream;
}

bool StreamReadUInt64(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadUInt64">();
  if (!vdk::guest::HoldsBytes(destination, 8)) {
    detail::FlagShortRead(stream);
    return false;
  }
  std::array<uint8_t, 8> wire{};
  if (!detail::ReadHostBytes(stream, wire)) return false;
  uint64_t value = 0;
  for (size_t i = wire.size(); i-- > 0;) value = value << 8 | wire[i];
  // Stored as the console stores it, also across the physical view's boundary.
  vdk::mem::Store64(vdk::guest::Base(), destination, value);
  return true;
}

uint32_t StreamReadBoolByte(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadBoolByte">();
  uint8_t byte = 0;
  const bool read = detail::ReadHostBytes(stream, std::span(&byte, 1));
  At<uint8_t>(destination) = read && byte != 0 ? 1 : 0;
  return stream;
}

bool StreamReadCStringInto(uint32_t stream, uint32_t destination, uint16_t size) {
  vdk::guest::Enter<"StreamReadCStringInto">();
  std::array<uint8_t, 2> wire{};
  if (!detail::ReadHostBytes(stream, wire)) return false;
  const uint32_t count = wire[0] | uint32_t{wire[1]} << 8;
  if (count == 0) return false;
  if (size == 0 || !vdk::guest::HoldsBytes(destination, size)) {
    // No room for even the zero: the string is passed over.
    detail::SkipBytes(stream, count);
    detail::FlagShortRead(stream);
    return false;
  }
  // What fits the destination is copied, the rest of the string passed over; the destination
  // always ends inside itself with a zero.
  const uint32_t kept = std::min<uint32_t>(count, size);
  const uint32_t start = Position(stream);
  const bool whole = detail::ReadBytes(stream, destination, kept);
  const uint32_t delivered = Position(stream) - start;
  if (!whole || count > size) {
    if (count > kept) detail::SkipBytes(stream, count - kept);
    At<uint8_t>(destination + std::min<uint32_t>(delivered, size - 1)) = 0;
    detail::FlagShortRead(stream);
    return false;
  }
  if (At<uint8_t>(destination + count - 1) != 0) {
    // A string without its zero: ended in place and refused.
    At<uint8_t>(destination + count - 1) = 0;
    detail::FlagShortRead(stream);
    return false;
  }
  return true;
}

}  // namespace tavo::online::serialisation
