/*
 * Serves the guest's low-level file calls, which name an open file by a small number and transfer
 * without a buffer in between. Open builds a Handle and Insert numbers it; Read, Write, Lseek and
 * Eof look the number up again and work under that Handle's own mutex. The table's mutex covers
 * just the lookup or change of the map, so a slow transfer on one file doesn't hold up calls on
 * another. Failures come back as -1.
 */
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "guest_io.h"
#include "seek_target.h"

namespace vdk::files {

namespace {

constexpr size_t kMaxGuestPathBytes = 1024;
constexpr int32_t kModeMask = kOpenWriteOnly | kOpenReadWrite;
constexpr int32_t kKnownFlags = kModeMask | kOpenAppend | kOpenCreate | kOpenTruncate |
                                kOpenExclusive | kOpenText | kOpenBinary;

// Shared ownership lets a transfer finish on a Handle that Close has just taken out of the table;
// the file reference goes with the last holder.
struct Handle {
  std::mutex mutex;  // never held across guest code
  std::shared_ptr<FileObject> file;
  bool readable = false;
  bool writable = false;
  bool append = false;
  uint64_t position = 0;
};

std::mutex g_handles_mutex;
std::map<int32_t, std::shared_ptr<Handle>> g_handles;

std::shared_ptr<Handle> Find(int32_t handle) {
  std::lock_guard lock(g_handles_mutex);
  const auto it = g_handles.find(handle);
  return it != g_handles.end() ? it->second : nullptr;
}

// The lowest free number from kFirstUnbufferedHandle on, or -1 when the table is full.
int32_t Insert(std::shared_ptr<Handle> handle) {
  std::lock_guard lock(g_handles_mutex);
  if (g_handles.size() >= static_cast<size_t>(kMaxUnbufferedHandles)) return -1;
  int32_t number = kFirstUnbufferedHandle;
  // The map is sorted, so the first key that differs from the running number marks a gap: with
  // three numbers handed out and the second closed, the second is given out again.
  for (const auto& [used, unused] : g_handles) {
    if (used != number) break;
    ++number;
  }
  g_handles.emplace(number, std::move(handle));
  return number;
}

// kOpenExclusive counts only together with kOpenCreate, and then wins over kOpenTruncate.
uint32_t Disposition(int32_t flags) {
  const bool create = (flags & kOpenCreate) != 0;
  const bool truncate = (flags & kOpenTruncate) != 0;
  if (create && (flags & kOpenExclusive) != 0) return kFileCreate;
  if (create) return truncate ? kFileOverwriteIf : kFileOpenIf;
  return truncate ? kFileOverwrite : kFileOpen;
}

}  // namespace

int32_t Access(uint32_t path, int32_t mode) {
  if (path == 0 || (mode & ~kAccessReadWrite) != 0) return -1;
  FileInfo info;
  const std::string guest_path = guest::ReadString(path, kMaxGuestPathBytes);
  if (FileSystem::Get().QueryAttributes(guest_path, info) != kStatusSuccess) return -1;
  // Only write access is tested against the attributes; a mode without that bit succeeds once the
  // path can be queried.
  if ((mode & kAccessWrite) != 0 && (info.attributes & kFileAttributeReadOnly) != 0) return -1;
  return 0;
}

int32_t Open(uint32_t path, int32_t flags, int32_t /*permission*/) {
  if (path == 0 || (flags & ~kKnownFlags) != 0 || (flags & kModeMask) == kModeMask) return -1;
  auto handle = std::make_shared<Handle>();
  const int32_t mode = flags & kModeMask;
  handle->readable = mode != kOpenWriteOnly;
  handle->writable = mode != kOpenReadOnly;
  handle->append = (flags & kOpenAppend) != 0;
  OpenRequest request;
  request.access = (handle->readable ? kGenericRead : 0) | (handle->writable ? kGenericWrite : 0);
  request.share = kFileShareRead | kFileShareWrite;
  request.disposition = Disposition(flags);
  request.options = kFileNonDirectoryFile | kFileSynchronousIoNonalert;
  const std::string guest_path = guest::ReadString(path, kMaxGuestPathBytes);
  OpenResult opened = FileSystem::Get().Open(guest_path, request);
  VDK_LOG_DEBUG(FilesLog(), "_open {} {:#x}: {:08X}", guest_path, flags, opened.status);
  if (opened.status != kStatusSuccess) return -1;
  handle->file = std::move(opened.file);
  // When the table is full, Insert drops the Handle and its file reference with it.
  return Insert(std::move(handle));
}

int32_t Read(int32_t handle, uint32_t buffer, uint32_t count) {
  const std::shared_ptr<Handle> h = Find(handle);
  // The count has to fit the signed result, in which -1 means failure.
  if (!h || !h->readable || count > 0x7FFFFFFFu) return -1;
  std::lock_guard lock(h->mutex);
  uint8_t* out = count != 0 ? guest::HostOf(buffer) : nullptr;
  uint32_t total = 0;
  while (total < count) {
    uint32_t done = 0;
    const uint32_t status = h->file->Read(out + total, count - total, h->position, done);
    if (status == kStatusEndOfFile || (status == kStatusSuccess && done == 0)) break;
    // Bytes that did arrive are reported instead of the failure; the position is already past
    // them, so the caller can go on from there.
    if (status != kStatusSuccess) return total != 0 ? static_cast<int32_t>(total) : -1;
    total += done;
    h->position += done;
  }
  return static_cast<int32_t>(total);
}

int32_t Write(int32_t handle, uint32_t buffer, uint32_t count) {
  const std::shared_ptr<Handle> h = Find(handle);
  if (!h || !h->writable || count > 0x7FFFFFFFu) return -1;
  std::lock_guard lock(h->mutex);
  if (count == 0) return 0;
  uint32_t done = 0;
  const uint32_t status = h->file->Write(
      guest::HostOf(buffer), count, h->append ? FileObject::kWriteToEndOfFile : h->position, done);
  if (h->append) {
    FileInfo info;
    if (h->file->QueryInfo(info) == kStatusSuccess) h->position = info.size;
  } else {
    h->position += done;
  }
  if (status != kStatusSuccess && done == 0) return -1;
  return static_cast<int32_t>(done);
}

int32_t Lseek(int32_t handle, int32_t offset, int32_t origin) {
  const std::shared_ptr<Handle> h = Find(handle);
  if (!h) return -1;
  std::lock_guard lock(h->mutex);
  const std::optional<uint64_t> to = SeekTarget(*h->file, h->position, offset, origin);
  // A target above 0x7FFFFFFF doesn't fit the signed result, so it is refused and the position
  // stays where it was.
  if (!to || *to > 0x7FFFFFFF) return -1;
  h->position = *to;
  return static_cast<int32_t>(*to);
}

int32_t Eof(int32_t handle) {
  const std::shared_ptr<Handle> h = Find(handle);
  if (!h) return -1;
  std::lock_guard lock(h->mutex);
  FileInfo info;
  if (h->file->QueryInfo(info) != kStatusSuccess) return -1;
  // A position past the end counts as the end too: in a 10-byte file, both 10 and 12 give 1.
  return h->position >= info.size ? 1 : 0;
}

int32_t Close(int32_t handle) {
  // Declared outside the block so that, if this is the last reference, the file is let go after
  // the table's mutex is released.
  std::shared_ptr<Handle> h;
  {
    std::lock_guard lock(g_handles_mutex);
    const auto it = g_handles.find(handle);
    if (it == g_handles.end()) return -1;
    h = std::move(it->second);
    g_handles.erase(it);
  }
  return 0;
}

}  // namespace vdk::files
