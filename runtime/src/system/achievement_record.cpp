// The local achievement record: every unlock kept in a file under the user data folder. A first
// unlock is stored, then passed to the achievement manager once (the toast); at start-up the
// stored unlocks seed the manager without a toast, so the overlay lists them all.
//
// File: "ACHV", version 1, the entry count, then per entry the id and the unlock time, all
// big-endian. A new file is written beside the old one, synced and renamed over it, so a crash
// leaves the old record or the new one, never a mix.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/path_mapper.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/achievement_manager.h>
#include <vdkruntime/system/services.h>

#include "durable_files.h"

namespace vdk::system {

namespace fs = std::filesystem;

namespace {

inline constexpr uint32_t kMagic = 0x41434856;  // "ACHV"
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kEntrySize = 12;
// More unlocks than any title has; a larger count is damage.
inline constexpr size_t kMaxEntries = 4096;
inline constexpr uintmax_t kMaxFileSize = kHeaderSize + kEntrySize * kMaxEntries;
inline constexpr uintmax_t kMaxMetadataSize = 1 << 20;
inline constexpr char kRecordName[] = "achievements.dat";
inline constexpr char kMetadataName[] = "achievements.txt";
// 100-ns intervals between 1601 and 1970.
inline constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;

LogCategoryId AchievementLog() {
  static const LogCategoryId id = RegisterLogCategory("achv");
  return id;
}

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

struct TitleInfo {
  std::string title;
  std::string description;
  uint32_t gamerscore = 0;
};

struct Record {
  std::mutex mutex;
  // Held while an unlock is passed to the manager and while the manager is forgotten, so a
  // manager being destroyed is never called. Recursive: a toast callback may record an unlock.
  std::recursive_mutex manager_mutex;
  AchievementManager* manager = nullptr;
  fs::path file;  // empty: in memory only
  bool unsaved = false;  // an unlock the file does not hold yet (its write failed)
  std::vector<AchievementUnlock> unlocks;
  std::unordered_set<uint32_t> ids;
  std::unordered_map<uint32_t, TitleInfo> titles;
};

// Never destroyed: guest threads may still record unlocks while the process exits.
Record& State() {
  static Record* const record = new Record;
  return *record;
}

std::vector<uint8_t> ReadFileBounded(const fs::path& path, uintmax_t limit) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error || size > limit) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return {};
  return bytes;
}

// At most max bytes of text, cut before a UTF-8 sequence that would not fit whole.
std::string CutUtf8(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Metadata lines: "<id><TAB><title>[<TAB><gamerscore>[<TAB><description>]]"; others are skipped.
std::unordered_map<uint32_t, TitleInfo> ParseTitles(const std::vector<uint8_t>& bytes) {
  std::unordered_map<uint32_t, TitleInfo> titles;
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t field_start = 0;
    while (fields.size() < 4) {
      const size_t tab = fields.size() < 3 ? line.find('\t', field_start) : std::string::npos;
      fields.push_back(line.substr(field_start, tab == std::string::npos ? std::string::npos
                                                                           : tab - field_start));
      if (tab == std::string::npos) break;
      field_start = tab + 1;
    }
    // Texts end at a NUL, as the guest reads them; a title must keep a letter (a label that began
    // with a zero unit would read as an id to a caller scanning past the records).
    for (std::string& field : fields)
      field = field.substr(0, field.find('\0'));
    if (fields.size() < 2 || fields[0].empty() || fields[0].size() > 10 || fields[1].empty()) continue;
    if (!std::all_of(fields[0].begin(), fields[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const uint64_t id = std::stoull(fields[0]);
    if (id > 0xFFFFFFFFull) continue;
    TitleInfo info;
    info.title = CutUtf8(fields[1], 200);
    if (fields.size() > 2 && !fields[2].empty() && fields[2].size() <= 6 &&
        std::all_of(fields[2].begin(), fields[2].end(), [](char c) { return c >= '0' && c <= '9'; }))
      info.gamerscore = static_cast<uint32_t>(std::stoul(fields[2]));
    if (fields.size() > 3) info.description = CutUtf8(fields[3], 500);
    titles[static_cast<uint32_t>(id)] = std::move(info);
  }
  return titles;
}

ui::AchievementNotification NotificationOf(const Record& record, uint32_t id) {
  ui::AchievementNotification notification;
  notification.id = id;
  const auto found = record.titles.find(id);
  if (found != record.titles.end()) {
    notification.title = found->second.title;
    notification.description = found->second.description;
    notification.gamerscore = found->second.gamerscore;
  } else {
    notification.title = "Achievement " + std::to_string(id);
  }
  return notification;
}

// Writes the bytes beside the file, syncs them and renames them over it.
bool WriteBesideAndRename(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  fs::path temporary = file;
  temporary += ".new";
  return ReplaceFileDurably(file, temporary, bytes);
}

uint64_t NowTicks() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 100;
  return kUnixEpochTicks + static_cast<uint64_t>(std::max<int64_t>(ticks, 0));
}

}  // namespace

std::vector<AchievementUnlock> ParseAchievementRecord(const uint8_t* data, size_t size) {
  std::vector<AchievementUnlock> unlocks;
  if (data == nullptr || size < kHeaderSize) return unlocks;
  if (ReadU32(data) != kMagic || ReadU32(data + 4) != kVersion) return unlocks;
  const size_t count = std::min<size_t>({ReadU32(data + 8), (size - kHeaderSize) / kEntrySize, kMaxEntries});
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + kHeaderSize + i * kEntrySize;
    AchievementUnlock unlock;
    unlock.id = ReadU32(entry);
    unlock.unlock_time = (uint64_t{ReadU32(entry + 4)} << 32) | ReadU32(entry + 8);
    if (seen.insert(unlock.id).second) unlocks.push_back(unlock);
  }
  return unlocks;
}

std::vector<uint8_t> SerializeAchievementRecord(const std::vector<AchievementUnlock>& unlocks) {
  std::vector<uint8_t> bytes;
  const size_t count = std::min(unlocks.size(), kMaxEntries);
  bytes.reserve(kHeaderSize + count * kEntrySize);
  AppendU32(bytes, kMagic);
  AppendU32(bytes, kVersion);
  AppendU32(bytes, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    AppendU32(bytes, unlocks[i].id);
    AppendU32(bytes, static_cast<uint32_t>(unlocks[i].unlock_time >> 32));
    AppendU32(bytes, static_cast<uint32_t>(unlocks[i].unlock_time));
  }
  return bytes;
}

void StartAchievementRecord(const fs::path& user_data, AchievementManager* manager) {
  Record& record = State();
  std::vector<ui::AchievementNotification> seeds;
  {
    std::lock_guard lock(record.mutex);
    record.file = user_data.empty() ? fs::path() : user_data / kRecordName;
    record.unsaved = false;
    record.unlocks.clear();
    record.ids.clear();
    record.titles.clear();
    const std::shared_ptr<files::PathMapper> mapper = files::FileSystem::Get().mapper();
    const fs::path metadata = mapper != nullptr ? mapper->roots().metadata : fs::path();
    if (!metadata.empty()) record.titles = ParseTitles(ReadFileBounded(metadata / kMetadataName, kMaxMetadataSize));
    if (!record.file.empty()) {
      std::error_code error;
      fs::path stale = record.file;
      stale += ".new";
      fs::remove(stale, error);  // a write that never reached its rename
      if (fs::exists(fs::symlink_status(record.file, error))) {
        const std::vector<uint8_t> bytes = ReadFileBounded(record.file, kMaxFileSize);
        record.unlocks = ParseAchievementRecord(bytes.data(), bytes.size());
        const bool whole_header = bytes.size() >= kHeaderSize && ReadU32(bytes.data()) == kMagic &&
                                  ReadU32(bytes.data() + 4) == kVersion;
        if (!whole_header) {
          // A record this run cannot read (too long, another version, damaged) is kept aside,
          // never rewritten with only this run's unlocks.
          fs::path aside;
          if (KeepFileAside(record.file, ".unreadable", &aside)) {
            VDK_LOG_WARN(AchievementLog(), "Achievement record unreadable; kept as {}",
                         aside.string());
          } else {
            VDK_LOG_ERROR(AchievementLog(), "Achievement record unreadable and not set aside; "
                                            "this run's unlocks are not stored");
            record.file.clear();
          }
        }
      }
    }
    for (const AchievementUnlock& unlock : record.unlocks) {
      record.ids.insert(unlock.id);
      seeds.push_back(NotificationOf(record, unlock.id));
    }
  }
  {
    std::lock_guard lock(record.manager_mutex);
    record.manager = manager;
    if (manager != nullptr) {
      for (const ui::AchievementNotification& seed : seeds)
        manager->Seed(seed);
    }
  }
  VDK_LOG_DEBUG(AchievementLog(), "Achievement record: {} unlock(s) stored", seeds.size());
}

void StopAchievementRecord() {
  Record& record = State();
  std::scoped_lock lock(record.manager_mutex, record.mutex);
  if (record.unsaved && !WriteBesideAndRename(record.file, SerializeAchievementRecord(record.unlocks))) {
    VDK_LOG_WARN(AchievementLog(), "Achievement record: {} unlock(s) could not be stored",
                 record.unlocks.size());
  }
  record.unsaved = false;
  record.manager = nullptr;
  record.file.clear();
  record.unlocks.clear();
  record.ids.clear();
  record.titles.clear();
}

void ForgetAchievementManager(const AchievementManager* manager) {
  Record& record = State();
  std::lock_guard lock(record.manager_mutex);
  if (record.manager == manager) record.manager = nullptr;
}

bool RecordAchievementUnlock(uint32_t id) {
  Record& record = State();
  ui::AchievementNotification notification;
  {
    std::lock_guard lock(record.mutex);
    if (record.ids.size() >= kMaxEntries || !record.ids.insert(id).second) return false;
    record.unlocks.push_back({id, NowTicks()});
    if (!record.file.empty() && !WriteBesideAndRename(record.file, SerializeAchievementRecord(record.unlocks))) {
      // The unlock stays known for this run (one toast); the next write or the stop stores it
      // with the rest.
      VDK_LOG_WARN(AchievementLog(), "Achievement {}: the record file could not be written", id);
      record.unsaved = true;
    } else {
      record.unsaved = false;
    }
    notification = NotificationOf(record, id);
  }
  std::lock_guard lock(record.manager_mutex);
  if (record.manager != nullptr) record.manager->Notify(notification);
  return true;
}

std::vector<AchievementUnlock> RecordedAchievements() {
  Record& record = State();
  std::lock_guard lock(record.mutex);
  return record.unlocks;
}

std::vector<AchievementInfo> AchievementCatalog() {
  Record& record = State();
  std::lock_guard lock(record.mutex);
  std::unordered_map<uint32_t, AchievementInfo> by_id;
  for (const auto& [id, info] : record.titles)
    by_id[id] = {id, info.title, info.description, info.gamerscore, false, 0};
  for (const AchievementUnlock& unlock : record.unlocks) {
    AchievementInfo& info = by_id[unlock.id];
    if (info.title.empty()) info = {unlock.id, NotificationOf(record, unlock.id).title, {}, 0, false, 0};
    info.unlocked = true;
    info.unlock_time = unlock.unlock_time;
  }
  std::vector<AchievementInfo> catalog;
  catalog.reserve(by_id.size());
  for (auto& [id, info] : by_id)
    catalog.push_back(std::move(info));
  std::sort(catalog.begin(), catalog.end(),
            [](const AchievementInfo& a, const AchievementInfo& b) { return a.id < b.id; });
  return catalog;
}

std::string AchievementTitle(uint32_t id) {
  Record& record = State();
  std::lock_guard lock(record.mutex);
  return NotificationOf(record, id).title;
}

}  // namespace vdk::system
