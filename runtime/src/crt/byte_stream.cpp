/*
 * Implements byte streams over a block of guest memory or a guest file. The whole state of a
 * stream is a record in guest memory, which an Open function must fill before any other call.
 * Reads and writes come in pairs, one for guest and one for host buffers, and both kinds keep the
 * same state bits. Once the fail or bad bit is set, reads deliver nothing and writes and seeks do
 * nothing; among these functions only reopening clears those bits.
 */
#include <algorithm>
#include <cstring>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "guest_bytes.h"

namespace vdk::crt {

namespace {

ByteStream& Record(uint32_t stream) {
  return *reinterpret_cast<ByteStream*>(mem::Host(guest::Base(), stream));
}

// Here base is the guest address of the data for a memory stream but the file handle for a file
// stream, whose size is left at 0 and not consulted.
uint32_t Open(uint32_t stream, uint32_t kind, uint32_t mode, uint32_t base, uint32_t size) {
  ByteStream& s = Record(stream);
  s.state = 0;
  s.kind = kind;
  s.base = base;
  s.size = size;
  s.position = 0;
  s.mode = mode;
  s.last_count = 0;
  return stream;
}

bool Usable(const ByteStream& s) {
  return (s.state & (kByteStreamFail | kByteStreamBad)) == 0;
}

// Ends every read: last_count is replaced even by a refused read, and a short one sets eof and
// fail together, so the next read is refused.
void MarkShortRead(ByteStream& s, uint32_t delivered, uint32_t wanted) {
  s.last_count = delivered;
  if (delivered < wanted) s.state = s.state | kByteStreamEof | kByteStreamFail;
}

// Bytes a memory input stream can still deliver, at most n.
uint32_t Available(const ByteStream& s, uint32_t n) {
  // The inner min keeps the subtraction from wrapping when the position lies past the size: size
  // 10 and position 12 leave 0 bytes.
  const uint32_t left = s.size - std::min<uint32_t>(s.position, s.size);
  return std::min(left, n);
}

}  // namespace

uint32_t OpenMemoryInputStream(uint32_t stream, uint32_t data, uint32_t size) {
  return Open(stream, kByteStreamMemory, kByteStreamInput, data, size);
}
uint32_t OpenMemoryOutputStream(uint32_t stream, uint32_t buffer, uint32_t capacity) {
  return Open(stream, kByteStreamMemory, kByteStreamOutput, buffer, capacity);
}
uint32_t OpenFileInputStream(uint32_t stream, uint32_t file) {
  return Open(stream, kByteStreamFile, kByteStreamInput, file, 0);
}
uint32_t OpenFileOutputStream(uint32_t stream, uint32_t file) {
  return Open(stream, kByteStreamFile, kByteStreamOutput, file, 0);
}

uint32_t StreamRead(uint32_t stream, uint32_t destination, uint32_t n) {
  ByteStream& s = Record(stream);
  if (!Usable(s) || s.mode != kByteStreamInput) {
    // Asking for at least 1 makes a refused read count as short even when n is 0.
    MarkShortRead(s, 0, std::max<uint32_t>(n, 1));
    return 0;
  }
  uint32_t delivered = 0;
  if (s.kind == kByteStreamMemory) {
    delivered = Available(s, n);
    if (delivered > 0) Memmove(destination, s.base + s.position, delivered);
    s.position = s.position + delivered;
  } else {
    delivered = files::Fread(destination, 1, n, s.base);
  }
  MarkShortRead(s, delivered, n);
  return delivered;
}

uint32_t StreamReadToHost(uint32_t stream, void* destination, uint32_t n) {
  ByteStream& s = Record(stream);
  if (!Usable(s) || s.mode != kByteStreamInput) {
    MarkShortRead(s, 0, std::max<uint32_t>(n, 1));
    return 0;
  }
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t delivered = 0;
  if (s.kind == kByteStreamMemory) {
    delivered = Available(s, n);
    uint32_t done = 0;
    // The guest range may arrive in several host pieces; done carries the offset in the host
    // buffer from one piece to the next.
    detail::ForEachPiece(guest::Base(), s.base + s.position, delivered,
                         [&](uint8_t* host, size_t length) {
                           detail::CopyBytes(out + done, host, length);
                           done += static_cast<uint32_t>(length);
                         });
    s.position = s.position + delivered;
  } else {
    // Fread takes a guest address, so bytes for a host buffer are fetched singly.
    while (delivered < n) {
      const int32_t c = files::Fgetc(s.base);
      if (c == files::kEof) break;
      out[delivered++] = static_cast<uint8_t>(c);
    }
  }
  MarkShortRead(s, delivered, n);
  return delivered;
}

uint64_t StreamLastCount(uint32_t stream) { return Record(stream).last_count; }

void StreamSeek(uint32_t stream, int64_t offset) {
  ByteStream& s = Record(stream);
  if (!Usable(s)) return;
  if (s.kind == kByteStreamMemory) {
    const int64_t target = int64_t{s.position} + offset;
    // Output can only stay or go back, since its end is the current position: after moving from 10
    // to 4, an offset of +3 gives 7 > 4 and fails with the position still 4.
    const int64_t end = s.mode == kByteStreamInput ? int64_t{s.size} : int64_t{s.position};
    if (target < 0 || target > end) {
      s.state = s.state | kByteStreamFail;
      return;
    }
    s.position = static_cast<uint32_t>(target);
    s.state = s.state & ~kByteStreamEof;
    return;
  }
  // Fseek takes a 32-bit offset; a wider one fails the stream instead of being truncated.
  if (offset < INT32_MIN || offset > INT32_MAX ||
      files::Fseek(s.base, static_cast<int32_t>(offset), files::kSeekCur) != 0)
    s.state = s.state | kByteStreamFail;
}

void StreamWrite(uint32_t stream, uint32_t source, uint32_t n) {
  ByteStream& s = Record(stream);
  if (!Usable(s) || s.mode != kByteStreamOutput || n == 0) return;
  if (s.kind == kByteStreamMemory) {
    const uint32_t room = s.size - std::min<uint32_t>(s.position, s.size);
    const uint32_t written = std::min(room, n);
    if (written > 0) Memmove(s.base + s.position, source, written);
    s.position = s.position + written;
    // What fits is still stored: with room for 3 of 5 bytes, 3 are written, the position moves by
    // 3 and the stream turns bad.
    if (written < n) s.state = s.state | kByteStreamBad;
    return;
  }
  if (files::Fwrite(source, 1, n, s.base) != n) s.state = s.state | kByteStreamBad;
}

void StreamWriteFromHost(uint32_t stream, const void* source, uint32_t n) {
  ByteStream& s = Record(stream);
  if (!Usable(s) || s.mode != kByteStreamOutput || n == 0) return;
  const auto* in = static_cast<const uint8_t*>(source);
  if (s.kind == kByteStreamMemory) {
    const uint32_t room = s.size - std::min<uint32_t>(s.position, s.size);
    const uint32_t written = std::min(room, n);
    uint32_t done = 0;
    detail::ForEachPiece(guest::Base(), s.base + s.position, written,
                         [&](uint8_t* host, size_t length) {
                           detail::CopyBytes(host, in + done, length);
                           done += static_cast<uint32_t>(length);
                         });
    s.position = s.position + written;
    if (written < n) s.state = s.state | kByteStreamBad;
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Bytes put before the failing one stay written.
    if (files::Fputc(in[i], s.base) == files::kEof) {
      s.state = s.state | kByteStreamBad;
      return;
    }
  }
}

bool StreamEof(uint32_t stream) { return (Record(stream).state & kByteStreamEof) != 0; }

bool StreamFailed(uint32_t stream) { return !Usable(Record(stream)); }

uint32_t StreamPosition(uint32_t stream) {
  const ByteStream& s = Record(stream);
  if (s.kind == kByteStreamMemory) return s.position;
  const int32_t at = files::Ftell(s.base);
  // A failed Ftell is reported as position 0.
  return at < 0 ? 0 : static_cast<uint32_t>(at);
}

}  // namespace vdk::crt
