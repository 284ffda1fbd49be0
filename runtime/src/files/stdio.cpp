/*
 * Runs the C stream calls on host-side streams, which the guest names by the address of a small
 * record in its own heap. Fopen ties the record to a claimed stream; later calls lock that stream
 * by the address, work on its host buffer and copy its flags back to the record with SyncFlags.
 * Bytes between cursor and read_end or write_end are handled without a file call. Calls that move
 * the position run Settle first, after which origin is the position itself. Fclose undoes the
 * pairing and frees the record.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/scan.h>
#include <vdkruntime/crt/varargs.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "guest_io.h"
#include "seek_target.h"
#include "stdio_stream.h"

namespace vdk::files {

namespace {

constexpr size_t kMaxGuestPathBytes = 1024;
// fscanf looks at no more than this much of a stream at once.
constexpr uint32_t kScanWindow = 1 << 20;

// fputs, fprintf: the text through the stream's buffer.
int32_t WriteText(uint32_t stream, const std::string& text) {
  LockedStream s(stream);
  if (!s) return kEof;
  if (!s->writable) {
    s->error = true;
    SyncFlags(stream, *s);
    return kEof;
  }
  const uint32_t done = WriteBytes(*s, reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<uint32_t>(text.size()));
  SyncFlags(stream, *s);
  // A short write counts as a failure, even though some of the text has gone through.
  return done == text.size() ? static_cast<int32_t>(done) : kEof;
}

// Runs when the buffer holds no unread byte. A successful Refill leaves at least one byte at
// cursor; the flags are synced either way.
int32_t ReadByteSlow(StdioStream& s, uint32_t stream) {
  if (!s.readable) return kEof;
  int32_t result = kEof;
  if (Refill(s) != 0) result = *s.cursor++;
  SyncFlags(stream, s);
  return result;
}

// Runs when cursor has reached write_end, which covers streams that are not writable, so that
// check sits here. The byte comes back as 0 to 255: 0xFF returns 255, which is not kEof.
int32_t WriteByteSlow(StdioStream& s, uint32_t stream, uint8_t byte) {
  const bool done = s.writable && WriteBytes(s, &byte, 1) == 1;
  if (!s.writable) s.error = true;
  SyncFlags(stream, s);
  return done ? byte : kEof;
}

}  // namespace

// Returns the guest address of the new record, which is the stream handle, or 0 on any failure.
uint32_t Fopen(uint32_t path, uint32_t mode) {
  if (path == 0 || mode == 0) return 0;
  const std::string m = guest::ReadString(mode, 16);
  // The letters r, w and a are refused past the first character: "rb+" passes, "rw" returns 0.
  if (m.empty() || m.find_first_not_of("rwa+bt") != std::string::npos ||
      m.find_first_of("rwa", 1) != std::string::npos) {
    return 0;
  }
  const bool plus = m.find('+') != std::string::npos;
  OpenRequest request;
  // Delete is not shared, so by ShareTable's rules the kDelete opens in Remove and Rename conflict
  // while the stream is open.
  request.share = kFileShareRead | kFileShareWrite;
  request.options = kFileNonDirectoryFile | kFileSynchronousIoNonalert;
  switch (m[0]) {
    case 'r':
      request.access = kGenericRead | (plus ? kGenericWrite : 0);
      // Needs an existing file, "r+" included; "w" empties or creates it, and "a" keeps the
      // contents or creates it.
      request.disposition = kFileOpen;
      break;
    case 'w':
      request.access = kGenericWrite | (plus ? kGenericRead : 0);
      request.disposition = kFileOverwriteIf;
      break;
    default:  // 'a'
      request.access = kGenericWrite | (plus ? kGenericRead : 0);
      request.disposition = kFileOpenIf;
  }

  // Checked before the open, so that a missing heap cannot leave a file emptied by "w" with no
  // stream to show for it.
  heap::GuestHeap* heap = heap::ProcessHeap();
  if (heap == nullptr) {
    VDK_LOG_ERROR(FilesLog(), "fopen: no guest heap for the FILE record");
    return 0;
  }
  const std::string guest_path = guest::ReadString(path, kMaxGuestPathBytes);
  OpenResult opened = FileSystem::Get().Open(guest_path, request);
  VDK_LOG_DEBUG(FilesLog(), "fopen {} \"{}\": {:08X}", guest_path, m, opened.status);
  if (opened.status != kStatusSuccess) return 0;
  // ClaimStream is keyed by the record's address, so the record comes first and has to be freed
  // when no stream is left.
  const uint32_t record = heap->AllocateZeroed(1, sizeof(GuestFile));
  if (record == 0) return 0;
  StdioStream* s = ClaimStream(record);
  if (s == nullptr) {
    VDK_LOG_ERROR(FilesLog(), "fopen {}: {} streams are open", guest_path, kMaxStdioStreams);
    heap->Free(record);
    return 0;
  }
  s->file = std::move(opened.file);
  s->readable = (request.access & kGenericRead) != 0;
  s->writable = (request.access & kGenericWrite) != 0;
  s->append = m[0] == 'a';
  // Appending starts at the end, so Ftell on a 300-byte file gives 300 before the first write.
  if (s->append) {
    FileInfo info;
    if (s->file->QueryInfo(info) == kStatusSuccess) s->origin = info.size;
  }
  guest::At<GuestFile>(record).file = s->index;
  SyncFlags(record, *s);
  // The stream is still locked from ClaimStream; it is let go only after its fields and the record
  // are filled in.
  s->lock.unlock();
  return record;
}

// The stream and the record are gone even when the last write-out fails; kEof then only reports
// the lost bytes, and the handle must not be used again.
int32_t Fclose(uint32_t stream) {
  bool written;
  {
    LockedStream s(stream);
    if (!s) return kEof;
    written = Settle(*s);
    ReleaseStream(*s.release());
  }
  // Freed last, because the heap may hand the same address to another Fopen at once, and the old
  // stream must no longer be tied to it.
  if (heap::GuestHeap* heap = heap::ProcessHeap()) heap->Free(stream);
  return written ? 0 : kEof;
}

uint32_t Fread(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream) {
  LockedStream s(stream);
  if (!s || size == 0 || count == 0) return 0;
  // Multiplied in 64 bits: 0x10000 items of 0x10000 bytes would wrap to 0 in 32 bits, but here
  // exceed the limit and return 0 with nothing read.
  const uint64_t wanted = uint64_t{size} * count;
  if (wanted > 0xFFFFFFFFu) return 0;
  if (!s->readable) {
    s->error = true;
    SyncFlags(stream, *s);
    return 0;
  }
  const uint32_t done = ReadBytes(*s, guest::HostOf(buffer), static_cast<uint32_t>(wanted));
  SyncFlags(stream, *s);
  // Only whole items count. If 10 bytes arrive for items of 4, the result is 2, though the
  // position has moved by all 10.
  return done / size;
}

uint32_t Fwrite(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream) {
  LockedStream s(stream);
  if (!s || size == 0 || count == 0) return 0;
  const uint64_t wanted = uint64_t{size} * count;
  if (wanted > 0xFFFFFFFFu) return 0;
  if (!s->writable) {
    s->error = true;
    SyncFlags(stream, *s);
    return 0;
  }
  const uint32_t done = WriteBytes(*s, guest::HostOf(buffer), static_cast<uint32_t>(wanted));
  SyncFlags(stream, *s);
  return done / size;
}

// Settle comes before SeekTarget because kSeekCur needs origin to be the real position and
// kSeekEnd needs buffered writes to be in the file size. From the end of a 100-byte file, offset
// -10 gives 90. Success clears eof but leaves error set.
int32_t Fseek(uint32_t stream, int32_t offset, int32_t origin) {
  LockedStream s(stream);
  if (!s) return -1;
  const bool written = Settle(*s);
  const std::optional<uint64_t> to = SeekTarget(*s->file, s->origin, offset, origin);
  if (!written || !to) {
    SyncFlags(stream, *s);
    return -1;
  }
  s->origin = *to;
  s->eof = false;
  SyncFlags(stream, *s);
  return 0;
}

// Unlike Fseek it also clears error, and does so after Settle, so an error raised by that
// write-out is cleared too.
void Rewind(uint32_t stream) {
  LockedStream s(stream);
  if (!s) return;
  Settle(*s);
  s->origin = 0;
  s->eof = false;
  s->error = false;
  SyncFlags(stream, *s);
}

int32_t Ftell(uint32_t stream) {
  LockedStream s(stream);
  if (!s) return -1;
  const uint64_t position = s->position();
  // Positions above 0x7FFFFFFF do not fit the result and give -1; Fgetpos stores the full 64 bits.
  return position > 0x7FFFFFFF ? -1 : static_cast<int32_t>(position);
}

int32_t Fgetpos(uint32_t stream, uint32_t position) {
  if (position == 0) return -1;
  uint64_t here;
  {
    LockedStream s(stream);
    if (!s) return -1;
    here = s->position();
  }
  guest::At<be_u64>(position) = here;
  return 0;
}

int32_t Fsetpos(uint32_t stream, uint32_t position) {
  if (position == 0) return -1;
  const uint64_t to = guest::At<be_u64>(position);
  // Positions are cast to int64_t in SeekTarget, so a larger value would turn negative there.
  if (to > static_cast<uint64_t>(INT64_MAX)) return -1;
  LockedStream s(stream);
  if (!s) return -1;
  const bool written = Settle(*s);
  if (!written) {
    SyncFlags(stream, *s);
    return -1;
  }
  s->origin = to;
  s->eof = false;
  SyncFlags(stream, *s);
  return 0;
}

int32_t Setvbuf(uint32_t stream, uint32_t buffer, int32_t mode, uint32_t size) {
  static_cast<void>(buffer);  // the bytes are buffered on the host
  LockedStream s(stream);
  if (!s) return -1;
  if (mode == kBufferNone) {
    SetBuffer(*s, true, 0);
  } else if ((mode == kBufferFull || mode == kBufferLine) && size >= 2 && size <= 0x7FFFFFFF) {
    SetBuffer(*s, false, size);
  } else {
    return -1;
  }
  SyncFlags(stream, *s);
  return 0;
}

uint32_t Fgets(uint32_t buffer, int32_t size, uint32_t stream) {
  LockedStream s(stream);
  if (!s || size <= 0 || buffer == 0) return 0;
  if (!s->readable) return 0;
  std::string line;
  const size_t limit = static_cast<size_t>(size) - 1;
  // Takes one buffered run per pass and stops after a newline, which is kept. With "ab\ncd" and
  // size 10 the line is "ab\n" and cursor rests on 'c'. One byte of size is held back for the
  // terminator.
  while (line.size() < limit) {
    if (s->cursor == s->read_end && Refill(*s) == 0) break;
    const size_t take = std::min<size_t>(static_cast<size_t>(s->read_end - s->cursor),
                                         limit - line.size());
    uint8_t* const from = s->cursor;
    uint8_t* const feed = std::find(from, from + take, uint8_t{'\n'});
    const bool ended = feed != from + take;
    s->cursor = ended ? feed + 1 : from + take;
    line.append(reinterpret_cast<const char*>(from), static_cast<size_t>(s->cursor - from));
    if (ended) break;
  }
  SyncFlags(stream, *s);
  if (line.empty()) return 0;
  guest::WriteString(buffer, line, line.size() + 1);
  return buffer;
}

int32_t Fgetc(uint32_t stream) {
  LockedStream s(stream);
  if (!s) return kEof;
  // No readable check is made here, so read_end may lie past cursor only while the buffer holds
  // bytes that were read. No flag changes, hence no SyncFlags.
  if (s->cursor < s->read_end) [[likely]] return *s->cursor++;
  return ReadByteSlow(*s, stream);
}

int32_t Fputc(int32_t c, uint32_t stream) {
  const uint8_t byte = static_cast<uint8_t>(c);
  LockedStream s(stream);
  if (!s) return kEof;
  // Likewise, write_end may lie past cursor only on a writable stream that is in the middle of
  // writing.
  if (s->cursor < s->write_end) [[likely]] {
    *s->cursor++ = byte;
    return byte;
  }
  return WriteByteSlow(*s, stream, byte);
}

int32_t Fputs(uint32_t text, uint32_t stream) {
  if (text == 0) return kEof;
  return WriteText(stream, guest::ReadString(text, crt::kMaxHostText)) == kEof ? kEof : 0;
}

int32_t Feof(uint32_t stream) {
  LockedStream s(stream);
  if (!s) return 0;
  return s->eof ? kStreamEof : 0;
}

int32_t Ferror(uint32_t stream) {
  LockedStream s(stream);
  if (!s) return 0;
  return s->error ? kStreamError : 0;
}

int32_t Fflush(uint32_t stream) {
  if (stream == 0) return FlushAllStreams() ? 0 : kEof;
  LockedStream s(stream);
  if (!s) return kEof;
  const bool written = Settle(*s);
  SyncFlags(stream, *s);
  return written ? 0 : kEof;
}

// Deletes by marking an opened file; it goes when opened is destroyed on return. Folders are
// refused by kFileNonDirectoryFile.
int32_t Remove(uint32_t path) {
  if (path == 0) return -1;
  OpenResult opened =
      FileSystem::Get().Open(guest::ReadString(path, kMaxGuestPathBytes),
                             {kDelete, kFileShareRead | kFileShareWrite | kFileShareDelete,
                              kFileOpen, kFileNonDirectoryFile, 0});
  if (opened.status != kStatusSuccess) return -1;
  return opened.file->SetDeleteOnClose(true) == kStatusSuccess ? 0 : -1;
}

int32_t Rename(uint32_t old_path, uint32_t new_path) {
  if (old_path == 0 || new_path == 0) return -1;
  OpenResult opened =
      FileSystem::Get().Open(guest::ReadString(old_path, kMaxGuestPathBytes),
                             {kDelete, kFileShareRead | kFileShareWrite, kFileOpen, 0, 0});
  if (opened.status != kStatusSuccess) return -1;
  return FileSystem::Get().Rename(*opened.file, guest::ReadString(new_path, kMaxGuestPathBytes),
                                  false) == kStatusSuccess
             ? 0
             : -1;
}

int32_t Vfprintf(uint32_t stream, uint32_t format, uint32_t va_list) {
  if (format == 0) return -1;
  crt::GuestVarArgs args = crt::GuestVarArgs::FromVaList(guest::Base(), va_list);
  return WriteText(stream, crt::FormatToString(format, args));
}

void GuestFprintf(PPCContext& ctx, uint8_t* base) {
  const uint32_t stream = ctx.r3.u32;
  const uint32_t format = ctx.r4.u32;
  int32_t result = -1;
  if (format != 0) {
    crt::GuestVarArgs args = crt::GuestVarArgs::FromContext(ctx, base, 3);
    result = WriteText(stream, crt::FormatToString(format, args));
  }
  // The result is sign-extended to the whole register, so -1 becomes 0xFFFFFFFFFFFFFFFF.
  ctx.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
}

namespace {

// fscanf: scans the stream's text from its position and moves past what the scan used.
int32_t ScanStream(uint32_t stream, uint32_t format, crt::GuestVarArgs& args) {
  LockedStream s(stream);
  if (!s || format == 0) return kEof;
  if (!s->readable) return kEof;
  Settle(*s);
  const uint64_t start = s->origin;
  FileInfo info;
  // A position at or past the end gives 0 instead of wrapping below zero.
  const uint64_t left =
      s->file->QueryInfo(info) == kStatusSuccess && info.size > start ? info.size - start : 0;
  std::string text(std::min<uint64_t>(left, kScanWindow), '\0');
  const uint32_t got = ReadBytes(*s, reinterpret_cast<uint8_t*>(text.data()),
                                 static_cast<uint32_t>(text.size()));
  text.resize(got);
  // The read has moved the stream past the whole window; settling again empties the buffer, so
  // origin can be set to just behind the used text. If "12 ab" is scanned and 2 bytes are used,
  // the next read starts at the space.
  Settle(*s);
  size_t consumed = 0;
  const int32_t result = crt::ScanText(text, format, args, &consumed);
  s->origin = start + consumed;
  // End of file needs both the whole window used and no file left beyond it: with 2 MiB left,
  // using the full 1 MiB window keeps eof false.
  s->eof = consumed >= got && left <= kScanWindow;
  SyncFlags(stream, *s);
  return result;
}

}  // namespace

int32_t Fscanf(uint32_t stream, uint32_t format, std::initializer_list<crt::VarArg> args) {
  crt::GuestVarArgs reader = crt::GuestVarArgs::FromHost(args);
  return ScanStream(stream, format, reader);
}

void GuestFscanf(PPCContext& ctx, uint8_t* base) {
  crt::GuestVarArgs args = crt::GuestVarArgs::FromContext(ctx, base, 3);
  const int32_t result = ScanStream(ctx.r3.u32, ctx.r4.u32, args);
  ctx.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
}

}  // namespace vdk::files
