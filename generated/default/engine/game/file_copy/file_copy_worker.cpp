// The file-copy worker's thread and its controller: the walk of the six source folders (and one
// level of subfolders) to their copies on drive Z, started and stopped by request.
#include <vdk/guest/atomic.h>
#include <vdk/guest/frame.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/threads.h>

#include "engine/game/boot/boot_routines_records.h"
#include "engine/game/file_copy/file_copy_internal.h"
#include "engine/game/file_copy/file_copy_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loading_frames_internal.h"
#include "frontend/movie/movie_api.h"

namespace tavo::engine::game {
namespace {

namespace files = vdk::files;
namespace kernel = vdk::kernel;

constexpr uint32_t kStartRequest = 1;
constexpr uint32_t kStopRequest = 2;
constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kUtilityClusterBytes = 65536;
constexpr uint32_t kUtilityFileCacheBytes = 524288;
constexpr int32_t kWorkerPriority = -2;
// The image's short texts: separator and wildcard fill 4 bytes each, the folder names 12 to 24.
constexpr uint32_t kShortTextLength = 3;
constexpr uint32_t kImageTextLength = 255;

// One search of a folder; closed with the object.
class FolderSearch {
 public:
  explicit FolderSearch(const std::string& pattern) {
    vdk::guest::StackLocal<CopyPathBuffer> text;
    WriteCopyPath(text.address(), pattern);
    handle_ = files::FindFirstFileA(text.address(), found_.ptr());
    if (handle_ == kernel::kInvalidHandleValue) handle_ = 0;
  }
  ~FolderSearch() { Close(); }
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;

  bool found() const { return handle_ != 0 && has_entry_; }
  bool is_folder() const { return (found_->file_attributes & kFolderAttribute) != 0; }
  std::string name() const {
    return vdk::guest::ReadString(vdk::guest::AddressOf(&found_->file_name[0]), files::kMaxPath);
  }
  void Next() { has_entry_ = files::FindNextFileA(handle_, found_.ptr()) != 0; }
  void Close() {
    if (handle_ != 0) files::FindClose(handle_);
    handle_ = 0;
  }

 private:
  vdk::guest::StackLocal<files::FindData> found_;
  uint32_t handle_ = 0;
  bool has_entry_ = true;
};

// A joined path fits the worker's 256-byte buffers, or the entry is skipped (and reported).
bool Fits(const std::string& path) {
  if (path.size() < kCopyPathBytes) return true;
  VDK_LOG_WARN(FileCopyLog(), "file copy: {} is too long for a path; not copied", path);
  return false;
}

// Copies one file when it needs it; both paths go to guest buffers for the routines' callers.
void CopyEntry(const std::string& source, const std::string& destination) {
  if (!Fits(source) || !Fits(destination)) return;
  vdk::guest::StackLocal<CopyPathBuffer> from;
  vdk::guest::StackLocal<CopyPathBuffer> to;
  WriteCopyPath(from.address(), source);
  WriteCopyPath(to.address(), destination);
  if (FileNeedsCopy(from.address(), to.address()) != 0) {
    // The filter's lowering of the source happens in place; the copy uses the lowered path.
    CopyFileChunked(from.address(), to.address());
  }
}

bool EnsureDirectoryPath(const std::string& path) {
  vdk::guest::StackLocal<CopyPathBuffer> text;
  WriteCopyPath(text.address(), path);
  return EnsureDirectory(text.address()) != 0;
}

// The files of one subfolder; its own subfolders are not visited and the stop request is not
// tested here.
void CopySubfolder(const std::string& source, const std::string& destination,
                   const std::string& separator, const std::string& wildcard) {
  if (!Fits(destination)) return;
  EnsureDirectoryPath(destination);
  const std::string pattern = source + separator + wildcard;
  if (!Fits(pattern)) return;
  for (FolderSearch search(pattern); search.found(); search.Next()) {
    if (search.is_folder()) continue;
    const std::string name = search.name();
    CopyEntry(source + separator + name, destination + separator + name);
  }
}

}  // namespace

uint32_t CopyFolderToCache(uint32_t source) {
  vdk::guest::Enter(kCopyFolderToCache);
  const auto from = ReadCopyPath(source);
  if (!from || from->empty()) return 0;
  std::string to = *from;
  to[0] = 'Z';
  if (!EnsureDirectoryPath(to)) return 0;
  const std::string separator = vdk::guest::ReadString(kFolderSeparatorText, kShortTextLength);
  const std::string wildcard = vdk::guest::ReadString(kCopySearchWildcard, kShortTextLength);
  const std::string pattern = *from + wildcard;
  if (!Fits(pattern)) return 0;

  FolderSearch search(pattern);
  for (; search.found(); search.Next()) {
    if (vdk::guest::LoadAcquire(kFileCopyWorker->stop_request) != 0) {
      search.Close();
      kernel::ExitCurrentThread(1);
    }
    const std::string name = search.name();
    if (search.is_folder()) {
      CopySubfolder(*from + name, to + name, separator, wildcard);
    } else {
      CopyEntry(*from + name, to + name);
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kCopyFolderToCache, CopyFolderToCache);

uint32_t FileCopyWorkerMain(uint32_t /*parameter*/) {
  vdk::guest::Enter(kFileCopyWorkerMain);
  auto& words = *kFileCopyWorker;
  if (vdk::guest::LoadAcquire(words.thread_handle) == 0) return 0;
  words.filter = 0;
  for (uint32_t i = 0; i < 3; ++i)
    CopyFolderToCache(kCopySourceFolders[i]);
  words.filter = 1;
  for (uint32_t i = 3; i < 6; ++i)
    CopyFolderToCache(kCopySourceFolders[i]);
  words.filter = 0;
  kernel::ExitCurrentThread(0);
}
VDK_GUEST_FUNCTION(kFileCopyWorkerMain, FileCopyWorkerMain);

namespace {

void StartWorker() {
  auto& words = *kFileCopyWorker;
  if (vdk::guest::LoadAcquire(words.thread_handle) != 0) return;
  const uint32_t data_path = frontend::movie::kGetDataPathBuffer();
  LowerGuestText(data_path, kCopyPathBytes);
  const std::string path = vdk::guest::ReadString(data_path, kCopyPathBytes);
  bool marked = false;
  for (const uint32_t marker : kDataPathMarkers) {
    if (path.find(vdk::guest::ReadString(marker, kImageTextLength)) != std::string::npos) marked = true;
  }
  if (!marked) return;
  files::XMountUtilityDrive(0, kUtilityClusterBytes, kUtilityFileCacheBytes);
  vdk::guest::StoreRelease(words.stop_request, 0u);
  const uint32_t handle =
      kernel::CreateThread(0, 0, kFileCopyWorkerMain.kAddress, 0, kernel::kCreateSuspended,
                           vdk::GuestPtr<vdk::be_u32>(kFileCopyThreadId.address()));
  vdk::guest::StoreRelease(words.thread_handle, handle);
  if (handle == 0) return;
  kernel::SetThreadPriority(handle, kWorkerPriority);
  kernel::ResumeThread(handle);
}

// Waits for the worker to end (a handle that names no thread ends the wait at once), then closes
// what it left open and deletes a half-written file.
void StopWorker() {
  auto& words = *kFileCopyWorker;
  const uint32_t handle = vdk::guest::LoadAcquire(words.thread_handle);
  if (handle != 0) {
    vdk::guest::StoreRelease(words.stop_request, 1u);
    vdk::guest::StackLocal<vdk::be_u32> code;
    do {
      EngineThreadSleep(10);
      if (kernel::GetExitCodeThread(handle, code.ptr()) == 0) break;
    } while (*code == kernel::kStillActive);
    kernel::CloseHandle(handle);
    vdk::guest::StoreRelease(words.thread_handle, 0u);
  }
  CloseCopyHandles();
  DeletePartialFile();
}

}  // namespace

void ControlFileCopyWorker(uint32_t request) {
  vdk::guest::Enter(kControlFileCopyWorker);
  if (request == kStartRequest) {
    StartWorker();
  } else if (request == kStopRequest) {
    StopWorker();
  }
}
VDK_GUEST_FUNCTION(kControlFileCopyWorker, ControlFileCopyWorker);

}  // namespace tavo::engine::game
