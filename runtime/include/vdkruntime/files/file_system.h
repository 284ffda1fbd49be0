// The file layer's typed core: open files and directories as kernel objects, with the console's
// access, share and disposition rules, transfers, sizes, deletion, renaming, directory listing
// and volume queries, on host paths that the path mapper produced. The console exports
// (exports_files.h) translate guest records to these calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/files/file_status.h>
#include <vdkruntime/files/path_mapper.h>
#include <vdkruntime/kernel/handles.h>

namespace vdk::files {

// Access rights.
inline constexpr uint32_t kFileReadData = 0x0001;  // also: list a directory
inline constexpr uint32_t kFileWriteData = 0x0002;
inline constexpr uint32_t kFileAppendData = 0x0004;
inline constexpr uint32_t kFileReadEa = 0x0008;
inline constexpr uint32_t kFileWriteEa = 0x0010;
inline constexpr uint32_t kFileExecute = 0x0020;
inline constexpr uint32_t kFileReadAttributes = 0x0080;
inline constexpr uint32_t kFileWriteAttributes = 0x0100;
inline constexpr uint32_t kDelete = 0x00010000;
inline constexpr uint32_t kReadControl = 0x00020000;
inline constexpr uint32_t kSynchronize = 0x00100000;
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kGenericExecute = 0x20000000;
inline constexpr uint32_t kGenericAll = 0x10000000;

// Share modes.
inline constexpr uint32_t kFileShareRead = 1;
inline constexpr uint32_t kFileShareWrite = 2;
inline constexpr uint32_t kFileShareDelete = 4;

// Kernel create dispositions.
inline constexpr uint32_t kFileSupersede = 0;
inline constexpr uint32_t kFileOpen = 1;
inline constexpr uint32_t kFileCreate = 2;
inline constexpr uint32_t kFileOpenIf = 3;
inline constexpr uint32_t kFileOverwrite = 4;
inline constexpr uint32_t kFileOverwriteIf = 5;

// Create options.
inline constexpr uint32_t kFileDirectoryFile = 0x0001;
inline constexpr uint32_t kFileWriteThrough = 0x0002;
inline constexpr uint32_t kFileSequentialOnly = 0x0004;
inline constexpr uint32_t kFileNoIntermediateBuffering = 0x0008;
inline constexpr uint32_t kFileSynchronousIoAlert = 0x0010;
inline constexpr uint32_t kFileSynchronousIoNonalert = 0x0020;
inline constexpr uint32_t kFileNonDirectoryFile = 0x0040;
inline constexpr uint32_t kFileDeleteOnClose = 0x1000;

// What an open did (the Information word of its status block).
inline constexpr uint32_t kFileSuperseded = 0;
inline constexpr uint32_t kFileOpened = 1;
inline constexpr uint32_t kFileCreated = 2;
inline constexpr uint32_t kFileOverwritten = 3;
inline constexpr uint32_t kFileExists = 4;
inline constexpr uint32_t kFileDoesNotExist = 5;

// File attributes.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;
inline constexpr uint32_t kFileAttributeNormal = 0x80;

// Times are 100-ns intervals since 1601.
struct FileInfo {
  uint64_t size = 0;
  uint64_t allocation_size = 0;
  int64_t creation_time = 0;
  int64_t last_access_time = 0;
  int64_t last_write_time = 0;
  int64_t change_time = 0;
  uint32_t attributes = 0;
  bool directory = false;
};

struct DirectoryEntry {
  std::string name;
  FileInfo info;
};

struct VolumeSpace {
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;  // free bytes for the caller
  uint32_t bytes_per_cluster = 0;
};

struct OpenRequest {
  uint32_t access = 0;  // generic rights allowed
  uint32_t share = 0;
  uint32_t disposition = kFileOpen;
  uint32_t options = 0;
  uint32_t attributes = 0;
};

class FileObject;
class ShareTable;

struct OpenResult {
  uint32_t status = kStatusSuccess;
  uint32_t information = 0;  // kFileOpened, kFileCreated ... on success
  std::shared_ptr<FileObject> file;
};

// An open file or directory: the object behind a file handle.
class FileObject final : public kernel::KernelObject {
 public:
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  std::string_view KindName() const override { return "file"; }

  // The path the object was opened with (or renamed to; a rename is not synchronised with
  // readers of the path on other threads).
  const MappedPath& path() const { return path_; }
  bool is_directory() const { return directory_; }
  uint32_t access() const { return access_; }  // specific rights after generic mapping
  // Transfers without an offset use and move the file position (kFileSynchronousIo* files).
  bool synchronous() const { return synchronous_; }

  // Reads at the offset, or at the file position when there is none (synchronous files); a
  // synchronous file's position moves past the bytes transferred. kStatusEndOfFile with nothing
  // read at or beyond the end.
  uint32_t Read(uint8_t* buffer, uint32_t length, std::optional<uint64_t> offset,
                uint32_t& transferred);
  // The same for writing; kWriteToEndOfFile as the offset appends.
  uint32_t Write(const uint8_t* buffer, uint32_t length, std::optional<uint64_t> offset,
                 uint32_t& transferred);
  static constexpr uint64_t kWriteToEndOfFile = ~uint64_t{0};

  uint64_t position() const;
  void set_position(uint64_t position);

  uint32_t QueryInfo(FileInfo& out) const;
  // Truncates or extends (with zeros).
  uint32_t SetEndOfFile(uint64_t size);
  // Marks the file or directory for deletion when this object closes (or clears the mark). A
  // directory that is not empty, a drive's root or a read-only drive refuses.
  uint32_t SetDeleteOnClose(bool delete_on_close);
  bool delete_on_close() const;
  uint32_t Flush();

  // The next entry of a directory whose name matches the pattern (the console's wildcards '*'
  // and '?', ASCII case ignored; empty matches everything). The listing is taken at the first
  // call or when restart is set; kStatusNoMoreFiles after the last entry, kStatusNoSuchFile when
  // nothing matched a fresh listing.
  uint32_t NextEntry(std::string_view pattern, bool restart, DirectoryEntry& out);

 private:
  friend class FileSystem;
  FileObject(MappedPath path, bool directory, int fd, uint32_t access, uint32_t share,
             uint32_t options, std::shared_ptr<ShareTable> shares);

  MappedPath path_;
  const bool directory_;
  const int fd_;  // -1 for directories
  const uint32_t access_;
  const uint32_t share_;
  const bool synchronous_;
  const std::shared_ptr<ShareTable> shares_;

  mutable std::mutex mutex_;  // position, deletion mark, listing; never held across guest code
  uint64_t position_ = 0;
  bool delete_on_close_ = false;
  std::optional<std::vector<DirectoryEntry>> listing_;
  size_t listing_next_ = 0;
  std::string listing_pattern_;
};

// Runs overlapped transfers off the calling thread.
class IoExecutor {
 public:
  virtual ~IoExecutor() = default;
  virtual void Submit(std::function<void()> job) = 0;
};

// The process's file layer.
class FileSystem {
 public:
  static FileSystem& Get();

  // Serves the data roots from now on (open files keep the paths they have).
  void Configure(const DataRoots& roots);
  std::shared_ptr<PathMapper> mapper() const;

  OpenResult Open(std::string_view guest_path, const OpenRequest& request);
  // Attributes, size and times of a path without opening it.
  uint32_t QueryAttributes(std::string_view guest_path, FileInfo& out);
  // Renames an open file or directory to another path on the same drive.
  uint32_t Rename(FileObject& file, std::string_view new_guest_path, bool replace_if_exists);
  // Space of the volume a mapped path lies on.
  uint32_t QueryVolumeSpace(const MappedPath& path, VolumeSpace& out);
  // Mounts the utility drive (z:, cache:).
  uint32_t MountUtilityDrive();

  // Runs an overlapped transfer. The default executor is one worker thread; tests install their
  // own to decide when transfers complete. Null restores the default.
  void SubmitIo(std::function<void()> job);
  void SetIoExecutor(std::shared_ptr<IoExecutor> executor);

 private:
  FileSystem();

  mutable std::mutex mutex_;  // mapper_ and executor_
  std::shared_ptr<PathMapper> mapper_;
  std::shared_ptr<IoExecutor> executor_;
  std::shared_ptr<ShareTable> shares_;
};

// The specific rights a request's generic rights stand for.
uint32_t MapGenericAccess(uint32_t access);

// Opens a host file that must be a regular file: the open never waits (a named pipe or a device
// in a data folder would block it) and anything else is refused (-1, errno EACCES). The
// descriptor is blocking again once open. -1 with errno when the open fails.
int OpenHostRegularFile(const std::filesystem::path& path, int flags, unsigned mode = 0);
// True when the name matches the pattern by the console's wildcard rules ('*', '?', "*.*" for
// everything), ignoring ASCII case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace vdk::files
