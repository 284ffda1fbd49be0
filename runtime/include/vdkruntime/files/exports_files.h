// The console's file services as typed guest functions: the kernel exports (Nt*) on guest
// records, and the system library's Win32-style routines built on them, which report failures
// through the calling thread's last error. Pointers and handles are 32-bit guest values; a BOOL
// result is 1 or 0. The export table serves each under its name (`__imp__` + name).
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

namespace vdk::files {

// Kernel exports. Overlapped transfers (files opened without kFileSynchronousIo*) return
// kStatusPending at once; the status block then reads kStatusPending until the transfer ends,
// when it holds the result, and the event (if any) is signalled.
uint32_t NtCreateFile(GuestPtr<be_u32> handle_out, uint32_t desired_access,
                      GuestPtr<ObjectAttributes> object_attributes,
                      GuestPtr<IoStatusBlock> io_status, GuestPtr<be_s64> allocation_size,
                      uint32_t file_attributes, uint32_t share_access, uint32_t create_disposition,
                      uint32_t create_options);
uint32_t NtOpenFile(GuestPtr<be_u32> handle_out, uint32_t desired_access,
                    GuestPtr<ObjectAttributes> object_attributes, GuestPtr<IoStatusBlock> io_status,
                    uint32_t share_access, uint32_t open_options);
uint32_t NtReadFile(uint32_t handle, uint32_t event, uint32_t apc_routine, uint32_t apc_context,
                    GuestPtr<IoStatusBlock> io_status, uint32_t buffer, uint32_t length,
                    GuestPtr<be_s64> byte_offset);
uint32_t NtWriteFile(uint32_t handle, uint32_t event, uint32_t apc_routine, uint32_t apc_context,
                     GuestPtr<IoStatusBlock> io_status, uint32_t buffer, uint32_t length,
                     GuestPtr<be_s64> byte_offset);
uint32_t NtQueryInformationFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status,
                                uint32_t information, uint32_t length, uint32_t information_class);
uint32_t NtSetInformationFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status,
                              uint32_t information, uint32_t length, uint32_t information_class);
uint32_t NtQueryFullAttributesFile(GuestPtr<ObjectAttributes> object_attributes,
                                   GuestPtr<FileNetworkOpenInformation> information);
// One entry per call (FileDirectoryInformation); file_name is the pattern of the first call.
uint32_t NtQueryDirectoryFile(uint32_t handle, uint32_t event, uint32_t apc_routine,
                              uint32_t apc_context, GuestPtr<IoStatusBlock> io_status,
                              uint32_t information, uint32_t length, GuestPtr<AnsiString> file_name,
                              uint32_t restart_scan);
uint32_t NtQueryVolumeInformationFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status,
                                      uint32_t information, uint32_t length,
                                      uint32_t information_class);
uint32_t NtFlushBuffersFile(uint32_t handle, GuestPtr<IoStatusBlock> io_status);

// Information classes served.
inline constexpr uint32_t kFileDirectoryInformationClass = 1;
inline constexpr uint32_t kFileBasicInformationClass = 4;
inline constexpr uint32_t kFileStandardInformationClass = 5;
inline constexpr uint32_t kFileInternalInformationClass = 6;
inline constexpr uint32_t kFileRenameInformationClass = 10;
inline constexpr uint32_t kFileDispositionInformationClass = 13;
inline constexpr uint32_t kFilePositionInformationClass = 14;
inline constexpr uint32_t kFileAllocationInformationClass = 19;
inline constexpr uint32_t kFileEndOfFileInformationClass = 20;
inline constexpr uint32_t kFileNetworkOpenInformationClass = 34;
inline constexpr uint32_t kFileFsVolumeInformationClass = 1;
inline constexpr uint32_t kFileFsSizeInformationClass = 3;
inline constexpr uint32_t kFileFsDeviceInformationClass = 4;
inline constexpr uint32_t kFileFsAttributeInformationClass = 5;

// Win32 creation dispositions and flags.
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kFileFlagWriteThrough = 0x80000000;
inline constexpr uint32_t kFileFlagOverlapped = 0x40000000;
inline constexpr uint32_t kFileFlagNoBuffering = 0x20000000;
inline constexpr uint32_t kFileFlagSequentialScan = 0x08000000;
inline constexpr uint32_t kFileFlagDeleteOnClose = 0x04000000;
inline constexpr uint32_t kFileFlagBackupSemantics = 0x02000000;
// SetFilePointer methods and failure value.
inline constexpr uint32_t kFileBegin = 0;
inline constexpr uint32_t kFileCurrent = 1;
inline constexpr uint32_t kFileEnd = 2;
inline constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFF;
inline constexpr uint32_t kInvalidFileSize = 0xFFFFFFFF;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// Win32-style routines. CreateFileA and FindFirstFileA return kernel::kInvalidHandleValue on
// failure. A successful CREATE_ALWAYS or OPEN_ALWAYS of an existing file leaves error 183.
uint32_t CreateFileA(uint32_t path, uint32_t desired_access, uint32_t share_mode,
                     uint32_t security_attributes, uint32_t creation_disposition,
                     uint32_t flags_and_attributes, uint32_t template_file);
// At the end of a file the read fails with error 38. An overlapped read returns 0 with error 997
// while it runs (GetOverlappedResult then gives the outcome).
uint32_t ReadFile(uint32_t handle, uint32_t buffer, uint32_t length, GuestPtr<be_u32> bytes_read,
                  GuestPtr<Overlapped> overlapped);
uint32_t WriteFile(uint32_t handle, uint32_t buffer, uint32_t length,
                   GuestPtr<be_u32> bytes_written, GuestPtr<Overlapped> overlapped);
uint32_t SetFilePointer(uint32_t handle, int32_t distance, GuestPtr<be_s32> distance_high,
                        uint32_t move_method);
uint32_t SetEndOfFile(uint32_t handle);
uint32_t GetFileSize(uint32_t handle, GuestPtr<be_u32> size_high);
uint32_t GetFileSizeEx(uint32_t handle, GuestPtr<be_s64> size);
uint32_t FlushFileBuffers(uint32_t handle);
uint32_t DeleteFileA(uint32_t path);
uint32_t MoveFileA(uint32_t existing_path, uint32_t new_path);
uint32_t GetFileAttributesA(uint32_t path);
// Error 183 when the directory exists.
uint32_t CreateDirectoryA(uint32_t path, uint32_t security_attributes);
uint32_t RemoveDirectoryA(uint32_t path);
// The pattern's last component holds the wildcards; error 2 when nothing matches, 18 at the end.
uint32_t FindFirstFileA(uint32_t pattern, GuestPtr<FindData> find_data);
uint32_t FindNextFileA(uint32_t handle, GuestPtr<FindData> find_data);
uint32_t FindClose(uint32_t handle);
uint32_t GetDiskFreeSpaceExA(uint32_t path, GuestPtr<be_u64> free_bytes_for_caller,
                             GuestPtr<be_u64> total_bytes, GuestPtr<be_u64> total_free_bytes);
uint32_t GetVolumeInformationA(uint32_t root_path, uint32_t volume_name, uint32_t volume_name_size,
                               GuestPtr<be_u32> serial_number,
                               GuestPtr<be_u32> maximum_component_length,
                               GuestPtr<be_u32> file_system_flags, uint32_t file_system_name,
                               uint32_t file_system_name_size);
// Serves z: (and cache:) from the utility folder of the cache root. The format flag, cluster and
// cache sizes are accepted and not used. Returns a Win32 error (0 on success).
uint32_t XMountUtilityDrive(uint32_t format_clean, uint32_t bytes_per_cluster,
                            uint32_t file_cache_size);
// wait = 1 blocks until the transfer has ended; otherwise a running transfer gives 0 with
// error 996.
uint32_t GetOverlappedResult(uint32_t handle, GuestPtr<Overlapped> overlapped,
                             GuestPtr<be_u32> bytes_transferred, uint32_t wait);
// The system-library form: returns the record's Win32 result (996 while it runs and wait = 0)
// and stores its result value.
uint32_t XGetOverlappedResult(GuestPtr<XOverlapped> overlapped, GuestPtr<be_u32> result,
                              uint32_t wait);

}  // namespace vdk::files
