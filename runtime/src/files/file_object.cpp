/*
 * Carries out reads, writes, listings and deletion for one open host file or directory. Transfers
 * check the rights granted at open and then use positioned host I/O, so the file position lives in
 * position_ and not in the kernel. One mutex guards that position, the listing state and the
 * delete flag across calls. Failed writes and flushes also mark the drive's content as failed.
 * Destruction closes the descriptor, deletes the name if asked and gives back the share record
 * taken at open.
 */
#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "host_files.h"
#include "share_table.h"

namespace vdk::files {

namespace fs = std::filesystem;

namespace {

// A failed write or flush keeps a staged content on that drive from committing.
uint32_t FailContentWrite(const MappedPath& path, uint32_t status) {
  system::MarkContentWriteFailed(path.drive);
  return status;
}

}  // namespace

// Takes over fd, which is -1 for a directory, and a share record already acquired with the same
// path, access and share. Without one of the two synchronous options, transfers leave position_
// where it is.
FileObject::FileObject(MappedPath path, bool directory, int fd, uint32_t access, uint32_t share,
                       uint32_t options, std::shared_ptr<ShareTable> shares)
    : path_(std::move(path)),
      directory_(directory),
      fd_(fd),
      access_(access),
      share_(share),
      synchronous_((options & (kFileSynchronousIoAlert | kFileSynchronousIoNonalert)) != 0),
      shares_(std::move(shares)) {
  delete_on_close_ = (options & kFileDeleteOnClose) != 0;
}

FileObject::~FileObject() {
  if (fd_ >= 0) ::close(fd_);
  if (delete_on_close_) {
    // The error_code overload keeps a failed removal from throwing out of the destructor; a
    // directory that has gained entries stays in place.
    std::error_code ec;
    fs::remove(path_.host, ec);
  }
  shares_->Release(path_.host.native(), access_, share_);
}

uint32_t FileObject::Read(uint8_t* buffer, uint32_t length, std::optional<uint64_t> offset,
                          uint32_t& transferred) {
  transferred = 0;
  if (directory_) return kStatusInvalidParameter;
  if ((access_ & kFileReadData) == 0) return kStatusAccessDenied;
  std::lock_guard lock(mutex_);
  const uint64_t at = offset.value_or(position_);
  // Answered before the read, because a pread result of 0 is taken for the end of the file below.
  if (length == 0) return kStatusSuccess;
  ssize_t done;
  do {
    done = ::pread(fd_, buffer, length, static_cast<off_t>(at));
  } while (done < 0 && errno == EINTR);
  if (done < 0) return StatusFromErrno(errno);
  if (done == 0) return kStatusEndOfFile;
  transferred = static_cast<uint32_t>(done);
  // A short read is a success: 4096 bytes asked at 600 of a 1000-byte file transfer 400 and leave
  // the position at 1000, where the next read reports the end.
  if (synchronous_) position_ = at + transferred;
  return kStatusSuccess;
}

uint32_t FileObject::Write(const uint8_t* buffer, uint32_t length, std::optional<uint64_t> offset,
                           uint32_t& transferred) {
  transferred = 0;
  if (directory_) return kStatusInvalidParameter;
  if ((access_ & (kFileWriteData | kFileAppendData)) == 0) return kStatusAccessDenied;
  if (system::ContentWriteRefused(path_.drive, false)) {
    return FailContentWrite(path_, kStatusDiskFull);
  }
  std::lock_guard lock(mutex_);
  uint64_t at = offset.value_or(position_);
  // A handle with append but no write-data right goes to the current end, whatever offset it
  // passes.
  if (at == kWriteToEndOfFile || (access_ & kFileWriteData) == 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return StatusFromErrno(errno);
    at = static_cast<uint64_t>(st.st_size);
  }
  uint32_t total = 0;
  // pwrite may take only part of the data. If it takes 4096 of 10000 bytes, the next round starts
  // 4096 further on in both buffer and file.
  while (total < length) {
    const ssize_t done =
        ::pwrite(fd_, buffer + total, length - total, static_cast<off_t>(at + total));
    if (done < 0) {
      if (errno == EINTR) continue;
      // An error becomes the status only if nothing was written. After a partial write the call
      // succeeds with the smaller count, and the content is still marked as failed below.
      if (total == 0) return FailContentWrite(path_, StatusFromErrno(errno));
      break;
    }
    total += static_cast<uint32_t>(done);
  }
  if (total < length) system::MarkContentWriteFailed(path_.drive);
  transferred = total;
  if (synchronous_) position_ = at + total;
  return kStatusSuccess;
}

uint64_t FileObject::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

void FileObject::set_position(uint64_t position) {
  std::lock_guard lock(mutex_);
  position_ = position;
}

uint32_t FileObject::QueryInfo(FileInfo& out) const {
  // Directories hold no descriptor and are queried by path instead.
  if (fd_ >= 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return StatusFromErrno(errno);
    out = InfoFromStat(st, path_.read_only);
    return kStatusSuccess;
  }
  return QueryHostInfo(path_.host, path_.read_only, out);
}

// Leaves position_ alone: after cutting a file to 100 bytes with the position at 500, the next
// sequential read reports the end of the file.
uint32_t FileObject::SetEndOfFile(uint64_t size) {
  if (directory_) return kStatusInvalidParameter;
  if ((access_ & kFileWriteData) == 0) return kStatusAccessDenied;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return StatusFromErrno(errno);
  return kStatusSuccess;
}

// Only sets the flag; the removal waits for the destructor. Clearing the flag needs no rights.
uint32_t FileObject::SetDeleteOnClose(bool delete_on_close) {
  if (delete_on_close) {
    if (path_.read_only) return kStatusAccessDenied;
    if (path_.is_root) return kStatusCannotDelete;
    if ((access_ & kDelete) == 0) return kStatusAccessDenied;
    if (directory_) {
      std::error_code ec;
      // is_empty returns false on an error, so a directory that cannot be examined is refused as
      // well.
      if (!fs::is_empty(path_.host, ec) || ec) return kStatusDirectoryNotEmpty;
    }
  }
  std::lock_guard lock(mutex_);
  delete_on_close_ = delete_on_close;
  return kStatusSuccess;
}

bool FileObject::delete_on_close() const {
  std::lock_guard lock(mutex_);
  return delete_on_close_;
}

uint32_t FileObject::Flush() {
  if (fd_ >= 0 && (access_ & (kFileWriteData | kFileAppendData)) != 0) {
    if (system::ContentWriteRefused(path_.drive, true)) {
      return FailContentWrite(path_, kStatusDiskFull);
    }
    if (::fsync(fd_) != 0) return FailContentWrite(path_, StatusFromErrno(errno));
  }
  return kStatusSuccess;
}

uint32_t FileObject::NextEntry(std::string_view pattern, bool restart, DirectoryEntry& out) {
  if (!directory_) return kStatusInvalidParameter;
  if ((access_ & kFileReadData) == 0) return kStatusAccessDenied;
  std::lock_guard lock(mutex_);
  const bool fresh = restart || !listing_;
  // The listing is a snapshot, so entries added later show up only after a restart.
  if (fresh) {
    listing_ = ListDirectory(path_.host, path_.read_only);
    listing_next_ = 0;
    listing_pattern_ = std::string(pattern);
  }
  // The pattern of the first query holds for the listing, as on the console.
  while (listing_next_ < listing_->size()) {
    const DirectoryEntry& entry = (*listing_)[listing_next_++];
    if (MatchesPattern(entry.name, listing_pattern_)) {
      out = entry;
      return kStatusSuccess;
    }
  }
  // Tells a search without any match from one that has run out: with a single match, the first
  // call returns it and the second gives kStatusNoMoreFiles.
  return fresh ? kStatusNoSuchFile : kStatusNoMoreFiles;
}

}  // namespace vdk::files
