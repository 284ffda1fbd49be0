// The buffered text-file line reader: two 1,024-byte buffers refilled alternately from a file
// opened with the system library's calls, lines assembled into a console C++ library string.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "sound/streams/text_line_reader_api.h"

namespace tavo::sound::streams {
namespace {

using vdk::guest::At;

constexpr uint32_t kNoFile = 0xFFFFFFFF;
constexpr uint32_t kFirstBufferOffset = offsetof(SoundTextFileReader, buffers);
constexpr uint32_t kSecondBufferOffset = kFirstBufferOffset + kSoundTextBufferSize;
constexpr uint32_t kAreaEndOffset = offsetof(SoundTextFileReader, cursor);
constexpr uint32_t kShareRead = 1;
constexpr uint32_t kAttributeNormal = 0x20;
// Names are paths; the console's own limit is far below this.
constexpr uint32_t kLongestName = 1024;
// The most a string grows to (its capacity stays a positive 32-bit number).
constexpr uint32_t kLongestStdString = 0x7FFFFFF0;

bool IsLineEnd(uint8_t byte) {
  return byte == 10 || byte == 13;
}

// The reader's record when it lies whole in guest memory.
SoundTextFileReader* ReaderAt(uint32_t reader) {
  if (!vdk::guest::Holds<SoundTextFileReader>(reader)) return nullptr;
  return &At<SoundTextFileReader>(reader);
}

uint32_t StdStringText(uint32_t string) {
  const GuestStdString& s = At<GuestStdString>(string);
  if (s.capacity <= kGuestStdStringInlineCapacity) return string;
  return At<vdk::be_u32>(string);
}

// What lies at the cursor: the run of line bytes up to the first line end, byte 0, the end of
// the buffer area or the end of the file's data, whichever comes first.
enum class RunStop { kLineEnd, kZero, kLimit };
struct LineRun {
  uint32_t length;
  RunStop stop;
};

// The bytes from the cursor that are file data and lie before the end of the buffer area. The
// buffers ahead of the cursor hold the file's next bytes in order, so the byte at the cursor is
// the file's byte at the consumed count.
uint32_t DataAhead(const SoundTextFileReader& r, uint32_t reader, uint32_t size) {
  const uint32_t cursor = r.cursor;
  const uint32_t in_area = reader + kAreaEndOffset - cursor;
  const uint32_t consumed = r.consumed;
  const uint32_t in_file = size > consumed ? size - consumed : 0;
  return in_area < in_file ? in_area : in_file;
}

LineRun ScanRun(uint32_t reader, uint32_t limit) {
  const uint8_t* at = vdk::guest::HostOf(At<SoundTextFileReader>(reader).cursor);
  for (uint32_t i = 0; i < limit; ++i) {
    const uint8_t byte = at[i];
    if (IsLineEnd(byte)) return {i, RunStop::kLineEnd};
    if (byte == 0) return {i, RunStop::kZero};
  }
  return {limit, RunStop::kLimit};
}

bool CursorInArea(const SoundTextFileReader& r, uint32_t reader) {
  const uint32_t cursor = r.cursor;
  return cursor >= reader + kFirstBufferOffset && cursor < reader + kAreaEndOffset;
}

uint32_t FillBuffer(uint32_t reader, uint32_t buffer) {
  SoundTextFileReader& r = At<SoundTextFileReader>(reader);
  if (r.handle == kNoFile) return 0;
  vdk::guest::StackLocal<vdk::be_u32> delivered;
  vdk::files::ReadFile(r.handle, buffer, kSoundTextBufferSize, delivered.ptr(),
                       vdk::GuestPtr<vdk::files::Overlapped>{0});
  uint32_t count = *delivered;
  if (count > kSoundTextBufferSize) count = kSoundTextBufferSize;
  // What a short read did not deliver is cleared, so no byte of an earlier fill reads as data.
  if (count < kSoundTextBufferSize)
    std::memset(vdk::guest::HostOf(buffer + count), 0, kSoundTextBufferSize - count);
  return count == kSoundTextBufferSize ? 1 : 0;
}

uint32_t FileSize(uint32_t reader) {
  const uint32_t handle = At<SoundTextFileReader>(reader).handle;
  if (handle == kNoFile) return kNoFile;
  return vdk::files::GetFileSize(handle, vdk::GuestPtr<vdk::be_u32>{0});
}

// The size of the open file, or kNoFile. A file whose size cannot be told is closed, as if it
// had never opened: its error value is no size to walk the cleared buffers up to.
uint32_t SizeOrClose(uint32_t reader) {
  const uint32_t size = FileSize(reader);
  if (size == kNoFile) {
    SoundTextFileReader& r = At<SoundTextFileReader>(reader);
    if (r.handle != kNoFile) vdk::kernel::CloseHandle(r.handle);
    r.handle = kNoFile;
  }
  return size;
}

// Moves the cursor by the advance, refilling the buffer the cursor has left: the first as soon
// as the cursor has passed into the second, the second when the cursor reaches the end of the
// area (reading then goes on at the start of the first).
void Advance(uint32_t reader, uint32_t advance) {
  SoundTextFileReader& r = At<SoundTextFileReader>(reader);
  const uint32_t first = reader + kFirstBufferOffset;
  const uint32_t second = reader + kSecondBufferOffset;
  const uint32_t old_cursor = r.cursor;
  uint32_t cursor = old_cursor + advance;
  if (old_cursor < second && cursor >= second) FillBuffer(reader, first);
  if (cursor == reader + kAreaEndOffset) {
    FillBuffer(reader, second);
    cursor = first;
  }
  r.cursor = cursor;
  r.consumed = r.consumed + advance;
}

}  // namespace

void GuestStdStringInit(uint32_t string) {
  GuestStdString& s = At<GuestStdString>(string);
  s.inline_text[0] = 0;
  s.length = 0;
  s.capacity = kGuestStdStringInlineCapacity;
}

bool GuestStdStringAppend(uint32_t string, uint32_t source, uint32_t length) {
  if (length == 0) return true;
  GuestStdString& s = At<GuestStdString>(string);
  const uint32_t old_length = s.length;
  const uint32_t capacity = s.capacity;
  const uint64_t needed = uint64_t{old_length} + length;
  if (needed > kLongestStdString) return false;
  if (needed <= capacity) {
    const uint32_t text = StdStringText(string);
    vdk::crt::Memmove(text + old_length, source, length);
    At<vdk::be_u8>(text + static_cast<uint32_t>(needed)) = 0;
  } else {
    // Grows by half again, as the console's library does, at least to what is needed.
    uint64_t grown = uint64_t{capacity} + capacity / 2;
    if (grown < (needed | kGuestStdStringInlineCapacity))
      grown = needed | kGuestStdStringInlineCapacity;
    if (grown > kLongestStdString) grown = kLongestStdString;
    const uint32_t new_capacity = static_cast<uint32_t>(grown);
    const uint32_t block = vdk::crt::OperatorNew(new_capacity + 1);
    if (block == 0) return false;
    const uint32_t old_text = StdStringText(string);
    vdk::crt::Memcpy(block, old_text, old_length);
    vdk::crt::Memcpy(block + old_length, source, length);
    At<vdk::be_u8>(block + static_cast<uint32_t>(needed)) = 0;
    if (capacity > kGuestStdStringInlineCapacity) vdk::crt::OperatorDelete(old_text);
    At<vdk::be_u32>(string) = block;
    s.capacity = new_capacity;
  }
  s.length = static_cast<uint32_t>(needed);
  return true;
}

void GuestStdStringClear(uint32_t string) {
  At<vdk::be_u8>(StdStringText(string)) = 0;
  At<GuestStdString>(string).length = 0;
}

void GuestStdStringRelease(uint32_t string) {
  if (At<GuestStdString>(string).capacity > kGuestStdStringInlineCapacity)
    vdk::crt::OperatorDelete(At<vdk::be_u32>(string));
  GuestStdStringInit(string);
}

std::string ReadGuestStdString(uint32_t string) {
  const GuestStdString& s = At<GuestStdString>(string);
  uint32_t length = s.length;
  if (length > s.capacity) length = s.capacity;
  const uint32_t text = StdStringText(string);
  if (length == 0 || !vdk::guest::HoldsBytes(text, length)) return {};
  const auto* host = reinterpret_cast<const char*>(vdk::guest::HostOf(text));
  return std::string(host, length);
}

uint32_t SoundTextFileReaderOpenHandle(uint32_t reader, uint32_t name, uint32_t access,
                                       uint32_t disposition) {
  vdk::guest::Enter(kSoundTextFileReaderOpenHandle);
  SoundTextFileReader& r = At<SoundTextFileReader>(reader);
  GuestStdStringInit(reader + offsetof(SoundTextFileReader, name));
  const uint32_t length = name == 0 ? 0 : vdk::crt::Strnlen(name, kLongestName);
  GuestStdStringAppend(reader + offsetof(SoundTextFileReader, name), name, length);
  r.handle = kNoFile;
  if (length != 0) {
    r.handle =
        vdk::files::CreateFileA(name, access, kShareRead, 0, disposition, kAttributeNormal, 0);
  }
  return reader;
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderOpenHandle, SoundTextFileReaderOpenHandle);

uint32_t SoundTextFileReaderConstruct(uint32_t reader, uint32_t name) {
  vdk::guest::Enter(kSoundTextFileReaderConstruct);
  SoundTextFileReaderOpenHandle(reader, name, vdk::files::kGenericRead, vdk::files::kOpenExisting);
  SoundTextFileReader& r = At<SoundTextFileReader>(reader);
  r.first_buffer = reader + kFirstBufferOffset;
  r.second_buffer = reader + kSecondBufferOffset;
  r.buffer_end = reader + kAreaEndOffset;
  r.cursor = reader + kFirstBufferOffset;
  r.consumed = 0;
  if (FillBuffer(reader, reader + kFirstBufferOffset) != 0)
    FillBuffer(reader, reader + kSecondBufferOffset);
  return reader;
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderConstruct, SoundTextFileReaderConstruct);

uint32_t SoundTextFileReaderFill(uint32_t reader, uint32_t buffer) {
  vdk::guest::Enter(kSoundTextFileReaderFill);
  // Only the reader's own two buffers are filled.
  if (ReaderAt(reader) == nullptr) return 0;
  if (buffer != reader + kFirstBufferOffset && buffer != reader + kSecondBufferOffset) return 0;
  return FillBuffer(reader, buffer);
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderFill, SoundTextFileReaderFill);

uint32_t SoundTextFileReaderFillFirst(uint32_t reader) {
  vdk::guest::Enter(kSoundTextFileReaderFillFirst);
  if (ReaderAt(reader) == nullptr) return 0;
  return FillBuffer(reader, reader + kFirstBufferOffset);
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderFillFirst, SoundTextFileReaderFillFirst);

uint32_t SoundTextFileReaderFillSecond(uint32_t reader) {
  vdk::guest::Enter(kSoundTextFileReaderFillSecond);
  if (ReaderAt(reader) == nullptr) return 0;
  return FillBuffer(reader, reader + kSecondBufferOffset);
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderFillSecond, SoundTextFileReaderFillSecond);

uint32_t SoundTextFileReaderGetSize(uint32_t reader) {
  vdk::guest::Enter(kSoundTextFileReaderGetSize);
  if (ReaderAt(reader) == nullptr) return kNoFile;
  return FileSize(reader);
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderGetSize, SoundTextFileReaderGetSize);

uint32_t SoundTextFileReaderFindLineEnd(uint32_t reader) {
  vdk::guest::Enter(kSoundTextFileReaderFindLineEnd);
  const SoundTextFileReader* r = ReaderAt(reader);
  if (r == nullptr || !CursorInArea(*r, reader)) return 0;
  const uint32_t ahead = DataAhead(*r, reader, FileSize(reader));
  const LineRun run = ScanRun(reader, ahead);
  if (run.stop != RunStop::kLineEnd || run.length == 0) return 0;
  return r->cursor + run.length;
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderFindLineEnd, SoundTextFileReaderFindLineEnd);

uint32_t SoundTextFileReaderReadLine(uint32_t reader, uint32_t out) {
  vdk::guest::Enter(kSoundTextFileReaderReadLine);
  SoundTextFileReader* r = ReaderAt(reader);
  if (r == nullptr || r->handle == kNoFile) return 0;
  if (!vdk::guest::Holds<GuestStdString>(out)) return 0;
  GuestStdStringClear(out);
  // Every pass consumes at least one byte, so the walk ends at the file's end. A line runs
  // across the wrap from the second buffer to the first and across refills; bytes beyond the
  // line limit are skipped; byte 0 is dropped; the last line needs no line end. When the string
  // cannot grow, the line is cut at what it holds and the rest of it is skipped.
  const uint32_t size = SizeOrClose(reader);
  if (size == kNoFile) return 0;
  uint32_t length = 0;
  uint32_t limit = kSoundTextLineLimit;
  for (;;) {
    if (!CursorInArea(*r, reader)) return 0;
    if (r->consumed >= size) return length != 0 ? 1 : 0;
    const LineRun run = ScanRun(reader, DataAhead(*r, reader, size));
    uint32_t advance = run.length;
    if (run.length == 0) {
      if (run.stop == RunStop::kLineEnd && length != 0) return 1;
      advance = 1;  // a line end before any text of the line, or byte 0
    } else if (length < limit) {
      uint32_t take = limit - length;
      if (take > run.length) take = run.length;
      if (GuestStdStringAppend(out, r->cursor, take)) {
        length += take;
      } else {
        limit = length;
      }
    }
    Advance(reader, advance);
  }
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderReadLine, SoundTextFileReaderReadLine);

void SoundTextFileReaderNoOp() {
  vdk::guest::Enter(kSoundTextFileReaderNoOp);
}
VDK_GUEST_FUNCTION(kSoundTextFileReaderNoOp, SoundTextFileReaderNoOp);

void SoundTextFileReaderDestroy(uint32_t reader) {
  vdk::guest::Enter<"SoundTextFileReaderDestroy">();
  SoundTextFileReader& r = At<SoundTextFileReader>(reader);
  if (r.handle != kNoFile) vdk::kernel::CloseHandle(r.handle);
  r.handle = kNoFile;
  GuestStdStringRelease(reader + offsetof(SoundTextFileReader, name));
}

}  // namespace tavo::sound::streams
