/*
 * Replaces files whole, moves a file to a free side name, and tells real folders from links. A
 * replacement runs through WriteAll, fsync, close, rename and SyncFolder in that order, so the new
 * name does not appear before its data is on disk. No state is kept between calls, so two
 * replacements that share a temporary name must not overlap.
 */
#include "durable_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vdk::system {

namespace fs = std::filesystem;

namespace {

constexpr int kAsideNames = 16;

// The rename is recorded in the folder, so the folder needs its own fsync.
bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure; retrying it could loop forever.
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

bool ReplaceFileDurably(const fs::path& file, const fs::path& temporary,
                        std::span<const uint8_t> bytes) {
  std::error_code error;
  ::unlink(temporary.c_str());  // a crash's leftover (a folder there stays, and fails the write)
  const int fd = ::open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    fs::rename(temporary, file, error);
    ok = !error;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  return SyncFolder(file.parent_path());
}

bool KeepFileAside(const fs::path& file, std::string_view suffix, fs::path* kept_as) {
  std::error_code error;
  for (int n = 0; n < kAsideNames; ++n) {
    fs::path aside = file;
    aside += std::string(suffix);
    if (n != 0) aside += "." + std::to_string(n);
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    if (fs::exists(fs::symlink_status(aside, error))) continue;
    fs::rename(file, aside, error);
    if (error) return false;
    if (kept_as != nullptr) *kept_as = aside;
    return true;
  }
  return false;
}

bool IsOwnFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(folder, error))) fs::create_directory(folder, error);
  return fs::is_directory(fs::symlink_status(folder, error));
}

}  // namespace vdk::system
