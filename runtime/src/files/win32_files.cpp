// The system library's Win32-style file routines, on the typed core; failures go to the
// calling thread's last error.
#include <chrono>

#include <vdk/guest/strings.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/threads.h>

#include "guest_io.h"

namespace vdk::files {

namespace {

constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;
// Longest guest path read (the console's paths are shorter than kMaxPath).
constexpr size_t kMaxGuestPathBytes = 1024;
// How long a waiting overlapped-result query sleeps between looks at the status word when the
// record has no event (or its event was taken by another wait).
constexpr std::chrono::milliseconds kCompletionPoll{1};

// Takes a file status and translates it into the error code the guest reads. Returning kFalse lets
// a Boolean routine end with it; routines with another failure value call it for the last error
// and return their own.
uint32_t Fail(uint32_t status) {
  kernel::SetLastError(ErrorFromStatus(status));
  return kFalse;
}

// For codes that are already Win32 errors; passing one to Fail would translate it a second time.
uint32_t FailWith(uint32_t error) {
  kernel::SetLastError(error);
  return kFalse;
}

std::string GuestPath(uint32_t address) {
  return guest::ReadString(address, kMaxGuestPathBytes);
}

// Opens, marks for deletion and closes: the file (or directory) goes away with the object.
uint32_t DeleteWith(uint32_t path, uint32_t options) {
  if (path == 0) return FailWith(kErrorInvalidParameter);
  OpenResult opened = FileSystem::Get().Open(
      GuestPath(path), {kDelete | kSynchronize, kFileShareRead | kFileShareWrite | kFileShareDelete,
                        kFileOpen, options, 0});
  if (opened.status != kStatusSuccess) return Fail(opened.status);
  // Nothing is removed yet. The mark takes effect when the object goes, and the reference in
  // opened ends as this function returns.
  const uint32_t status = opened.file->SetDeleteOnClose(true);
  if (status != kStatusSuccess) return Fail(status);
  return kTrue;
}

// Waits until an overlapped status word leaves its pending value: on the event when there is
// one, else by polling (both safe points).
void WaitWhilePending(uint32_t status_word, uint32_t pending, uint32_t event) {
  // The status word decides, not the event. The caller passes the pending value because the two
  // overlapped records use different ones: kStatusPending for Overlapped, kErrorIoPending for
  // XOverlapped.
  while (LoadStatusWord(status_word) == pending) {
    // The wait is bounded, so a completion whose event another waiter consumed is still noticed at
    // the next look. Only a handle that can't be waited on falls through to the sleep.
    if (event != 0 &&
        kernel::WaitForHandle(event, kCompletionPoll) != kernel::kStatusInvalidHandle) {
      continue;
    }
    kernel::SleepMilliseconds(static_cast<uint32_t>(kCompletionPoll.count()));
  }
}

// Fills the guest's record from a directory entry. 64-bit values are split into halves: a size of
// 0x140000000 (5 GB) is stored as high 1 and low 0x40000000.
void FillFindData(const DirectoryEntry& entry, FindData& out) {
  const auto time = [](FileTime& field, int64_t value) {
    field.low = static_cast<uint32_t>(value);
    field.high = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
  };
  out.file_attributes = entry.info.attributes;
  time(out.creation_time, entry.info.creation_time);
  time(out.last_access_time, entry.info.last_access_time);
  time(out.last_write_time, entry.info.last_write_time);
  out.file_size_high = static_cast<uint32_t>(entry.info.size >> 32);
  out.file_size_low = static_cast<uint32_t>(entry.info.size);
  out.reserved0 = 0;
  out.reserved1 = 0;
  guest::WriteString(guest::AddressOf(out.file_name), entry.name, kMaxPath);
}

// The common path of ReadFile and WriteFile. An overlapped record supplies the offset, the event
// and the place for the completion status; without one, no offset is passed and the handle has to
// be synchronous.
uint32_t TransferWin32(Transfer kind, uint32_t handle, uint32_t buffer, uint32_t length,
                       GuestPtr<be_u32> bytes_done, GuestPtr<Overlapped> overlapped) {
  // Cleared first, so a failed or still pending transfer leaves a count of 0 rather than the
  // caller's old value.
  if (bytes_done) *bytes_done = 0;
  uint32_t transferred = 0;
  uint32_t status;
  if (overlapped) {
    // The halves are widened before the shift: high 1 and low 0x10 give 0x100000010, where a
    // 32-bit shift by 32 would be undefined.
    const uint64_t offset =
        (uint64_t{overlapped->offset_high} << 32) | uint64_t{overlapped->offset};
    status = StartTransfer(kind, handle, overlapped->event, overlapped.address(), buffer, length,
                           offset, &transferred);
  } else {
    const std::shared_ptr<FileObject> file = LookupFile(handle);
    // An asynchronous file needs a record to complete into. A handle that names no file is not
    // refused here but goes on to StartTransfer, whose status is then reported.
    if (file && !file->synchronous()) return FailWith(kErrorInvalidParameter);
    status = StartTransfer(kind, handle, 0, 0, buffer, length, std::nullopt, &transferred);
  }
  // Tested apart from the failures: the transfer has started, yet the caller must get kFalse with
  // kErrorIoPending to know that it has to wait for the result.
  if (status == kStatusPending) return FailWith(kErrorIoPending);
  if (IsFailure(status)) return Fail(status);
  if (bytes_done) *bytes_done = transferred;
  return kTrue;
}

}  // namespace

// Translates the Win32 disposition and flags into an open request and puts the opened file in the
// handle table. Failure is kInvalidHandleValue, not 0, and the last error is set on success as
// well. The security attributes and template file are ignored.
uint32_t CreateFileA(uint32_t path, uint32_t desired_access, uint32_t share_mode,
                     uint32_t /*security_attributes*/, uint32_t creation_disposition,
                     uint32_t flags_and_attributes, uint32_t /*template_file*/) {
  uint32_t disposition;
  switch (creation_disposition) {
    case kCreateNew:
      disposition = kFileCreate;
      break;
    case kCreateAlways:
      disposition = kFileOverwriteIf;
      break;
    case kOpenExisting:
      disposition = kFileOpen;
      break;
    case kOpenAlways:
      disposition = kFileOpenIf;
      break;
    case kTruncateExisting:
      disposition = kFileOverwrite;
      break;
    // An unknown disposition is refused before the path is looked at, so it wins over a null path.
    default:
      kernel::SetLastError(kErrorInvalidParameter);
      return kernel::kInvalidHandleValue;
  }
  if (path == 0) {
    kernel::SetLastError(kErrorPathNotFound);
    return kernel::kInvalidHandleValue;
  }
  uint32_t options = 0;
  // Directories can be opened only when the caller asks for backup semantics; otherwise the
  // request insists on a plain file.
  if ((flags_and_attributes & kFileFlagBackupSemantics) == 0) options |= kFileNonDirectoryFile;
  // The sense is inverted: leaving out the overlapped flag is what makes the file synchronous, and
  // TransferWin32 later relies on this to allow calls without a record.
  if ((flags_and_attributes & kFileFlagOverlapped) == 0) options |= kFileSynchronousIoNonalert;
  if (flags_and_attributes & kFileFlagNoBuffering) options |= kFileNoIntermediateBuffering;
  if (flags_and_attributes & kFileFlagSequentialScan) options |= kFileSequentialOnly;
  if (flags_and_attributes & kFileFlagWriteThrough) options |= kFileWriteThrough;
  if (flags_and_attributes & kFileFlagDeleteOnClose) options |= kFileDeleteOnClose;

  const std::string guest_path = GuestPath(path);
  // Synchronize and attribute reading are added to whatever access the caller asked for. The low
  // 16 bits of the last argument carry the attributes; the flags handled above lie in the upper
  // bits.
  OpenResult opened = FileSystem::Get().Open(
      guest_path, {desired_access | kSynchronize | kFileReadAttributes, share_mode, disposition,
                   options, flags_and_attributes & 0xFFFF});
  VDK_LOG_DEBUG(FilesLog(), "CreateFile {} access {:08X} share {} disposition {}: {:08X}",
                guest_path, desired_access, share_mode, creation_disposition, opened.status);
  if (opened.status != kStatusSuccess) {
    // A name collision gets its own error when the caller demanded a new file; other dispositions
    // and statuses use the general translation.
    kernel::SetLastError(opened.status == kStatusObjectNameCollision && disposition == kFileCreate
                             ? kErrorFileExists
                             : ErrorFromStatus(opened.status));
    return kernel::kInvalidHandleValue;
  }
  const uint32_t handle = kernel::HandleTable::Get().Insert(opened.file);
  // A handle of 0 means the table took nothing; opened still holds its reference and drops it on
  // return.
  if (handle == 0) {
    kernel::SetLastError(kernel::kErrorNotEnoughMemory);
    return kernel::kInvalidHandleValue;
  }
  // Success has two forms for kCreateAlways and kOpenAlways: a valid handle with
  // kErrorAlreadyExists tells the caller that the file was there before. The other dispositions
  // clear the last error.
  const bool existed = opened.information != kFileCreated;
  kernel::SetLastError(
      (creation_disposition == kCreateAlways || creation_disposition == kOpenAlways) && existed
          ? kErrorAlreadyExists
          : kErrorSuccess);
  return handle;
}

uint32_t ReadFile(uint32_t handle, uint32_t buffer, uint32_t length, GuestPtr<be_u32> bytes_read,
                  GuestPtr<Overlapped> overlapped) {
  return TransferWin32(Transfer::kRead, handle, buffer, length, bytes_read, overlapped);
}

uint32_t WriteFile(uint32_t handle, uint32_t buffer, uint32_t length,
                   GuestPtr<be_u32> bytes_written, GuestPtr<Overlapped> overlapped) {
  return TransferWin32(Transfer::kWrite, handle, buffer, length, bytes_written, overlapped);
}

// Moves the file's own position and returns the low half of the new one. The position is not
// compared with the file's size, so it may lie past the end.
uint32_t SetFilePointer(uint32_t handle, int32_t distance, GuestPtr<be_s32> distance_high,
                        uint32_t move_method) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) {
    Fail(kStatusInvalidHandle);
    return kInvalidSetFilePointer;
  }
  // The low half must be taken as unsigned: high 1 with low bits 0x80000000 means 0x180000000, but
  // a sign-extended low half would fill the high half with ones. Without a high half, distance is
  // a plain signed number, so -16 moves back 16 bytes.
  const int64_t move =
      distance_high ? static_cast<int64_t>((uint64_t{static_cast<uint32_t>(*distance_high)} << 32) |
                                           static_cast<uint32_t>(distance))
                    : int64_t{distance};
  int64_t from;
  switch (move_method) {
    case kFileBegin:
      from = 0;
      break;
    case kFileCurrent:
      from = static_cast<int64_t>(file->position());
      break;
    case kFileEnd: {
      FileInfo info;
      const uint32_t status = file->QueryInfo(info);
      if (status != kStatusSuccess) {
        Fail(status);
        return kInvalidSetFilePointer;
      }
      from = static_cast<int64_t>(info.size);
      break;
    }
    default:
      FailWith(kErrorInvalidParameter);
      return kInvalidSetFilePointer;
  }
  const int64_t to = from + move;
  // Checked before anything is stored, so a refused move leaves both the position and the caller's
  // high half unchanged.
  if (to < 0) {
    FailWith(kErrorNegativeSeek);
    return kInvalidSetFilePointer;
  }
  file->set_position(static_cast<uint64_t>(to));
  if (distance_high) *distance_high = static_cast<int32_t>(static_cast<uint64_t>(to) >> 32);
  // A valid low half can equal kInvalidSetFilePointer, for instance at position 0x1FFFFFFFF. The
  // cleared last error is how the caller tells that from a failure.
  kernel::SetLastError(kErrorSuccess);
  return static_cast<uint32_t>(to);
}

// Cuts or extends the file to its current position, so callers set that first: after
// SetFilePointer to 100, a 4096-byte file ends at 100.
uint32_t SetEndOfFile(uint32_t handle) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return Fail(kStatusInvalidHandle);
  const uint32_t status = file->SetEndOfFile(file->position());
  return status == kStatusSuccess ? kTrue : Fail(status);
}

uint32_t GetFileSize(uint32_t handle, GuestPtr<be_u32> size_high) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  FileInfo info;
  const uint32_t status = file ? file->QueryInfo(info) : kStatusInvalidHandle;
  if (status != kStatusSuccess) {
    Fail(status);
    return kInvalidFileSize;
  }
  if (size_high) *size_high = static_cast<uint32_t>(info.size >> 32);
  // As in SetFilePointer, a valid low half can look like the failure value, so success has to
  // clear the last error. GetFileSizeEx returns a Boolean and has no need to.
  kernel::SetLastError(kErrorSuccess);
  return static_cast<uint32_t>(info.size);
}

uint32_t GetFileSizeEx(uint32_t handle, GuestPtr<be_s64> size) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  FileInfo info;
  const uint32_t status = file ? file->QueryInfo(info) : kStatusInvalidHandle;
  if (status != kStatusSuccess) return Fail(status);
  if (size) *size = static_cast<int64_t>(info.size);
  return kTrue;
}

uint32_t FlushFileBuffers(uint32_t handle) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  const uint32_t status = file ? file->Flush() : kStatusInvalidHandle;
  return status == kStatusSuccess ? kTrue : Fail(status);
}

uint32_t DeleteFileA(uint32_t path) {
  return DeleteWith(path, kFileNonDirectoryFile);
}

uint32_t RemoveDirectoryA(uint32_t path) {
  return DeleteWith(path, kFileDirectoryFile);
}

uint32_t CreateDirectoryA(uint32_t path, uint32_t /*security_attributes*/) {
  if (path == 0) return FailWith(kErrorPathNotFound);
  // kFileCreate makes an existing name an error instead of opening it. The object is dropped on
  // return; the directory stays.
  const OpenResult created = FileSystem::Get().Open(
      GuestPath(path), {kFileReadData | kSynchronize, kFileShareRead | kFileShareWrite, kFileCreate,
                        kFileDirectoryFile, 0});
  return created.status == kStatusSuccess ? kTrue : Fail(created.status);
}

uint32_t MoveFileA(uint32_t existing_path, uint32_t new_path) {
  if (existing_path == 0 || new_path == 0) return FailWith(kErrorPathNotFound);
  // The options are 0, asking for neither a file nor a directory, so both kinds can be moved.
  // Delete access is what a rename needs on the source.
  OpenResult opened = FileSystem::Get().Open(
      GuestPath(existing_path),
      {kDelete | kSynchronize, kFileShareRead | kFileShareWrite, kFileOpen, 0, 0});
  if (opened.status != kStatusSuccess) return Fail(opened.status);
  const uint32_t status = FileSystem::Get().Rename(*opened.file, GuestPath(new_path), false);
  return status == kStatusSuccess ? kTrue : Fail(status);
}

uint32_t GetFileAttributesA(uint32_t path) {
  if (path == 0) {
    FailWith(kErrorPathNotFound);
    return kInvalidFileAttributes;
  }
  FileInfo info;
  const uint32_t status = FileSystem::Get().QueryAttributes(GuestPath(path), info);
  if (status != kStatusSuccess) {
    Fail(status);
    return kInvalidFileAttributes;
  }
  return info.attributes;
}

// Splits the pattern at its last separator, opens the folder and reads the first match. The opened
// folder itself becomes the search handle, so FindNextFileA goes on with the same object.
uint32_t FindFirstFileA(uint32_t pattern, GuestPtr<FindData> find_data) {
  const std::string text = pattern != 0 ? GuestPath(pattern) : std::string();
  const size_t separator = text.find_last_of("\\/");
  // A null pattern arrives here as empty text and fails in the same way as a bare name without a
  // folder.
  if (separator == std::string::npos) {
    FailWith(kErrorPathNotFound);
    return kernel::kInvalidHandleValue;
  }
  // The separator stays with the folder: "game:\\maps\\*.bin" gives "game:\\maps\\" and "*.bin",
  // and a pattern directly under a root keeps the root's own separator.
  const std::string folder = text.substr(0, separator + 1);
  const std::string name = text.substr(separator + 1);
  if (name.empty()) {
    FailWith(kErrorFileNotFound);
    return kernel::kInvalidHandleValue;
  }
  OpenResult opened = FileSystem::Get().Open(
      folder, {kFileReadData | kSynchronize, kFileShareRead | kFileShareWrite, kFileOpen,
               kFileDirectoryFile | kFileSynchronousIoNonalert, 0});
  DirectoryEntry entry;
  // A missing folder is a missing path here, not a missing file.
  uint32_t status =
      opened.status == kStatusObjectNameNotFound ? kStatusObjectPathNotFound : opened.status;
  // The first match is read before a handle is made, so a search that finds nothing leaves no
  // handle to close.
  if (status == kStatusSuccess) status = opened.file->NextEntry(name, true, entry);
  if (status != kStatusSuccess) {
    Fail(status);
    return kernel::kInvalidHandleValue;
  }
  const uint32_t handle = kernel::HandleTable::Get().Insert(opened.file);
  if (handle == 0) {
    FailWith(kernel::kErrorNotEnoughMemory);
    return kernel::kInvalidHandleValue;
  }
  if (find_data) FillFindData(entry, *find_data);
  return handle;
}

uint32_t FindNextFileA(uint32_t handle, GuestPtr<FindData> find_data) {
  const std::shared_ptr<FileObject> search = LookupFile(handle);
  // A handle to an ordinary file can't be searched and is reported as invalid, just like one that
  // names no file.
  if (!search || !search->is_directory()) return Fail(kStatusInvalidHandle);
  DirectoryEntry entry;
  // The empty name and false continue the listing that FindFirstFileA began with its pattern and
  // true. The end of the listing comes back as a status too and goes through Fail.
  const uint32_t status = search->NextEntry({}, false, entry);
  if (status != kStatusSuccess) return Fail(status);
  if (find_data) FillFindData(entry, *find_data);
  return kTrue;
}

uint32_t FindClose(uint32_t handle) {
  // The lookup comes first so that a handle of another kind, which is no file, is refused and not
  // closed.
  if (!LookupFile(handle) || !kernel::HandleTable::Get().Close(handle)) {
    return Fail(kStatusInvalidHandle);
  }
  return kTrue;
}

uint32_t GetDiskFreeSpaceExA(uint32_t path, GuestPtr<be_u64> free_bytes_for_caller,
                             GuestPtr<be_u64> total_bytes, GuestPtr<be_u64> total_free_bytes) {
  if (path == 0) return FailWith(kErrorPathNotFound);
  const MapResult mapped = FileSystem::Get().mapper()->Map(GuestPath(path), Intent::kRead);
  if (!mapped.ok()) return Fail(mapped.status);
  VolumeSpace space;
  const uint32_t status = FileSystem::Get().QueryVolumeSpace(mapped.path, space);
  if (status != kStatusSuccess) return Fail(status);
  // There is no separate limit per caller, so this value and the total free count are the same
  // number.
  if (free_bytes_for_caller) *free_bytes_for_caller = space.free_bytes;
  if (total_bytes) *total_bytes = space.total_bytes;
  if (total_free_bytes) *total_free_bytes = space.free_bytes;
  return kTrue;
}

// Each output is optional and is skipped when null. The label and serial number are derived from
// the mapped path, so root_path has to map even when the caller wants neither.
uint32_t GetVolumeInformationA(uint32_t root_path, uint32_t volume_name, uint32_t volume_name_size,
                               GuestPtr<be_u32> serial_number,
                               GuestPtr<be_u32> maximum_component_length,
                               GuestPtr<be_u32> file_system_flags, uint32_t file_system_name,
                               uint32_t file_system_name_size) {
  if (root_path == 0) return FailWith(kErrorPathNotFound);
  const MapResult mapped = FileSystem::Get().mapper()->Map(GuestPath(root_path), Intent::kRead);
  if (!mapped.ok()) return Fail(mapped.status);
  if (volume_name != 0) guest::WriteString(volume_name, VolumeLabel(mapped.path), volume_name_size);
  if (serial_number) *serial_number = VolumeSerial(mapped.path);
  if (maximum_component_length) *maximum_component_length = kMaximumComponentLength;
  if (file_system_flags) *file_system_flags = 0;
  if (file_system_name != 0) {
    guest::WriteString(file_system_name, kFileSystemName, file_system_name_size);
  }
  return kTrue;
}

uint32_t XMountUtilityDrive(uint32_t /*format_clean*/, uint32_t /*bytes_per_cluster*/,
                            uint32_t /*file_cache_size*/) {
  const uint32_t status = FileSystem::Get().MountUtilityDrive();
  if (status != kStatusSuccess) {
    VDK_LOG_ERROR(FilesLog(), "Utility drive not mounted: {:08X}", status);
  }
  // Returns the error code itself, not kTrue or kFalse, and leaves the last error alone. The
  // guest's format and cache arguments have no effect.
  return ErrorFromStatus(status);
}

// Works from the record alone and ignores the handle. With wait 0, a pending transfer gives kFalse
// and kErrorIoIncomplete at once; otherwise the call blocks until the status word changes.
uint32_t GetOverlappedResult(uint32_t /*handle*/, GuestPtr<Overlapped> overlapped,
                             GuestPtr<be_u32> bytes_transferred, uint32_t wait) {
  if (!overlapped) return FailWith(kErrorInvalidParameter);
  const uint32_t status_word = overlapped.Field(&Overlapped::internal).address();
  if (LoadStatusWord(status_word) == kStatusPending) {
    if (wait == 0) return FailWith(kErrorIoIncomplete);
    WaitWhilePending(status_word, kStatusPending, overlapped->event);
  }
  // Read only after the status word has left its pending value, since the count belongs to a
  // finished transfer. It is stored even when the transfer failed.
  if (bytes_transferred) *bytes_transferred = overlapped->internal_high;
  const uint32_t status = overlapped->internal;
  return IsFailure(status) ? Fail(status) : kTrue;
}

// Follows the same steps as GetOverlappedResult, but its record holds error codes instead of
// statuses, so the outcome is returned directly, without translation and without touching the last
// error.
uint32_t XGetOverlappedResult(GuestPtr<XOverlapped> overlapped, GuestPtr<be_u32> result,
                              uint32_t wait) {
  if (!overlapped) return kErrorInvalidParameter;
  const uint32_t status_word = overlapped.Field(&XOverlapped::internal_low).address();
  if (LoadStatusWord(status_word) == kErrorIoPending) {
    if (wait == 0) return kErrorIoIncomplete;
    WaitWhilePending(status_word, kErrorIoPending, overlapped->event);
  }
  if (result) *result = overlapped->internal_high;
  return overlapped->internal_low;
}

}  // namespace vdk::files
