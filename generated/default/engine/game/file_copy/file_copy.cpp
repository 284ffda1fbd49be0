// The file-copy worker's work on one file: whether it needs copying, the chunked overlapped copy,
// and the directory and free-space helpers.
#include <cstring>

#include <vdk/guest/atomic.h>
#include <vdk/guest/frame.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/threads.h>

#include "engine/game/file_copy/file_copy_internal.h"
#include "engine/game/file_copy/file_copy_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loading_frames_internal.h"
#include "resource/level/level_api.h"

namespace tavo::engine::game {
namespace {

namespace files = vdk::files;
namespace kernel = vdk::kernel;

constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kShareRead = 0x1;
constexpr uint32_t kShareWrite = 0x2;
constexpr uint32_t kErrorAlreadyExists = 183;
// Overlapped transfers take their position from the record's offset, and unbuffered ones must move
// whole sectors. Both shape CopyFileChunked: it tracks offsets itself and writes full 2048-byte
// chunks.
constexpr uint32_t kCopyOpenFlags =
    files::kFileFlagOverlapped | files::kFileFlagNoBuffering | files::kFileFlagSequentialScan;

// Turns the failed-open value into 0, the same "nothing open" mark that CloseWord tests, so a
// result can go straight into a shared handle word.
uint32_t OpenedOrZero(uint32_t handle) {
  return handle == kernel::kInvalidHandleValue ? 0 : handle;
}

// A handle word: closed when set, then cleared.
void CloseWord(vdk::be_u32& word) {
  const uint32_t handle = vdk::guest::LoadAcquire(word);
  if (handle != 0) kernel::CloseHandle(handle);
  // With the word cleared, closing again does nothing. StopWorker depends on this when it calls
  // CloseCopyHandles after the worker has closed its own handles.
  vdk::guest::StoreRelease(word, 0u);
}

uint64_t FileSize(uint32_t handle) {
  vdk::guest::StackLocal<vdk::be_u32> high;
  const uint32_t low = files::GetFileSize(handle, high.ptr());
  return (static_cast<uint64_t>(*high) << 32) | low;
}

void SetPointer(uint32_t handle, uint64_t position) {
  vdk::guest::StackLocal<vdk::be_s32> high;
  *high = static_cast<int32_t>(position >> 32);
  // The low half is passed as raw bits beside the high half: position 0x180000000 goes in as high
  // 1 and low 0x80000000, which looks negative but is not read as a sign.
  files::SetFilePointer(handle, static_cast<int32_t>(static_cast<uint32_t>(position)), high.ptr(),
                        files::kFileBegin);
}

// Case-sensitive, so FileNeedsCopy tests the exclusion text against the path as given and the
// filter text against the lowered path.
bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A transfer of one chunk: the bytes moved, or nothing when it failed. A pending read is waited
// for at once; a pending write with 0 ms sleeps.
std::optional<uint32_t> FinishTransfer(uint32_t ok, uint32_t immediate_count,
                                       vdk::GuestPtr<files::Overlapped> record, bool sleep_wait) {
  // A nonzero ok means the transfer finished inside the call and the passed count already holds.
  // Otherwise only the pending error leads to a wait; any other error is a failure.
  if (ok == 0) {
    if (kernel::LastError() != kernel::kErrorIoPending) return std::nullopt;
    // Completion is seen by polling the record's status word, not by waiting on its event.
    while (vdk::guest::LoadAcquire(record->internal) == kernel::kStatusPending) {
      if (sleep_wait) {
        EngineThreadSleep(0);
      } else {
        kernel::NtYieldExecution();
      }
    }
    if (vdk::guest::LoadAcquire(record->internal) != kernel::kStatusSuccess) return std::nullopt;
    // The caller read its count before the transfer ended, so for a pending one the byte total
    // comes from the record.
    immediate_count = record->internal_high;
  }
  return immediate_count;
}

// The copy of this file has failed or was stopped: every handle closed and the partial
// destination deleted.
void AbandonCopy(uint32_t destination) {
  // The handles go first, because the destination must be closed before it can be deleted.
  // Clearing the flag then leaves DeletePartialFile nothing to do.
  CloseCopyHandles();
  *kPartialFileFlag = 0;
  files::DeleteFileA(destination);
}

}  // namespace

vdk::LogCategoryId FileCopyLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

std::optional<std::string> ReadCopyPath(uint32_t address) {
  std::string text = vdk::guest::ReadString(address, kCopyPathBytes);
  // A length of 256 means no terminator was found within the buffer; 255 characters is the longest
  // path accepted.
  if (text.size() >= kCopyPathBytes) return std::nullopt;
  return text;
}

void LowerGuestText(uint32_t address, uint32_t capacity) {
  for (uint32_t i = 0; i < capacity; ++i) {
    auto& c = vdk::guest::At<vdk::be_u8>(address + i);
    const uint8_t value = c;
    if (value == 0) return;
    // 'D' (68) becomes 'd' (100); digits, separators and bytes above 'Z' stay as they are, so the
    // length never changes.
    if (value >= 'A' && value <= 'Z') c = static_cast<uint8_t>(value + ('a' - 'A'));
  }
}

void WriteCopyPath(uint32_t buffer, std::string_view text) {
  vdk::guest::WriteString(buffer, text, kCopyPathBytes);
}

void CloseCopyHandles() {
  CloseWord(kFileCopyWorker->source_handle);
  CloseWord(kFileCopyWorker->destination_handle);
  CloseWord(kCopyReadRecord->event);
  CloseWord(kCopyWriteRecord->event);
}

// Covers a worker that ended in the middle of a file. Call it after CloseCopyHandles, as
// StopWorker does, so the destination is no longer held open.
void DeletePartialFile() {
  if (*kPartialFileFlag == 0) return;
  *kPartialFileFlag = 0;
  const auto path = ReadCopyPath(kPartialFilePath);
  if (!path) return;
  vdk::guest::StackLocal<CopyPathBuffer> buffer;
  WriteCopyPath(buffer.address(), *path);
  files::DeleteFileA(buffer.address());
}

uint32_t EnsureDirectory(uint32_t path) {
  vdk::guest::Enter(kEnsureDirectory);
  const uint32_t created = files::CreateDirectoryA(path, 0);
  if (created != 0) return created;
  // A directory that is already there counts as success, so repeated runs pass; any other error
  // gives 0.
  return kernel::LastError() == kErrorAlreadyExists ? 1 : 0;
}
VDK_GUEST_FUNCTION(kEnsureDirectory, EnsureDirectory);

uint32_t HasFreeCacheSpace(uint32_t bytes) {
  vdk::guest::Enter(kHasFreeCacheSpace);
  vdk::guest::StackLocal<vdk::be_u64> free_for_caller;
  vdk::guest::StackLocal<vdk::be_u64> total;
  vdk::guest::StackLocal<vdk::be_u64> total_free;
  if (files::GetDiskFreeSpaceExA(kCacheVolume, free_for_caller.ptr(), total.ptr(),
                                 total_free.ptr()) == 0) {
    return 0;
  }
  // Strictly greater: with 1000 bytes free, a request for 1000 gives 0 and one for 999 gives 1. A
  // failed query also gives 0.
  return *free_for_caller > static_cast<uint64_t>(bytes) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasFreeCacheSpace, HasFreeCacheSpace);

// Returns 1 when the source opens and the destination is missing or differs in size; equal sizes
// count as up to date, whatever the contents. Two side effects matter to callers: with the filter
// on, the source buffer is lowered in place, and a destination of a different size is deleted.
uint32_t FileNeedsCopy(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kFileNeedsCopy);
  const auto path = ReadCopyPath(source);
  if (!path) return 0;
  if (Contains(*path, vdk::guest::ReadString(kCopyExclusionText, 7))) return 0;
  if (kFileCopyWorker->filter != 0) {
    LowerGuestText(source, kCopyPathBytes);
    // The result is used without a check because the first read proved that the path fits and
    // lowering keeps its length.
    if (!Contains(*ReadCopyPath(source), vdk::guest::ReadString(kCopyFilterText, 7))) return 0;
  }
  const uint32_t from =
      OpenedOrZero(files::CreateFileA(source, kGenericRead, 0, 0, files::kOpenExisting, 0, 0));
  if (from == 0) return 0;
  const uint32_t to =
      OpenedOrZero(files::CreateFileA(destination, kGenericRead, 0, 0, files::kOpenExisting, 0, 0));
  // A destination that cannot be opened is treated as missing.
  if (to == 0) {
    kernel::CloseHandle(from);
    return 1;
  }
  const bool differ = FileSize(from) != FileSize(to);
  // Closed before the delete below, since this handle was opened without sharing.
  kernel::CloseHandle(to);
  uint32_t result = 0;
  if (differ) {
    resource::level::kDeleteFileOnWritableDrive(destination);
    result = 1;
  }
  kernel::CloseHandle(from);
  return result;
}
VDK_GUEST_FUNCTION(kFileNeedsCopy, FileNeedsCopy);

// The copy checks the stop request before every chunk. A chunk that fails to read or write ends
// that file: its handles are closed and the partial destination deleted, rather than writing a
// buffer whose contents are stale.
uint32_t CopyFileChunked(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCopyFileChunked);
  auto& words = *kFileCopyWorker;
  const uint32_t from = OpenedOrZero(files::CreateFileA(source, kGenericRead, kShareRead, 0,
                                                        files::kOpenExisting, kCopyOpenFlags, 0));
  // Published in the shared words so that StopWorker can close the handles if the thread ends
  // without doing so.
  vdk::guest::StoreRelease(words.source_handle, from);
  if (from == 0) return 0;
  const uint32_t to = OpenedOrZero(files::CreateFileA(destination, kGenericWrite, kShareWrite, 0,
                                                      files::kCreateAlways, kCopyOpenFlags, 0));
  vdk::guest::StoreRelease(words.destination_handle, to);
  if (to == 0) {
    // The next file would overwrite the recorded source handle: close it now.
    CloseCopyHandles();
    return 0;
  }

  const auto path = ReadCopyPath(destination);
  // The path is stored before the flag is raised, so the flag does not go up while the previous
  // file's name is still recorded.
  WriteCopyPath(kPartialFilePath, path.value_or(std::string()));
  *kPartialFileFlag = 1;

  // This also wipes the event words. No handle is lost, because each way out after the events are
  // created runs CloseCopyHandles.
  std::memset(&*kCopyReadRecord, 0, sizeof(files::Overlapped));
  std::memset(&*kCopyWriteRecord, 0, sizeof(files::Overlapped));
  vdk::guest::StoreRelease(kCopyReadRecord->event, kernel::CreateEvent(0, 1, 0, 0));
  vdk::guest::StoreRelease(kCopyWriteRecord->event, kernel::CreateEvent(0, 1, 0, 0));

  const uint64_t size = FileSize(from);
  // Rounds the size up to whole chunks and extends the file to that before writing: 5000 + 2047 =
  // 7047, masked down to 6144, which is three chunks. The mask works only while the chunk size is
  // a power of two.
  SetPointer(to, (size + kCopyChunkBytes - 1) & ~static_cast<uint64_t>(kCopyChunkBytes - 1));
  files::SetEndOfFile(to);
  SetPointer(to, 0);

  uint64_t total = 0;
  // An empty source skips the loop and leaves an empty destination, which counts as a successful
  // copy.
  if (size != 0) {
    vdk::guest::StackLocal<CopyChunkBuffer> chunk;
    vdk::guest::StackLocal<vdk::be_u32> count;
    do {
      if (vdk::guest::LoadAcquire(words.stop_request) != 0) {
        // Cleanup has to come first, since the thread ends on the next line and control does not
        // return to the caller.
        AbandonCopy(destination);
        kernel::ExitCurrentThread(1);
      }
      const auto read_record = kCopyReadRecord;
      SetPointer(from, read_record->offset);
      const uint32_t read_ok =
          files::ReadFile(from, chunk.address(), kCopyChunkBytes, count.ptr(), read_record);
      const auto read = FinishTransfer(read_ok, *count, read_record, false);
      // Zero bytes is a failure here: the loop runs only while data is still expected.
      if (!read || *read == 0) {
        VDK_LOG_WARN(FileCopyLog(), "file copy: reading {} failed; the copy is dropped",
                     vdk::guest::ReadString(source, kCopyPathBytes));
        AbandonCopy(destination);
        EngineThreadSleep(100);
        return 0;
      }
      // Advances by what was really read; for 5000 bytes the offset goes 2048, 4096, 5000.
      read_record->offset = read_record->offset + *read;
      kernel::ResetEvent(read_record->event);

      const auto write_record = kCopyWriteRecord;
      // Writes the whole chunk even after a short read, as unbuffered output requires. For 5000
      // bytes the last read gives 904, and the 1144 bytes after them are leftovers that the trim
      // below removes.
      const uint32_t write_ok =
          files::WriteFile(to, chunk.address(), kCopyChunkBytes, count.ptr(), write_record);
      const auto written = FinishTransfer(write_ok, *count, write_record, true);
      if (!written || *written == 0) {
        VDK_LOG_WARN(FileCopyLog(), "file copy: writing {} failed; the copy is deleted",
                     path.value_or(std::string()));
        AbandonCopy(destination);
        EngineThreadSleep(100);
        return 0;
      }
      write_record->offset = write_record->offset + *written;
      total += *written;
    } while (total < size);
  }

  // Must come before the reopen below, which asks for the file without sharing.
  CloseCopyHandles();
  *kPartialFileFlag = 0;

  uint32_t result = 1;
  // True when the size is not a multiple of the chunk: 6144 written against 5000. The file is
  // reopened without the unbuffered flag, because its end must be set at a position that is not
  // sector-aligned.
  if (total != size) {
    const uint32_t again = OpenedOrZero(
        files::CreateFileA(destination, kGenericRead | kGenericWrite, 0, 0, files::kOpenExisting,
                           files::kFileFlagOverlapped | files::kFileFlagSequentialScan, 0));
    vdk::guest::StoreRelease(words.destination_handle, again);
    if (again == 0) {
      // A copy that cannot be trimmed would keep the wrong length, so it is removed and reported
      // as failed.
      files::DeleteFileA(destination);
      result = 0;
    } else {
      SetPointer(again, size);
      files::SetEndOfFile(again);
      CloseWord(words.destination_handle);
    }
  }
  EngineThreadSleep(100);
  return result;
}
VDK_GUEST_FUNCTION(kCopyFileChunked, CopyFileChunked);

}  // namespace tavo::engine::game
