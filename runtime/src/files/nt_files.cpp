// The kernel's file exports on guest records.
#include <algorithm>
#include <cstring>
#include <functional>

#include <vdk/guest/strings.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/handles.h>

#include "guest_io.h"

namespace vdk::files {

namespace {

// The sector size reported to the guest, and also the smallest cluster size that the volume query
// works with.
constexpr uint32_t kBytesPerSector = 512;
constexpr uint32_t kDeviceTypeDisk = 7;
constexpr uint32_t kDeviceTypeCdRom = 2;

// A null pointer means that no offset was given, which StartTransfer accepts for synchronous files
// alone. A negative value keeps its bits, so -1 arrives there as 18446744073709551615.
std::optional<uint64_t> OffsetOf(GuestPtr<be_s64> byte_offset) {
  if (!byte_offset) return std::nullopt;
  return static_cast<uint64_t>(static_cast<int64_t>(*byte_offset));
}

// The common path of NtCreateFile and NtOpenFile: read the name, open the file, put it in the
// handle table, then report. A failed step sets status, and the later steps are skipped, but the
// log line and the status block are still written.
uint32_t OpenCore(GuestPtr<be_u32> handle_out, uint32_t desired_access,
                  GuestPtr<ObjectAttributes> object_attributes, GuestPtr<IoStatusBlock> io_status,
                  uint32_t file_attributes, uint32_t share_access, uint32_t disposition,
                  uint32_t options) {
  // Cleared first, so that a failed open leaves 0 in the guest's handle and not an old value.
  if (handle_out) *handle_out = 0;
  std::string path;
  uint32_t status = ReadObjectPath(object_attributes, path);
  OpenResult opened;
  if (status == kStatusSuccess) {
    opened = FileSystem::Get().Open(
        path, {desired_access, share_access, disposition, options, file_attributes});
    status = opened.status;
  }
  if (status == kStatusSuccess) {
    // A handle of 0 means that the table did not take the object. The open then counts as failed
    // although the file system had succeeded.
    const uint32_t handle = kernel::HandleTable::Get().Insert(opened.file);
    if (handle == 0) {
      status = kStatusInsufficientResources;
    } else if (handle_out) {
      *handle_out = handle;
    }
  }
  // Failed opens are logged too; path is empty here when the name itself could not be read.
  VDK_LOG_DEBUG(FilesLog(), "open {} access {:08X} share {} disposition {} options {:X}: {:08X}",
                path, desired_access, share_access, disposition, options, status);
  if (io_status) {
    io_status->status = status;
    // The information word carries what Open reported only if the whole call succeeded. A bad name
    // or a full handle table also gives kFileDoesNotExist.
    io_status->information = status == kStatusSuccess ? opened.information : kFileDoesNotExist;
  }
  return status;
}

// Used for the query by handle and for the query by name, so both lay out the same FileInfo in the
// same way.
void FillNetworkOpen(const FileInfo& info, FileNetworkOpenInformation& out) {
  out.creation_time = info.creation_time;
  out.last_access_time = info.last_access_time;
  out.last_write_time = info.last_write_time;
  out.change_time = info.change_time;
  out.allocation_size = static_cast<int64_t>(info.allocation_size);
  out.end_of_file = static_cast<int64_t>(info.size);
  out.file_attributes = info.attributes;
}

// Writes one record of type R at the guest address after checking the length; the status and
// size come back through the status block.
template <typename R>
uint32_t WithRecord(uint32_t address, uint32_t length, uint32_t& written,
                    const std::function<uint32_t(R&)>& fill) {
  // The length has to be checked before fill runs, because fill writes straight into guest memory.
  // A longer buffer is accepted, and the size reported is still sizeof(R).
  if (length < sizeof(R)) return kStatusInfoLengthMismatch;
  const uint32_t status = fill(guest::At<R>(address));
  // The callers start written at 0, so a query that fails reports no bytes.
  if (status == kStatusSuccess) written = sizeof(R);
  return status;
}

// A record followed by name bytes: writes as much of the name as fits.
uint32_t WriteTrailingName(uint32_t address, uint32_t fixed, uint32_t length, std::string_view name,
                           uint32_t& written) {
  // The caller must have checked that length is at least fixed, or this unsigned subtraction would
  // wrap to a huge room. With fixed 64, length 70 and a 10-byte name, room is 6: six bytes are
  // copied, written becomes 70 and the status is kStatusBufferOverflow. No terminating zero is
  // added, so the reader needs the length field of the record.
  const uint32_t room = length - fixed;
  const uint32_t count = std::min<uint32_t>(room, static_cast<uint32_t>(name.size()));
  std::memcpy(guest::HostOf(address + fixed), name.data(), count);
  written = fixed + count;
  return count < name.size() ? kStatusBufferOverflow : kStatusSuccess;
}

}  // namespace

uint32_t NtCreateFile(GuestPtr<be_u32> handle_out, uint32_t desired_access,
                      GuestPtr<ObjectAttributes> object_attributes,
                      GuestPtr<IoStatusBlock> io_status, GuestPtr<be_s64> /*allocation_size*/,
                      uint32_t file_attributes, uint32_t share_access, uint32_t create_disposition,
                      uint32_t create_options) {
  // The allocation size the guest passes has no effect on the open.
  return OpenCore(handle_out, desired_access, object_attributes, io_status, file_attributes,
                  share_access, create_disposition, create_options);
}

uint32_t NtOpenFile(GuestPtr<be_u32> handle_out, uint32_t desired_access,
                    GuestPtr<ObjectAttributes> object_attributes, GuestPtr<IoStatusBlock> io_status,
                    uint32_t share_access, uint32_t open_options) {
  // The disposition is fixed to kFileOpen, which opens an existing file and creates none, so the
  // file attributes can be 0.
  return OpenCore(handle_out, desired_access, object_attributes, io_status, 0, share_access,
                  kFileOpen, open_options);
}

uint32_t NtReadFile(uint32_t handle, uint32_t event, uint32_t apc_routine, uint32_t /*apc_context*/,
                    GuestPtr<IoStatusBlock> io_status, uint32_t buffer, uint32_t length,
                    GuestPtr<be_s64> byte_offset) {
  // The transfer still goes ahead. A guest that counts on its completion routine gets no call and
  // has to watch the event or the status block.
  if (apc_routine != 0) VDK_LOG_WARN(FilesLog(), "NtReadFile: completion routine not called");
  // The byte count reaches the guest through the status block, so no separate output for it is
  // passed.
  return StartTransfer(Transfer::kRead, handle, event, io_status.address(), buffer, length,
                       OffsetOf(byte_offset));
}

uint32_t NtWriteFile(uint32_t handle, uint32_t event, uint32_t apc_routine,
                     uint32_t /*apc_context*/, GuestPtr<IoStatusBlock> io_status, uint32_t buffer,
                     uint32_t length, GuestPtr<be_s64> byte_offset) {
  if (apc_routine != 0) VDK_LOG_WARN(FilesLog(), "NtWriteFile: completion routine not called");
  // Follows the same path as NtReadFile; the transfer kind alone decides that the buffer is read
  // from and the file written to.
  return StartTransfer(Transfer::kWrite, handle, event, io_status.address(), buffer, length,
                       OffsetOf(byte_offset));
}

uint32_t NtQueryInformationFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status,
                                uint32_t information, uint32_t length, uint32_t information_class) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  // An unknown handle returns before the switch, so the status block is not touched in that case.
  if (!file) return kStatusInvalidHandle;
  uint32_t written = 0;
  uint32_t status = kStatusSuccess;
  // Filled by the lambdas that call QueryInfo; the classes that need no host query leave it alone.
  FileInfo info;
  switch (information_class) {
    case kFileBasicInformationClass:
      status = WithRecord<FileBasicInformation>(information, length, written,
                                                [&](FileBasicInformation& out) {
                                                  const uint32_t s = file->QueryInfo(info);
                                                  out.creation_time = info.creation_time;
                                                  out.last_access_time = info.last_access_time;
                                                  out.last_write_time = info.last_write_time;
                                                  out.change_time = info.change_time;
                                                  out.file_attributes = info.attributes;
                                                  return s;
                                                });
      break;
    case kFileStandardInformationClass:
      status = WithRecord<FileStandardInformation>(
          information, length, written, [&](FileStandardInformation& out) {
            const uint32_t s = file->QueryInfo(info);
            out.allocation_size = static_cast<int64_t>(info.allocation_size);
            out.end_of_file = static_cast<int64_t>(info.size);
            // The link count is a constant and is not taken from the host.
            out.number_of_links = 1;
            // Reports the delete-on-close flag, the one that the disposition class of
            // NtSetInformationFile asks to change.
            out.delete_pending = file->delete_on_close() ? 1 : 0;
            out.directory = info.directory ? 1 : 0;
            return s;
          });
      break;
    case kFileInternalInformationClass:
      status = WithRecord<FileInternalInformation>(
          information, length, written, [&](FileInternalInformation& out) {
            // The number is derived from the host path, so two handles on one path agree within a
            // run. std::hash promises no equal value in another run, and two paths can share a
            // number, so it must not be stored or taken as proof of identity.
            out.index_number = static_cast<int64_t>(std::hash<std::string>{}(file->path().host));
            return kStatusSuccess;
          });
      break;
    case kFilePositionInformationClass:
      status = WithRecord<FileOffsetInformation>(
          information, length, written, [&](FileOffsetInformation& out) {
            // The position comes from the file object and needs no host query, so this class
            // cannot fail once the length fits.
            out.value = static_cast<int64_t>(file->position());
            return kStatusSuccess;
          });
      break;
    case kFileNetworkOpenInformationClass:
      status = WithRecord<FileNetworkOpenInformation>(information, length, written,
                                                      [&](FileNetworkOpenInformation& out) {
                                                        const uint32_t s = file->QueryInfo(info);
                                                        FillNetworkOpen(info, out);
                                                        return s;
                                                      });
      break;
    default:
      VDK_LOG_WARN(FilesLog(), "NtQueryInformationFile: class {} not served", information_class);
      status = kStatusInvalidInfoClass;
  }
  if (io_status) {
    // Written for failures as well, including a class that is not served; information is then 0.
    io_status->status = status;
    io_status->information = written;
  }
  return status;
}

uint32_t NtSetInformationFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status,
                              uint32_t information, uint32_t length, uint32_t information_class) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return kStatusInvalidHandle;
  uint32_t status = kStatusSuccess;
  uint32_t used = 0;
  // Reads the one 64-bit value that the position, end-of-file and allocation classes take. The
  // length is checked before guest memory is read. Negative values are refused because the file
  // object works with unsigned offsets, where -1 would turn into an enormous one. On failure value
  // and used keep their 0.
  const auto offset_value = [&](uint64_t& value) {
    if (length < sizeof(FileOffsetInformation)) return kStatusInfoLengthMismatch;
    const int64_t v = guest::At<FileOffsetInformation>(information).value;
    if (v < 0) return kStatusInvalidParameter;
    value = static_cast<uint64_t>(v);
    used = sizeof(FileOffsetInformation);
    return kStatusSuccess;
  };
  uint64_t value = 0;
  switch (information_class) {
    case kFileBasicInformationClass:  // times and attributes are the host's; accepted
      // The length is judged first, so a short record on a read-only drive gives the length error
      // and not access denied. No field of the record is stored, and a later query still shows the
      // host's times.
      status = length < sizeof(FileBasicInformation) ? kStatusInfoLengthMismatch
               : file->path().read_only              ? kStatusAccessDenied
                                                     : kStatusSuccess;
      used = sizeof(FileBasicInformation);
      break;
    case kFileDispositionInformationClass:
      if (length < sizeof(FileDispositionInformation)) {
        status = kStatusInfoLengthMismatch;
      } else {
        // Any nonzero byte asks for deletion on close, and 0 withdraws the request.
        status = file->SetDeleteOnClose(
            guest::At<FileDispositionInformation>(information).delete_file != 0);
        used = sizeof(FileDispositionInformation);
      }
      break;
    case kFilePositionInformationClass:
      status = offset_value(value);
      // The new position is not compared with the file's size here.
      if (status == kStatusSuccess) file->set_position(value);
      break;
    case kFileEndOfFileInformationClass:
      status = offset_value(value);
      if (status == kStatusSuccess) status = file->SetEndOfFile(value);
      break;
    case kFileAllocationInformationClass: {
      status = offset_value(value);
      FileInfo info;
      if (status == kStatusSuccess) status = file->QueryInfo(info);
      // An allocation size can cut the file but not extend it. For a file of 1000 bytes, a value
      // of 400 sets the end to 400, while 4096 changes nothing and still returns success.
      if (status == kStatusSuccess && value < info.size) status = file->SetEndOfFile(value);
      break;
    }
    case kFileRenameInformationClass: {
      // Checked before the record is read, since both the name and the replace flag come from it.
      if (length < sizeof(FileRenameInformation)) {
        status = kStatusInfoLengthMismatch;
        break;
      }
      const GuestPtr<FileRenameInformation> rename(information);
      // The string record lies inside the rename record, so the address of the field is passed. A
      // nonzero length with a null buffer yields no name and ends as kStatusObjectNameInvalid.
      const std::optional<std::string> name =
          ReadAnsiString(rename.Field(&FileRenameInformation::file_name));
      status = name ? FileSystem::Get().Rename(*file, *name, rename->replace_if_exists != 0)
                    : kStatusObjectNameInvalid;
      used = sizeof(FileRenameInformation);
      break;
    }
    default:
      VDK_LOG_WARN(FilesLog(), "NtSetInformationFile: class {} not served", information_class);
      status = kStatusInvalidInfoClass;
  }
  if (io_status) {
    io_status->status = status;
    // Some cases above set used even when they fail, so it is masked here and a failure reports 0.
    io_status->information = status == kStatusSuccess ? used : 0;
  }
  return status;
}

// Works by name and leaves no handle behind. With a null information pointer the status alone
// answers whether the query worked, and on failure the guest's record is not written.
uint32_t NtQueryFullAttributesFile(GuestPtr<ObjectAttributes> object_attributes,
                                   GuestPtr<FileNetworkOpenInformation> information) {
  std::string path;
  uint32_t status = ReadObjectPath(object_attributes, path);
  FileInfo info;
  if (status == kStatusSuccess) status = FileSystem::Get().QueryAttributes(path, info);
  if (status == kStatusSuccess && information) FillNetworkOpen(info, *information);
  return status;
}

uint32_t NtQueryDirectoryFile(uint32_t handle, uint32_t event, uint32_t /*apc_routine*/,
                              uint32_t /*apc_context*/, GuestPtr<IoStatusBlock> io_status,
                              uint32_t information, uint32_t length, GuestPtr<AnsiString> file_name,
                              uint32_t restart_scan) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return kStatusInvalidHandle;
  // Left without a value because both branches below assign it.
  uint32_t status;
  uint32_t written = 0;
  if (length < sizeof(FileDirectoryInformation)) {
    status = kStatusInfoLengthMismatch;
  } else {
    // A null or unreadable name becomes an empty pattern, not an error; NextEntry decides what
    // that matches.
    const std::string pattern = ReadAnsiString(file_name).value_or("");
    DirectoryEntry entry;
    // One call returns at most one entry. The scan belongs to the file object, so handles that
    // share the object share it too, and restart_scan asks for it to begin again.
    status = file->NextEntry(pattern, restart_scan != 0, entry);
    if (status == kStatusSuccess) {
      FileDirectoryInformation& out = guest::At<FileDirectoryInformation>(information);
      // Zero marks the last record of a buffer, which holds here because just one is written.
      out.next_entry_offset = 0;
      out.file_index = 0;
      out.creation_time = entry.info.creation_time;
      out.last_access_time = entry.info.last_access_time;
      out.last_write_time = entry.info.last_write_time;
      out.change_time = entry.info.change_time;
      out.end_of_file = static_cast<int64_t>(entry.info.size);
      out.allocation_size = static_cast<int64_t>(entry.info.allocation_size);
      out.file_attributes = entry.info.attributes;
      // The full length is stored even if the name gets cut. With room for 12 bytes of a 20-byte
      // name the guest sees 20 here along with kStatusBufferOverflow, and can tell how much is
      // absent.
      out.file_name_length = static_cast<uint32_t>(entry.name.size());
      status = WriteTrailingName(information, sizeof(FileDirectoryInformation), length, entry.name,
                                 written);
    }
  }
  if (io_status) {
    io_status->status = status;
    io_status->information = written;
  }
  // Signalled after the status block is filled, so a woken waiter reads the final result. A failed
  // query signals as well, except for an unknown handle, which returned earlier.
  SignalEvent(event);
  return status;
}

uint32_t NtQueryVolumeInformationFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status,
                                      uint32_t information, uint32_t length,
                                      uint32_t information_class) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return kStatusInvalidHandle;
  const MappedPath& path = file->path();
  uint32_t status = kStatusSuccess;
  uint32_t written = 0;
  switch (information_class) {
    case kFileFsVolumeInformationClass: {
      // WriteTrailingName relies on this check, as it subtracts the record size from length.
      if (length < sizeof(FileFsVolumeInformation)) {
        status = kStatusInfoLengthMismatch;
        break;
      }
      const std::string label = VolumeLabel(path);
      FileFsVolumeInformation& out = guest::At<FileFsVolumeInformation>(information);
      out.volume_creation_time = 0;
      out.volume_serial_number = VolumeSerial(path);
      // The whole label's length, whether or not the buffer has room for it.
      out.volume_label_length = static_cast<uint32_t>(label.size());
      out.supports_objects = 0;
      status =
          WriteTrailingName(information, sizeof(FileFsVolumeInformation), length, label, written);
      break;
    }
    case kFileFsSizeInformationClass:
      status = WithRecord<FileFsSizeInformation>(
          information, length, written, [&](FileFsSizeInformation& out) {
            VolumeSpace space;
            const uint32_t s = FileSystem::Get().QueryVolumeSpace(path, space);
            // The lower bound prevents a division by zero and keeps at least one sector in a
            // cluster. A cluster size of 0 is treated as 512, giving 1 sector; 16384 gives 32
            // sectors, and a volume of 1048576 bytes then has 64 units. A remainder smaller than a
            // cluster is dropped.
            const uint32_t cluster = std::max<uint32_t>(space.bytes_per_cluster, kBytesPerSector);
            out.total_allocation_units = static_cast<int64_t>(space.total_bytes / cluster);
            out.available_allocation_units = static_cast<int64_t>(space.free_bytes / cluster);
            out.sectors_per_allocation_unit = cluster / kBytesPerSector;
            out.bytes_per_sector = kBytesPerSector;
            return s;
          });
      break;
    case kFileFsDeviceInformationClass:
      status = WithRecord<FileFsDeviceInformation>(
          information, length, written, [&](FileFsDeviceInformation& out) {
            // The drive's read-only flag alone picks the type, so a read-only host folder looks
            // like a disc to the guest.
            out.device_type = path.read_only ? kDeviceTypeCdRom : kDeviceTypeDisk;
            out.characteristics = 0;
            return kStatusSuccess;
          });
      break;
    case kFileFsAttributeInformationClass: {
      if (length < sizeof(FileFsAttributeInformation)) {
        status = kStatusInfoLengthMismatch;
        break;
      }
      FileFsAttributeInformation& out = guest::At<FileFsAttributeInformation>(information);
      out.file_system_attributes = 0;
      out.maximum_component_name_length = kMaximumComponentLength;
      // Holds the full length of the name, so a guest with a short buffer can tell that the text
      // was cut.
      out.file_system_name_length = static_cast<uint32_t>(kFileSystemName.size());
      status = WriteTrailingName(information, sizeof(FileFsAttributeInformation), length,
                                 kFileSystemName, written);
      break;
    }
    default:
      VDK_LOG_WARN(FilesLog(), "NtQueryVolumeInformationFile: class {} not served",
                   information_class);
      status = kStatusInvalidInfoClass;
  }
  if (io_status) {
    // A cut label or name still reports the bytes that were written, together with the overflow
    // status.
    io_status->status = status;
    io_status->information = written;
  }
  return status;
}

uint32_t NtFlushBuffersFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  const uint32_t status = file ? file->Flush() : kStatusInvalidHandle;
  // An unknown handle leaves the status block as it was, as in the queries above. A failed flush
  // is still recorded, with information 0 because no bytes are counted.
  if (io_status && file) {
    io_status->status = status;
    io_status->information = 0;
  }
  return status;
}

}  // namespace vdk::files
