#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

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

namespace vdk::files {

namespace {

constexpr size_t kMaxGuestPathBytes = 1024;
// fscanf looks at no more than this much of a stream at once.
constexpr uint32_t kScanWindow = 1 << 20;
constexpr uint32_t kLineChunk = 256;

struct Stream {
  std::mutex mutex;  // never held across guest code
  std::shared_ptr<FileObject> file;
  bool readable = false;
  bool writable = false;
  bool append = false;
  bool eof = false;
  bool error = false;
  uint64_t position = 0;
};

std::mutex g_streams_mutex;
std::unordered_map<uint32_t, std::shared_ptr<Stream>> g_streams;

std::shared_ptr<Stream> Find(uint32_t stream) {
  std::lock_guard lock(g_streams_mutex);
  const auto it = g_streams.find(stream);
  return it != g_streams.end() ? it->second : nullptr;
}

// Mirrors the stream's marks into the guest record's flag word.
void SyncFlags(uint32_t address, const Stream& stream) {
  uint32_t flag = 0;
  if (stream.readable && stream.writable) {
    flag |= kStreamReadWrite;
  } else {
    flag |= stream.readable ? kStreamRead : kStreamWrite;
  }
  if (stream.eof) flag |= kStreamEof;
  if (stream.error) flag |= kStreamError;
  guest::At<GuestFile>(address).flag = flag;
}

// Reads up to length bytes at the stream's position into host memory; moves the position and
// sets the end-of-file or error mark on a short read.
uint32_t ReadAt(Stream& s, uint8_t* out, uint32_t length) {
  uint32_t total = 0;
  while (total < length) {
    uint32_t done = 0;
    const uint32_t status = s.file->Read(out + total, length - total, s.position, done);
    if (status == kStatusEndOfFile || (status == kStatusSuccess && done == 0)) {
      s.eof = true;
      break;
    }
    if (status != kStatusSuccess) {
      s.error = true;
      break;
    }
    total += done;
    s.position += done;
  }
  return total;
}

uint32_t WriteAt(Stream& s, const uint8_t* data, uint32_t length) {
  uint32_t done = 0;
  const uint32_t status =
      s.file->Write(data, length, s.append ? FileObject::kWriteToEndOfFile : s.position, done);
  if (status != kStatusSuccess || done < length) s.error = true;
  if (s.append) {
    FileInfo info;
    if (s.file->QueryInfo(info) == kStatusSuccess) s.position = info.size;
  } else {
    s.position += done;
  }
  return done;
}

int32_t WriteText(uint32_t stream, const std::string& text) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s) return kEof;
  std::lock_guard lock(s->mutex);
  if (!s->writable) {
    s->error = true;
    SyncFlags(stream, *s);
    return kEof;
  }
  const uint32_t done = WriteAt(*s, reinterpret_cast<const uint8_t*>(text.data()),
                                static_cast<uint32_t>(text.size()));
  SyncFlags(stream, *s);
  return done == text.size() ? static_cast<int32_t>(done) : kEof;
}

}  // namespace

uint32_t Fopen(uint32_t path, uint32_t mode) {
  if (path == 0 || mode == 0) return 0;
  const std::string m = guest::ReadString(mode, 16);
  if (m.empty() || m.find_first_not_of("rwa+bt") != std::string::npos ||
      m.find_first_of("rwa", 1) != std::string::npos) {
    return 0;
  }
  auto stream = std::make_shared<Stream>();
  const bool plus = m.find('+') != std::string::npos;
  OpenRequest request;
  request.share = kFileShareRead | kFileShareWrite;
  request.options = kFileNonDirectoryFile | kFileSynchronousIoNonalert;
  switch (m[0]) {
    case 'r':
      request.access = kGenericRead | (plus ? kGenericWrite : 0);
      request.disposition = kFileOpen;
      break;
    case 'w':
      request.access = kGenericWrite | (plus ? kGenericRead : 0);
      request.disposition = kFileOverwriteIf;
      break;
    default:  // 'a'
      request.access = kGenericWrite | (plus ? kGenericRead : 0);
      request.disposition = kFileOpenIf;
      stream->append = true;
  }
  stream->readable = (request.access & kGenericRead) != 0;
  stream->writable = (request.access & kGenericWrite) != 0;

  heap::GuestHeap* heap = heap::ProcessHeap();
  if (heap == nullptr) {
    VDK_LOG_ERROR(FilesLog(), "fopen: no guest heap for the FILE record");
    return 0;
  }
  const std::string guest_path = guest::ReadString(path, kMaxGuestPathBytes);
  OpenResult opened = FileSystem::Get().Open(guest_path, request);
  VDK_LOG_DEBUG(FilesLog(), "fopen {} \"{}\": {:08X}", guest_path, m, opened.status);
  if (opened.status != kStatusSuccess) return 0;
  const uint32_t record = heap->AllocateZeroed(1, sizeof(GuestFile));
  if (record == 0) return 0;
  stream->file = std::move(opened.file);
  if (stream->append) {
    FileInfo info;
    if (stream->file->QueryInfo(info) == kStatusSuccess) stream->position = info.size;
  }
  SyncFlags(record, *stream);
  std::lock_guard lock(g_streams_mutex);
  g_streams[record] = std::move(stream);
  return record;
}

int32_t Fclose(uint32_t stream) {
  std::shared_ptr<Stream> s;
  {
    std::lock_guard lock(g_streams_mutex);
    const auto it = g_streams.find(stream);
    if (it == g_streams.end()) return kEof;
    s = std::move(it->second);
    g_streams.erase(it);
  }
  if (heap::GuestHeap* heap = heap::ProcessHeap()) heap->Free(stream);
  return 0;
}

uint32_t Fread(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s || size == 0 || count == 0) return 0;
  const uint64_t wanted = uint64_t{size} * count;
  if (wanted > 0xFFFFFFFFu) return 0;
  std::lock_guard lock(s->mutex);
  if (!s->readable) {
    s->error = true;
    SyncFlags(stream, *s);
    return 0;
  }
  const uint32_t done = ReadAt(*s, guest::HostOf(buffer), static_cast<uint32_t>(wanted));
  SyncFlags(stream, *s);
  return done / size;
}

uint32_t Fwrite(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s || size == 0 || count == 0) return 0;
  const uint64_t wanted = uint64_t{size} * count;
  if (wanted > 0xFFFFFFFFu) return 0;
  std::lock_guard lock(s->mutex);
  if (!s->writable) {
    s->error = true;
    SyncFlags(stream, *s);
    return 0;
  }
  const uint32_t done = WriteAt(*s, guest::HostOf(buffer), static_cast<uint32_t>(wanted));
  SyncFlags(stream, *s);
  return done / size;
}

int32_t Fseek(uint32_t stream, int32_t offset, int32_t origin) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s) return -1;
  std::lock_guard lock(s->mutex);
  const std::optional<uint64_t> to = SeekTarget(*s->file, s->position, offset, origin);
  if (!to) return -1;
  s->position = *to;
  s->eof = false;
  SyncFlags(stream, *s);
  return 0;
}

int32_t Ftell(uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s) return -1;
  std::lock_guard lock(s->mutex);
  return s->position > 0x7FFFFFFF ? -1 : static_cast<int32_t>(s->position);
}

uint32_t Fgets(uint32_t buffer, int32_t size, uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s || size <= 0 || buffer == 0) return 0;
  std::lock_guard lock(s->mutex);
  if (!s->readable) return 0;
  std::string line;
  const size_t limit = static_cast<size_t>(size) - 1;
  while (line.size() < limit) {
    uint8_t chunk[kLineChunk];
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(kLineChunk, limit - line.size()));
    const uint64_t start = s->position;
    const uint32_t got = ReadAt(*s, chunk, want);
    const auto* end = std::find(chunk, chunk + got, uint8_t{'\n'});
    if (end != chunk + got) {
      const uint32_t used = static_cast<uint32_t>(end - chunk) + 1;
      line.append(reinterpret_cast<const char*>(chunk), used);
      s->position = start + used;
      s->eof = false;
      break;
    }
    line.append(reinterpret_cast<const char*>(chunk), got);
    if (got < want) break;
  }
  SyncFlags(stream, *s);
  if (line.empty()) return 0;
  guest::WriteString(buffer, line, line.size() + 1);
  return buffer;
}

int32_t Fgetc(uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s) return kEof;
  std::lock_guard lock(s->mutex);
  if (!s->readable) return kEof;
  uint8_t c = 0;
  const uint32_t got = ReadAt(*s, &c, 1);
  SyncFlags(stream, *s);
  return got == 1 ? c : kEof;
}

int32_t Fputc(int32_t c, uint32_t stream) {
  const uint8_t byte = static_cast<uint8_t>(c);
  return WriteText(stream, std::string(1, static_cast<char>(byte))) == kEof ? kEof : byte;
}

int32_t Fputs(uint32_t text, uint32_t stream) {
  if (text == 0) return kEof;
  return WriteText(stream, guest::ReadString(text, crt::kMaxHostText)) == kEof ? kEof : 0;
}

int32_t Feof(uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s) return 0;
  std::lock_guard lock(s->mutex);
  return s->eof ? kStreamEof : 0;
}

int32_t Ferror(uint32_t stream) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s) return 0;
  std::lock_guard lock(s->mutex);
  return s->error ? kStreamError : 0;
}

int32_t Fflush(uint32_t stream) {
  if (stream == 0) return 0;  // all streams: nothing is buffered
  return Find(stream) ? 0 : kEof;
}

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
  ctx.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
}

namespace {

// fscanf: scans the stream's text from its position and moves past what the scan used.
int32_t ScanStream(uint32_t stream, uint32_t format, crt::GuestVarArgs& args) {
  const std::shared_ptr<Stream> s = Find(stream);
  if (!s || format == 0) return kEof;
  std::lock_guard lock(s->mutex);
  if (!s->readable) return kEof;
  const uint64_t start = s->position;
  FileInfo info;
  const uint64_t left =
      s->file->QueryInfo(info) == kStatusSuccess && info.size > start ? info.size - start : 0;
  std::string text(std::min<uint64_t>(left, kScanWindow), '\0');
  const uint32_t got =
      ReadAt(*s, reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  text.resize(got);
  size_t consumed = 0;
  const int32_t result = crt::ScanText(text, format, args, &consumed);
  s->position = start + consumed;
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
