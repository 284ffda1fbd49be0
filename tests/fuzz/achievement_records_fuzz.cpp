// The achievement record file and the title metadata: arbitrary bytes as both. Parsing keeps each
// id once and at most the record's bound; a start-up on the file seeds the manager with exactly
// what parses, without a toast; a new unlock toasts once and the rewritten file holds the old
// entries and it; the catalog lists each id once with bounded texts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
  for (const char* name : {"achievements.dat", "achievements.txt"}) {
    std::ofstream out(folder.path() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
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
  std::ifstream in(folder.path() / "achievements.dat", std::ios::binary);
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<uint32_t> expected = ids;
  if (first) expected.push_back(fresh);
  if (first) FuzzCheck(Ids(sys::ParseAchievementRecord(stored.data(), stored.size())) == expected,
                       "the rewritten file holds every unlock");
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
