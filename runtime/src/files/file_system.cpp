/*
 * Opens, renames and queries host files for guest paths, and queues overlapped I/O on a worker
 * thread. Open validates the request, stages content, maps the path and compares the host state
 * with the disposition; only after the share table agrees does it create or truncate anything. The
 * resulting FileObject then owns the descriptor and the share record. The file system's mutex
 * covers just the mapper and executor pointers, which callers copy out, so either can be replaced
 * while a call is using the old one.
 */
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "host_files.h"
#include "share_table.h"

namespace vdk::files {

namespace fs = std::filesystem;

namespace {

// One worker thread running overlapped transfers in submission order.
class WorkerIoExecutor final : public IoExecutor {
 public:
  ~WorkerIoExecutor() override {
    {
      // Setting the flag under the lock keeps the worker from missing it between testing its
      // condition and going to sleep. The join comes after the lock is dropped, because Run needs
      // the mutex to drain the queue.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void Submit(std::function<void()> job) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      // The thread starts with the first job. Doing so under the lock keeps two first submitters
      // from both starting one; the new thread waits for the mutex until this block ends.
      if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything submitted has run
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs unlocked, so other threads, and the job itself, can submit meanwhile. A job
      // must not throw, since an exception leaving the thread function terminates the process.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

// kFileOverwrite is in this set but not in MayCreate: it empties a file that must already exist.
bool Truncates(uint32_t disposition) {
  return disposition == kFileSupersede || disposition == kFileOverwrite ||
         disposition == kFileOverwriteIf;
}

bool MayCreate(uint32_t disposition) {
  return disposition == kFileSupersede || disposition == kFileCreate ||
         disposition == kFileOpenIf || disposition == kFileOverwriteIf;
}

// Holding any one of these makes Open map the path for writing. kDelete counts because deleting
// changes the drive too.
constexpr uint32_t kWritingRights =
    kFileWriteData | kFileAppendData | kFileWriteAttributes | kFileWriteEa | kDelete;

bool MatchFrom(std::string_view name, std::string_view pattern) {
  // Iterative glob with one backtracking point for the last '*'.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  // Folds ASCII letters only; other bytes must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' swallows one more character. For "aab" against "*ab", the first
      // try matches 'a' and fails on the second 'a'; the retry from index 1 matches "ab". Earlier
      // stars need no retry, as the last one can absorb whatever they would.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up, so what remains of the pattern must match nothing: "abc" fits "abc*" but
  // not "abc?".
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

}  // namespace

// Returns -1 with errno set on failure. O_NONBLOCK keeps the open from hanging on a FIFO that has
// no peer, and checking the descriptor instead of the path examines the very object that was
// opened.
int OpenHostRegularFile(const fs::path& path, int flags, unsigned mode) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EACCES;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  // The flag was only needed for the open, so the caller gets a descriptor in blocking mode.
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

uint32_t MapGenericAccess(uint32_t access) {
  constexpr uint32_t kStandardRead =
      kFileReadData | kFileReadAttributes | kFileReadEa | kReadControl | kSynchronize;
  constexpr uint32_t kStandardWrite = kFileWriteData | kFileAppendData | kFileWriteAttributes |
                                      kFileWriteEa | kReadControl | kSynchronize;
  constexpr uint32_t kStandardExecute =
      kFileExecute | kFileReadAttributes | kReadControl | kSynchronize;
  constexpr uint32_t kAllAccess = 0x001F01FF;
  // Drops the top four bits and keeps the specific rights: 0xC0000001 leaves 0x00000001, to which
  // the expanded generic rights are added.
  uint32_t specific = access & 0x0FFFFFFF;
  if (access & kGenericRead) specific |= kStandardRead;
  if (access & kGenericWrite) specific |= kStandardWrite;
  if (access & kGenericExecute) specific |= kStandardExecute;
  if (access & kGenericAll) specific |= kAllAccess;
  return specific;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // "*.*" has to match names without a dot as well, which the glob itself would reject.
  if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
  return MatchFrom(name, pattern);
}

FileSystem& FileSystem::Get() {
  static FileSystem instance;
  return instance;
}

FileSystem::FileSystem()
    : mapper_(std::make_shared<PathMapper>(DataRoots{})),
      executor_(std::make_shared<WorkerIoExecutor>()),
      shares_(std::make_shared<ShareTable>()) {}

void FileSystem::Configure(const DataRoots& roots) {
  // Built before the lock is taken, so other threads wait only for the pointer to be replaced.
  auto mapper = std::make_shared<PathMapper>(roots);
  std::lock_guard lock(mutex_);
  mapper_ = std::move(mapper);
}

std::shared_ptr<PathMapper> FileSystem::mapper() const {
  std::lock_guard lock(mutex_);
  return mapper_;
}

uint32_t FileSystem::MountUtilityDrive() {
  return mapper()->MountUtilityDrive();
}

OpenResult FileSystem::Open(std::string_view guest_path, const OpenRequest& request) {
  OpenResult result;
  const uint32_t disposition = request.disposition;
  const bool want_directory = (request.options & kFileDirectoryFile) != 0;
  const bool want_file = (request.options & kFileNonDirectoryFile) != 0;
  if (disposition > kFileOverwriteIf || (want_directory && want_file) ||
      (want_directory && Truncates(disposition))) {
    result.status = kStatusInvalidParameter;
    return result;
  }
  const uint32_t access = MapGenericAccess(request.access);
  // kFileOpenIf alone does not count as writing, so a read-only drive can still serve a file that
  // exists; a missing one is denied further down.
  const bool writes =
      (access & kWritingRights) != 0 || Truncates(disposition) || disposition == kFileCreate;
  if (writes || MayCreate(disposition)) {
    // A content opened to read serves its committed folder read-only; it is staged first.
    result.status = system::PrepareContentWrite(guest_path);
    if (result.status != kStatusSuccess) return result;
  }
  const MapResult mapped = mapper()->Map(guest_path, writes ? Intent::kWrite : Intent::kRead);
  if (!mapped.ok()) {
    result.status = mapped.status;
    return result;
  }
  const fs::path& host = mapped.path.host;

  struct stat st {};
  const bool exists = ::stat(host.c_str(), &st) == 0;
  // Only ENOENT means that the file may be created. ENOTDIR means that a parent component is not a
  // directory.
  if (!exists && errno != ENOENT) {
    result.status = errno == ENOTDIR ? kStatusObjectPathNotFound : StatusFromErrno(errno);
    return result;
  }
  const bool is_directory = exists && S_ISDIR(st.st_mode);
  if (exists) {
    if (disposition == kFileCreate) {
      result.status = kStatusObjectNameCollision;
    } else if (is_directory && (want_file || Truncates(disposition))) {
      result.status = kStatusFileIsADirectory;
    } else if (!is_directory && want_directory) {
      result.status = kStatusNotADirectory;
    }
  } else {
    // The parent is checked first, so a missing folder is reported as a bad path and not as a
    // missing name.
    struct stat parent {};
    if (::stat(host.parent_path().c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) {
      result.status = kStatusObjectPathNotFound;
    } else if (!MayCreate(disposition)) {
      result.status = kStatusObjectNameNotFound;
    } else if (mapped.path.read_only) {
      result.status = kStatusAccessDenied;  // open-if of a missing file on a read-only drive
    }
  }
  if (result.status != kStatusSuccess) return result;

  // Comes before the open because O_TRUNC would already have emptied a file that another handle
  // refuses to share. Each failure after this point must release the record.
  if (!shares_->Acquire(host.native(), access, request.share)) {
    result.status = kStatusSharingViolation;
    return result;
  }
  const bool directory = is_directory || (!exists && want_directory);
  int fd = -1;
  if (directory) {
    if (!exists && ::mkdir(host.c_str(), 0777) != 0) result.status = StatusFromErrno(errno);
  } else {
    // Truncation needs a writable descriptor even when the caller asked for read access only;
    // FileObject still checks the rights in access.
    const bool writable =
        (access & (kFileWriteData | kFileAppendData)) != 0 || (exists && Truncates(disposition));
    int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    // O_EXCL makes the open fail if the file has appeared since the stat, so kFileCreated is
    // reported only for a file made here.
    if (!exists) flags |= O_CREAT | O_EXCL;
    if (exists && Truncates(disposition)) flags |= O_TRUNC;
    fd = OpenHostRegularFile(host, flags, 0666);
    if (fd < 0) result.status = StatusFromErrno(errno);
  }
  if (result.status != kStatusSuccess) {
    shares_->Release(host.native(), access, request.share);
    return result;
  }

  // The order matters: superseding also counts as truncating, and any disposition that made a new
  // file reports kFileCreated.
  if (!exists) {
    result.information = kFileCreated;
  } else if (disposition == kFileSupersede) {
    result.information = kFileSuperseded;
  } else if (Truncates(disposition)) {
    result.information = kFileOverwritten;
  } else {
    result.information = kFileOpened;
  }
  // From here on the FileObject closes fd and releases the share record.
  result.file = std::shared_ptr<FileObject>(
      new FileObject(mapped.path, directory, fd, access, request.share, request.options, shares_));
  return result;
}

uint32_t FileSystem::QueryAttributes(std::string_view guest_path, FileInfo& out) {
  const MapResult mapped = mapper()->Map(guest_path, Intent::kRead);
  if (!mapped.ok()) return mapped.status;
  return QueryHostInfo(mapped.path.host, mapped.path.read_only, out);
}

uint32_t FileSystem::Rename(FileObject& file, std::string_view new_guest_path,
                            bool replace_if_exists) {
  if (file.path().read_only) return kStatusAccessDenied;
  if (file.path().is_root) return kStatusAccessDenied;
  const MapResult target = mapper()->Map(new_guest_path, Intent::kWrite);
  if (!target.ok()) return target.status;
  // A rename stays within one mapped root; moving to another drive is left to the caller, who gets
  // kStatusNotSameDevice.
  if (target.path.root != file.path().root) return kStatusNotSameDevice;
  const fs::path& to = target.path.host;
  struct stat st {};
  // A target equal to the file's own path is no collision. With replacement allowed, an existing
  // file is replaced by rename itself, but a directory is refused.
  if (::stat(to.c_str(), &st) == 0 && to != file.path().host) {
    if (!replace_if_exists) return kStatusObjectNameCollision;
    if (S_ISDIR(st.st_mode)) return kStatusAccessDenied;
  }
  if (::rename(file.path().host.c_str(), to.c_str()) != 0) {
    return errno == ENOENT ? kStatusObjectPathNotFound : StatusFromErrno(errno);
  }
  std::lock_guard lock(file.mutex_);
  shares_->Release(file.path_.host.native(), file.access_, file.share_);
  shares_->Acquire(to.native(), file.access_, file.share_);  // moves the record; cannot conflict
  // The destructor deletes and releases by this path, so it has to follow the file to its new
  // name.
  file.path_.host = to;
  file.path_.guest = target.path.guest;
  return kStatusSuccess;
}

uint32_t FileSystem::QueryVolumeSpace(const MappedPath& path, VolumeSpace& out) {
  struct statvfs vfs {};
  if (::statvfs(path.root.c_str(), &vfs) != 0) return StatusFromErrno(errno);
  out.bytes_per_cluster = static_cast<uint32_t>(vfs.f_frsize);
  // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4096000. The cast makes
  // the product 64 bits wide.
  out.total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  // f_bavail leaves out blocks reserved for privileged users. A read-only drive reports no free
  // space.
  out.free_bytes = path.read_only ? 0 : static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return kStatusSuccess;
}

void FileSystem::SubmitIo(std::function<void()> job) {
  std::shared_ptr<IoExecutor> executor;
  {
    std::lock_guard lock(mutex_);
    // The copy keeps the executor alive if SetIoExecutor replaces it before the job is submitted.
    executor = executor_;
  }
  executor->Submit(std::move(job));
}

void FileSystem::SetIoExecutor(std::shared_ptr<IoExecutor> executor) {
  // Null brings back a default worker, so executor_ is never empty.
  if (!executor) executor = std::make_shared<WorkerIoExecutor>();
  std::lock_guard lock(mutex_);
  executor_.swap(executor);  // the previous executor finishes its work outside the lock
}

}  // namespace vdk::files
