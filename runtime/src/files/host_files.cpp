/*
 * Translates host results into the guest's terms: errno values into statuses, and stat records
 * into file information with 1601-based times. ListDirectory walks a folder and calls
 * QueryHostInfo for its entries, which in turn relies on StatusFromErrno and InfoFromStat. The
 * functions share no state, and the read_only flag is passed down unchanged until it becomes an
 * attribute.
 */
#include "host_files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace vdk::files {

namespace fs = std::filesystem;

namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600;
constexpr int64_t kIntervalsPerSecond = 10'000'000;
}  // namespace

uint32_t StatusFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kStatusObjectNameNotFound;
    case ENOTDIR:
      return kStatusObjectPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kStatusAccessDenied;
    case EEXIST:
      return kStatusObjectNameCollision;
    case ENOSPC:
    case EDQUOT:
      return kStatusDiskFull;
    case EISDIR:
      return kStatusFileIsADirectory;
    case ENOTEMPTY:
      return kStatusDirectoryNotEmpty;
    case EFAULT:
      return kStatusAccessViolation;
    case EINVAL:
      return kStatusInvalidParameter;
    case ENAMETOOLONG:
      return kStatusObjectNameInvalid;
    default:
      return kStatusUnsuccessful;
  }
}

// The epoch shift is made in seconds, before scaling. A host time of 0 seconds and 250 ns gives
// 116444736000000000 + 2, as the last 50 ns are dropped.
int64_t FileTimeFromTimespec(const struct timespec& time) {
  return (static_cast<int64_t>(time.tv_sec) + kEpochDifferenceSeconds) * kIntervalsPerSecond +
         time.tv_nsec / 100;
}

FileInfo InfoFromStat(const struct stat& st, bool read_only) {
  FileInfo info;
  info.directory = S_ISDIR(st.st_mode);
  info.size = info.directory ? 0 : static_cast<uint64_t>(st.st_size);
  // st_blocks counts units of 512 bytes on Linux, whatever the file system's block size, so a
  // sparse file can have less allocated than its size.
  info.allocation_size = static_cast<uint64_t>(st.st_blocks) * 512;
  info.creation_time = FileTimeFromTimespec(st.st_mtim);  // the host keeps no creation time
  info.last_access_time = FileTimeFromTimespec(st.st_atim);
  info.last_write_time = FileTimeFromTimespec(st.st_mtim);
  info.change_time = FileTimeFromTimespec(st.st_ctim);
  info.attributes = info.directory ? kFileAttributeDirectory : kFileAttributeNormal;
  if (read_only) {
    // The normal attribute stands for no other attribute, so it gives way to read-only; a
    // directory keeps its directory bit beside it.
    info.attributes = (info.attributes & ~kFileAttributeNormal) | kFileAttributeReadOnly;
  }
  return info;
}

uint32_t QueryHostInfo(const fs::path& path, bool read_only, FileInfo& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return StatusFromErrno(errno);
  out = InfoFromStat(st, read_only);
  return kStatusSuccess;
}

std::vector<DirectoryEntry> ListDirectory(const fs::path& folder, bool read_only) {
  std::vector<DirectoryEntry> entries;
  std::error_code ec;
  size_t seen = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Entries count here before they are queried, so those skipped below also use up the limit.
    if (++seen > kMaxFolderEntries) break;
    DirectoryEntry entry;
    entry.name = it->path().filename().string();
    // An entry that vanishes during the walk, or a link whose target is missing, is left out
    // without ending the listing.
    if (QueryHostInfo(it->path(), read_only, entry.info) != kStatusSuccess) continue;
    entries.push_back(std::move(entry));
  }
  // The host gives entries in no fixed order. Names compare by byte value, so "B" comes before
  // "a".
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace vdk::files
