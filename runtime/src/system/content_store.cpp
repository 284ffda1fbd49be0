// The saved-game folders: listing, staging copies, the commit by rename and start-up recovery.
#include "content_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/notifications.h>

#include "durable_files.h"

namespace vdk::system {

namespace fs = std::filesystem;

namespace {

// Folders under <user data>/content: the committed contents, their display names, the stages of
// open contents and the previous folders a commit moved aside.
constexpr const char* kSavesFolder = "saves";
constexpr const char* kNamesFolder = "names";
constexpr const char* kStageFolder = "stage";
constexpr const char* kAsideFolder = "aside";
// Bounds on what a listing or a copy walks, whatever the folders hold.
constexpr size_t kMaxListedEntries = 4096;
constexpr size_t kMaxCopiedEntries = 4096;
constexpr int kMaxCopyDepth = 8;

LogCategoryId ContentLog() {
  static const LogCategoryId id = RegisterLogCategory("content");
  return id;
}

struct Mount {
  std::string root;       // lower case
  std::string file_name;  // the content's folder name
  std::u16string display_name;
  std::atomic<bool> failed{false};
  // False while the drive serves the committed folder read-only (opened to read): nothing is
  // copied, and the close commits nothing. The first open that may write stages it.
  bool staged = true;
};

struct Store {
  std::mutex mutex;  // every field below, and the folders while a swap or listing runs
  std::condition_variable unmounted;  // signalled whenever a mount goes
  std::vector<std::unique_ptr<Mount>> mounts;
  bool recovered = false;
  std::optional<DeviceSpace> space;
  std::function<bool(ContentStep, uint32_t)> fail;
  uint32_t step_counts[static_cast<int>(ContentStep::kCrashAfterSwapIn) + 1] = {};
};

Store& TheStore() {
  static Store store;
  return store;
}

// Mounts staged now: the file layer's hooks return at once while it is 0.
std::atomic<uint32_t> staged_mounts{0};
// Mounts on a committed folder now: the write-open hook returns at once while it is 0.
std::atomic<uint32_t> committed_mounts{0};
// Set while the device is pulled out (a test hook): the contents are out of reach.
std::atomic<bool> device_removed{false};

bool StepFails(Store& store, ContentStep step) {
  const uint32_t index = store.step_counts[static_cast<int>(step)]++;
  return store.fail && store.fail(step, index);
}

// The content folder and its four folders are real folders under the user data folder (made
// when missing): through a link the store would delete, move or write outside it.
bool OwnFolders(const fs::path& base) {
  if (!IsOwnFolder(base)) return false;
  for (const char* folder : {kSavesFolder, kNamesFolder, kStageFolder, kAsideFolder}) {
    if (!IsOwnFolder(base / folder)) return false;
  }
  return true;
}

// The content folder; empty without a user data folder, or while it or one of its folders is
// not a real folder (logged once a run).
fs::path ContentBase() {
  const fs::path user = files::FileSystem::Get().mapper()->roots().user_data;
  if (user.empty()) return {};
  fs::path base = user / "content";
  if (OwnFolders(base)) return base;
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true)) {
    VDK_LOG(ContentLog(), spdlog::level::err,
            "{} or one of its folders is a link or not a folder: the saves are out of reach",
            base.string());
  }
  return {};
}

// The folder of the contents while the device can be reached; empty while it cannot.
fs::path ReachableBase() {
  return device_removed.load(std::memory_order_acquire) ? fs::path{} : ContentBase();
}

bool SyncPath(const fs::path& path, bool directory) {
  const int fd =
      ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Syncs every regular file and folder under root, and root itself.
bool SyncTree(const fs::path& root, int depth = 0) {
  if (depth > kMaxCopyDepth) return false;
  std::error_code ec;
  size_t seen = 0;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (++seen > kMaxCopiedEntries) return false;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return false;
    if (fs::is_directory(status)) {
      if (!SyncTree(it->path(), depth + 1)) return false;
    } else if (fs::is_regular_file(status)) {
      if (!SyncPath(it->path(), false)) return false;
    }
  }
  if (ec) return false;
  return SyncPath(root, true);
}

// Copies regular files and folders (no links) from source into destination.
bool CopyTree(const fs::path& source, const fs::path& destination, int depth = 0) {
  if (depth > kMaxCopyDepth) return false;
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return false;
  size_t seen = 0;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    if (++seen > kMaxCopiedEntries) return false;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return false;
    const fs::path target = destination / it->path().filename();
    if (fs::is_directory(status)) {
      if (!CopyTree(it->path(), target, depth + 1)) return false;
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) return false;
    }
  }
  return !ec;
}

void RemoveTree(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

Mount* FindMount(Store& store, std::string_view root) {
  for (auto& mount : store.mounts) {
    if (mount->root == root) return mount.get();
  }
  return nullptr;
}

bool StagedFor(const Store& store, std::string_view file_name) {
  return std::any_of(store.mounts.begin(), store.mounts.end(),
                     [&](const auto& mount) { return mount->file_name == file_name; });
}

void RecoverLocked(Store& store) {
  store.recovered = true;
  const fs::path base = ContentBase();
  if (base.empty()) return;
  std::error_code ec;
  const fs::path saves = base / kSavesFolder;
  size_t seen = 0;
  for (fs::directory_iterator it(base / kAsideFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (++seen > kMaxListedEntries) break;
    const std::string name = it->path().filename().string();
    if (StagedFor(store, name)) continue;
    const fs::path live = saves / name;
    std::error_code exists_ec;
    if (fs::exists(fs::symlink_status(live, exists_ec)) ||
        !fs::is_directory(it->symlink_status(exists_ec)) || !IsContentFileName(name)) {
      // The swap finished (the previous folder is a leftover), or no commit left this here.
      RemoveTree(it->path());
    } else {
      std::error_code rename_ec;
      fs::create_directories(saves, rename_ec);
      fs::rename(it->path(), live, rename_ec);  // the swap stopped half way: roll back
      if (rename_ec) {
        VDK_LOG(ContentLog(), spdlog::level::warn, "content {}: roll back failed: {}", name,
                rename_ec.message());
      } else {
        SyncPath(saves, true);
        VDK_LOG(ContentLog(), spdlog::level::info, "content {}: half-done commit rolled back",
                name);
      }
    }
  }
  seen = 0;
  ec.clear();
  for (fs::directory_iterator it(base / kStageFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (++seen > kMaxListedEntries) break;
    if (!StagedFor(store, it->path().filename().string())) RemoveTree(it->path());
  }
}

void EnsureRecovered(Store& store) {
  if (!store.recovered) RecoverLocked(store);
}

// Mounts root on folder (the stage, or the committed folder read-only) and records the mount.
uint32_t AddMount(Store& store, std::string_view root, const std::string& name,
                  std::u16string display_name, const fs::path& folder, bool staged) {
  const uint32_t status =
      files::FileSystem::Get().mapper()->MountContent(root, folder, !staged);
  if (status != files::kStatusSuccess) {
    return status == files::kStatusObjectNameCollision ? kStageBusy : kStageBadRoot;
  }
  auto mount = std::make_unique<Mount>();
  mount->root = files::AsciiLower(root);
  mount->file_name = name;
  mount->display_name = std::move(display_name);
  mount->staged = staged;
  store.mounts.push_back(std::move(mount));
  (staged ? staged_mounts : committed_mounts).fetch_add(1, std::memory_order_release);
  return kStageOk;
}

// A content's stored display name: UTF-16 big-endian units, at most 127 of them; nullopt when
// there is none or it is empty. Only a regular file is read: a pipe or a device there would block
// or never end.
std::optional<std::u16string> StoredDisplayName(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec)) || ec) return std::nullopt;
  char bytes[2 * (kContentDisplayNameUnits - 1)];
  std::ifstream in(file, std::ios::binary);
  in.read(bytes, sizeof(bytes));
  const auto got = static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0));
  if (got == 0) return std::nullopt;
  std::u16string name;
  for (size_t i = 0; i + 1 < got; i += 2) {
    const auto unit = static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                                            static_cast<uint8_t>(bytes[i + 1]));
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

}  // namespace

bool IsContentFileName(std::string_view name) {
  if (name.empty() || name.size() > kContentFileNameBytes - 1) return false;
  if (name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

std::filesystem::path SavedGameFolder() {
  const fs::path base = ReachableBase();
  return base.empty() ? base : base / kSavesFolder;
}

void RecoverContentFolders() {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  RecoverLocked(store);
}

std::vector<ListedContent> ListSavedGames() {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  EnsureRecovered(store);
  std::vector<ListedContent> listed;
  const fs::path base = ReachableBase();
  if (base.empty()) return listed;
  std::error_code ec;
  size_t seen = 0;
  for (fs::directory_iterator it(base / kSavesFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (++seen > kMaxListedEntries) break;
    std::error_code status_ec;
    if (!fs::is_directory(it->symlink_status(status_ec)) || status_ec) continue;
    std::string name = it->path().filename().string();
    if (!IsContentFileName(name)) continue;
    ListedContent item;
    item.file_name = std::move(name);
    listed.push_back(std::move(item));
  }
  std::sort(listed.begin(), listed.end(),
            [](const ListedContent& a, const ListedContent& b) { return a.file_name < b.file_name; });
  for (ListedContent& item : listed) {
    // The display name: UTF-16 big-endian units, at most 127 of them; the file name without one.
    std::optional<std::u16string> stored = StoredDisplayName(base / kNamesFolder / item.file_name);
    if (stored) {
      item.display_name = std::move(*stored);
    } else {
      item.display_name.assign(item.file_name.begin(), item.file_name.end());
    }
  }
  return listed;
}

bool SavedGameExists(std::string_view file_name) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  EnsureRecovered(store);
  const fs::path saves = SavedGameFolder();
  if (saves.empty()) return false;
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(saves / std::string(file_name), ec));
}

uint32_t OpenStage(std::string_view root, std::string_view file_name,
                   std::u16string display_name, bool copy_previous) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  EnsureRecovered(store);
  const fs::path base = ReachableBase();
  if (base.empty()) return kStageNoDevice;
  const std::string lower = files::AsciiLower(root);
  if (FindMount(store, lower) != nullptr || StagedFor(store, file_name)) return kStageBusy;
  const std::string name(file_name);
  const fs::path stage = base / kStageFolder / name;
  const fs::path live = base / kSavesFolder / name;
  RemoveTree(stage);
  if (StepFails(store, ContentStep::kStageCreate)) return kStageFailed;
  std::error_code ec;
  fs::create_directories(stage, ec);
  if (ec) return kStageFailed;
  if (copy_previous && fs::is_directory(fs::symlink_status(live, ec))) {
    if (StepFails(store, ContentStep::kStageCopy) || !CopyTree(live, stage)) {
      RemoveTree(stage);
      return kStageFailed;
    }
  }
  const uint32_t status = AddMount(store, root, name, std::move(display_name), stage, true);
  if (status != kStageOk) RemoveTree(stage);
  return status;
}

uint32_t OpenCommitted(std::string_view root, std::string_view file_name,
                       std::u16string display_name) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  EnsureRecovered(store);
  const fs::path base = ReachableBase();
  if (base.empty()) return kStageNoDevice;
  if (FindMount(store, files::AsciiLower(root)) != nullptr || StagedFor(store, file_name)) {
    return kStageBusy;
  }
  const std::string name(file_name);
  const fs::path live = base / kSavesFolder / name;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(live, ec))) return kStageFailed;
  return AddMount(store, root, name, std::move(display_name), live, false);
}

uint32_t PrepareContentWrite(std::string_view guest_path) {
  if (committed_mounts.load(std::memory_order_acquire) == 0) return files::kStatusSuccess;
  if (guest_path.substr(0, 4) == "\\??\\") guest_path.remove_prefix(4);
  const size_t colon = guest_path.find(':');
  if (colon == std::string_view::npos) return files::kStatusSuccess;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  Mount* mount = FindMount(store, files::AsciiLower(guest_path.substr(0, colon)));
  if (mount == nullptr || mount->staged) return files::kStatusSuccess;
  // A refused write fails the close too, as a failed write under a stage does.
  const fs::path base = ReachableBase();
  if (base.empty()) {
    mount->failed.store(true, std::memory_order_release);
    return files::kStatusDiskFull;
  }
  const fs::path stage = base / kStageFolder / mount->file_name;
  RemoveTree(stage);
  if (StepFails(store, ContentStep::kStageCopy) ||
      !CopyTree(base / kSavesFolder / mount->file_name, stage)) {
    VDK_LOG(ContentLog(), spdlog::level::warn,
            "content {}: the stage could not be made; the write is refused", mount->file_name);
    RemoveTree(stage);
    mount->failed.store(true, std::memory_order_release);
    return files::kStatusDiskFull;
  }
  if (!files::FileSystem::Get().mapper()->RemountContent(mount->root, stage, false)) {
    RemoveTree(stage);
    mount->failed.store(true, std::memory_order_release);
    return files::kStatusDiskFull;
  }
  mount->staged = true;
  committed_mounts.fetch_sub(1, std::memory_order_release);
  staged_mounts.fetch_add(1, std::memory_order_release);
  return files::kStatusSuccess;
}

namespace {

// Writes the display name beside the content: a temporary name no content's name file can have
// (a content's name has no ':'), synced, renamed over it and the folder synced. False when a
// write, the sync or the rename failed; the previous name file then stays.
bool StoreDisplayName(const fs::path& base, const std::string& name,
                      const std::u16string& display_name) {
  const fs::path names = base / kNamesFolder;
  if (StoredDisplayName(names / name) == display_name) return true;  // unchanged
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * display_name.size());
  for (const char16_t unit : display_name) {
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
  }
  return ReplaceFileDurably(names / name, names / (name + ":new"), bytes);
}

// Moves the synced stage into place: the previous folder aside, the stage in, the previous
// removed. Returns false with the previous content in place when a step fails.
bool SwapIn(Store& store, const fs::path& base, const std::string& name, bool& crashed) {
  const fs::path saves = base / kSavesFolder;
  const fs::path stage = base / kStageFolder / name;
  const fs::path aside = base / kAsideFolder / name;
  const fs::path live = saves / name;
  std::error_code ec;
  fs::create_directories(saves, ec);
  fs::create_directories(base / kAsideFolder, ec);
  if (ec) return false;
  RemoveTree(aside);
  const bool had_previous = fs::exists(fs::symlink_status(live, ec));
  if (had_previous) {
    if (StepFails(store, ContentStep::kSwapAside)) return false;
    // No sync between the two renames: whichever of them a crash keeps, the start-up recovery
    // finds the previous folder in place or aside with none in place, and rolls back.
    fs::rename(live, aside, ec);
    if (ec) return false;
    if (StepFails(store, ContentStep::kCrashAfterAside)) {
      crashed = true;  // the run stops here; recovery rolls back
      return false;
    }
  }
  if (StepFails(store, ContentStep::kSwapIn)) {
    ec = std::make_error_code(std::errc::io_error);
  } else {
    fs::rename(stage, live, ec);
  }
  if (ec) {
    if (had_previous) {
      std::error_code back_ec;
      fs::rename(aside, live, back_ec);
      SyncPath(saves, true);
    }
    return false;
  }
  SyncPath(saves, true);
  if (!had_previous) return true;
  if (StepFails(store, ContentStep::kCrashAfterSwapIn)) {
    crashed = true;  // the run stops here; recovery removes the previous folder
    return false;
  }
  // A previous folder that will not go is committed over all the same: the start-up recovery
  // removes it, since the content it held is in place.
  if (!StepFails(store, ContentStep::kAsideRemove)) RemoveTree(aside);
  return true;
}

}  // namespace

uint32_t CloseStage(std::string_view root) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  const std::string lower = files::AsciiLower(root);
  const auto it = std::find_if(store.mounts.begin(), store.mounts.end(),
                               [&](const auto& mount) { return mount->root == lower; });
  if (it == store.mounts.end()) return kStageNotMounted;
  std::unique_ptr<Mount> mount = std::move(*it);
  store.mounts.erase(it);
  (mount->staged ? staged_mounts : committed_mounts).fetch_sub(1, std::memory_order_release);
  store.unmounted.notify_all();
  files::FileSystem::Get().mapper()->UnmountContent(root);
  // Never staged: the committed folder stays as it is; a write refused meanwhile fails the close.
  if (!mount->staged) return mount->failed.load(std::memory_order_acquire) ? kStageFailed : kStageOk;
  const fs::path base = ContentBase();
  if (base.empty()) {
    VDK_LOG(ContentLog(), spdlog::level::warn,
            "content {}: the content folder is out of reach; nothing is committed",
            mount->file_name);
    return kStageFailed;
  }
  const fs::path stage = base / kStageFolder / mount->file_name;
  if (device_removed.load(std::memory_order_acquire)) {
    VDK_LOG(ContentLog(), spdlog::level::warn,
            "content {}: the device was removed; the stage is discarded", mount->file_name);
    RemoveTree(stage);
    return kStageFailed;
  }
  if (mount->failed.load(std::memory_order_acquire)) {
    VDK_LOG(ContentLog(), spdlog::level::warn,
            "content {}: a write failed; the stage is discarded and the previous content kept",
            mount->file_name);
    RemoveTree(stage);
    return kStageFailed;
  }
  if (StepFails(store, ContentStep::kStageSync) || !SyncTree(stage)) {
    VDK_LOG(ContentLog(), spdlog::level::warn, "content {}: sync failed; the stage is discarded",
            mount->file_name);
    RemoveTree(stage);
    return kStageFailed;
  }
  bool crashed = false;
  if (!SwapIn(store, base, mount->file_name, crashed)) {
    if (crashed) return kStageFailed;  // left as a crash leaves it
    VDK_LOG(ContentLog(), spdlog::level::warn,
            "content {}: the swap failed; the stage is discarded and the previous content kept",
            mount->file_name);
    RemoveTree(stage);
    return kStageFailed;
  }
  if (!StoreDisplayName(base, mount->file_name, mount->display_name)) {
    // The files are committed; the listing keeps showing the previous name.
    VDK_LOG(ContentLog(), spdlog::level::warn,
            "content {}: the display name could not be stored", mount->file_name);
    return kStageFailed;
  }
  return kStageOk;
}

bool ContentWriteRefused(std::string_view drive, bool flush) {
  if (staged_mounts.load(std::memory_order_acquire) == 0) return false;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  if (FindMount(store, drive) == nullptr) return false;
  // A device pulled out takes every write under its contents with it.
  if (device_removed.load(std::memory_order_acquire)) return true;
  return StepFails(store, flush ? ContentStep::kFileFlush : ContentStep::kFileWrite);
}

void MarkContentWriteFailed(std::string_view drive) {
  if (staged_mounts.load(std::memory_order_acquire) == 0) return;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  if (Mount* mount = FindMount(store, drive)) {
    mount->failed.store(true, std::memory_order_release);
    VDK_LOG(ContentLog(), spdlog::level::warn, "content {}: a write or flush failed",
            mount->file_name);
  }
}

std::optional<DeviceSpace> DeviceSpaceNow() {
  if (device_removed.load(std::memory_order_acquire)) return std::nullopt;
  Store& store = TheStore();
  {
    std::lock_guard lock(store.mutex);
    if (store.space) return store.space;
  }
  const fs::path user = files::FileSystem::Get().mapper()->roots().user_data;
  if (user.empty()) return std::nullopt;
  std::error_code ec;
  const fs::space_info info = fs::space(user, ec);
  if (ec) return DeviceSpace{};
  return DeviceSpace{info.capacity, info.available};
}

void SetDeviceSpaceForTesting(std::optional<DeviceSpace> space) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.space = space;
}

void SetContentFailureForTesting(std::function<bool(ContentStep, uint32_t)> fail) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.fail = std::move(fail);
  std::fill(std::begin(store.step_counts), std::end(store.step_counts), 0u);
}

void ResetContentForTesting() {
  {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    for (const auto& mount : store.mounts) {
      files::FileSystem::Get().mapper()->UnmountContent(mount->root);
      (mount->staged ? staged_mounts : committed_mounts).fetch_sub(1, std::memory_order_release);
    }
    store.mounts.clear();
    store.unmounted.notify_all();
    store.recovered = false;
    store.space.reset();
    store.fail = nullptr;
    std::fill(std::begin(store.step_counts), std::end(store.step_counts), 0u);
  }
  // A device a test pulled out is back; the notification layer hears so now, so that the next
  // removal is a change again.
  if (device_removed.exchange(false, std::memory_order_acq_rel)) ReportStorageDevicePresent(true);
}

void SetStorageDeviceRemovedForTesting(bool removed) {
  device_removed.store(removed, std::memory_order_release);
  VDK_LOG(ContentLog(), spdlog::level::info, "storage device {}", removed ? "removed" : "put back");
  ReportStorageDevicePresent(DeviceSpaceNow().has_value());
}

bool WaitUntilNoContentMounted(uint32_t milliseconds) {
  Store& store = TheStore();
  std::unique_lock lock(store.mutex);
  return store.unmounted.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [&] { return store.mounts.empty(); });
}

std::vector<std::string> MountedContentRoots() {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  std::vector<std::string> roots;
  for (const auto& mount : store.mounts) roots.push_back(mount->root);
  return roots;
}

}  // namespace vdk::system
