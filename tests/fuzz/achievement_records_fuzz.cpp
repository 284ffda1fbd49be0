// The achievement record file and the title metadata: arbitrary bytes as both. Parsing keeps each
// id once and at most the record's bound; a start-up on the file seeds the manager with exactly
// what parses, without a toast; a new unlock toasts once and the rewritten file holds the old
// entries and it; a record without a readable header is first kept aside whole, beside the ones
// kept before, and when every aside name is taken it is left as it was and never rewritten; the
// catalog lists each id once with bounded texts. Each input starts from a folder of its own
// making: the last byte's low five bits say how many records were kept aside before (16 or more:
// every name), so no input's outcome depends on the inputs before it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/achievement_manager.h>
#include <vdkruntime/system/services.h>

#include "fuzz_files.h"
#include "fuzz_quiet.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace sys = vdk::system;
namespace fs = std::filesystem;

// The names a rejected record is kept under: the record's name and ".unreadable", then ".1" to
// ".15" added.
constexpr size_t kAsideNames = 16;
std::string AsideName(size_t n) {
  return "achievements.dat.unreadable" + (n == 0 ? std::string() : "." + std::to_string(n));
}

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FuzzCheck(static_cast<bool>(out), "a file of the folder written");
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint32_t> Ids(const std::vector<sys::AchievementUnlock>& unlocks) {
  std::vector<uint32_t> ids;
  for (const auto& unlock : unlocks)
    ids.push_back(unlock.id);
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::fuzz::QuietLogs();
  const std::vector<sys::AchievementUnlock> parsed = sys::ParseAchievementRecord(data, size);
  FuzzCheck(parsed.size() <= 4096, "the record's bound");
  const std::vector<uint32_t> ids = Ids(parsed);
  FuzzCheck(std::unordered_set<uint32_t>(ids.begin(), ids.end()).size() == ids.size(),
            "each id once");
  const std::vector<uint8_t> again = sys::SerializeAchievementRecord(parsed);
  const std::vector<sys::AchievementUnlock> back = sys::ParseAchievementRecord(again.data(), again.size());
  FuzzCheck(Ids(back) == ids, "what parses writes back the same");

  static tavo::fuzz::TempFolder folder("tavo_fuzz_achievements_");
  // The same bytes as the record and as the title metadata.
  static const bool configured = [] {
    vdk::files::DataRoots roots;
    roots.metadata = folder.path();
    vdk::files::FileSystem::Get().Configure(roots);
    return true;
  }();
  (void)configured;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path(), error))
    fs::remove_all(entry.path(), error);
  for (const char* name : {"achievements.dat", "achievements.txt"})
    WriteFile(folder.path() / name, std::vector<uint8_t>(data, data + size));
  const size_t kept_before = std::min<size_t>(size == 0 ? 0 : data[size - 1] & 31, kAsideNames);
  for (size_t n = 0; n < kept_before; ++n)
    WriteFile(folder.path() / AsideName(n), {static_cast<uint8_t>(n)});
  const bool rejected = size < 12 || ReadU32(data) != 0x41434856u || ReadU32(data + 4) != 1;
  sys::AchievementManager manager;
  size_t toasts = 0;
  manager.RegisterNotificationCallback([&](const vdk::ui::AchievementNotification&) { ++toasts; });
  sys::StartAchievementRecord(folder.path(), &manager);
  FuzzCheck(toasts == 0, "seeding toasts nothing");
  FuzzCheck(manager.Unlocked().size() == parsed.size(), "every stored unlock is listed");
  // The smallest id the record lacks.
  const std::unordered_set<uint32_t> known(ids.begin(), ids.end());
  uint32_t fresh = 0;
  while (known.contains(fresh)) ++fresh;
  const bool first = sys::RecordAchievementUnlock(fresh);
  FuzzCheck(first == (parsed.size() < 4096), "a new id is a first unlock while there is room");
  FuzzCheck(toasts == (first ? 1u : 0u), "one toast for a first unlock");
  FuzzCheck(!sys::RecordAchievementUnlock(fresh), "a repeated unlock is no first unlock");
  const std::vector<uint8_t> stored = ReadFile(folder.path() / "achievements.dat");
  std::vector<uint32_t> expected = ids;
  if (first) expected.push_back(fresh);
  for (size_t n = 0; n < kept_before; ++n)
    FuzzCheck(ReadFile(folder.path() / AsideName(n)) == std::vector<uint8_t>{static_cast<uint8_t>(n)},
              "a record kept aside before stays as it was");
  if (rejected && kept_before == kAsideNames) {
    FuzzCheck(stored == std::vector<uint8_t>(data, data + size),
              "a rejected record with no aside name left is not rewritten");
  } else {
    if (rejected) {
      FuzzCheck(ReadFile(folder.path() / AsideName(kept_before)) ==
                    std::vector<uint8_t>(data, data + size),
                "a rejected record is kept aside whole");
    }
    if (first) FuzzCheck(Ids(sys::ParseAchievementRecord(stored.data(), stored.size())) == expected,
                         "the rewritten file holds every unlock");
  }
  const std::vector<sys::AchievementInfo> catalog = sys::AchievementCatalog();
  for (size_t i = 0; i < catalog.size(); ++i) {
    FuzzCheck(i == 0 || catalog[i - 1].id < catalog[i].id, "the catalog by id, each once");
    FuzzCheck(!catalog[i].title.empty() && catalog[i].title.size() <= 200 &&
                  catalog[i].title.find('\0') == std::string::npos,
              "a title of 1 to 200 bytes without a NUL");
    FuzzCheck(catalog[i].description.size() <= 500, "a description of at most 500 bytes");
  }
  sys::StopAchievementRecord();
  return 0;
}
