// Storage going wrong during a save, on generated data: tavo boots without a level option, a
// first run saves the game from the first level's pause menu (as in the front end's run), and a
// second run on a copy of that user data root saves again while the storage device is pulled out
// or while every write into a save fails as on a full disk (the pad schedule's storage changes).
// The previous save must be kept byte for byte, the player told (the storage worker's
// device-removed box, the in-game message of a failed write), and the game go on to a clean quit
// with both checking heaps clean.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/game_data/frontend_text.h"
#include "process/game_data/game_data_layout.h"
#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;
namespace layout = game_data;

// The walk of the front end's run to the first level, then the pause menu's save of a game named
// G (docs/e2e-run.md, "The front end's run"): Start pauses, A takes the name entry, four ups and
// A type G, four downs and A confirm.
constexpr const char* kToTheTypedName =
    "15:a,60:start,80:down,100:a,130:down,150:down,170:down,200:a,"
    "320:start,420:a,460:up,470:up,480:up,490:up,510:a,";
constexpr const char* kToTheConfirm = "530:down,540:down,550:down,560:down,580:a,";
// After the save was written: the title, a second new game (the options page's save row is open,
// so four downs), both levels' presses to the quit.
constexpr const char* kSecondGameToTheQuit =
    "760:start,780:down,800:a,830:down,850:down,870:down,890:down,920:a,"
    "1040:a,1100:a,1160:a,1220:a,1280:a,1340:a,1400:a";
// After a save that was not written: A, pressed every 20 frames for a while, goes on from the
// name entry to the title once the storage worker's box was answered (a thread of its own, so
// not at a fixed frame) or accepts the failed write's message, after which the game goes on at
// the title, where A does nothing; then a second new game and both levels to the quit. With the
// device gone no device is chosen, so the options page's save row is closed (three downs); after
// the failed write it is open (four).
std::string OnAfterTheUnwrittenSave(bool device_chosen) {
  std::string schedule;
  for (uint32_t frame = 700; frame <= 1600; frame += 20)
    schedule += std::to_string(frame) + ":a,";
  schedule += "1700:start,1720:down,1740:a,1770:down,1790:down,1810:down,";
  if (device_chosen) schedule += "1830:down,";
  return schedule + "1860:a,1980:a,2040:a,2100:a,2160:a,2220:a,2280:a";
}
// The modes of each run: the boot to the title (1, 3, 5, 3, 9), four level changes (6, 5, 9: the
// first level, the title, the second game's first level, the next level) and the quit (2).
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 6, 5, 9, 6, 5, 9, 6, 5, 9, 6, 5, 9, 2};
const std::vector<const char*> kModeSteps = {"module initialisation (1)",
                                             "the front-end start (3)",
                                             "the title level's load (5)",
                                             "the front-end start's end (3)",
                                             "the title running (9)",
                                             "the new game's first level",
                                             "the new game's first level",
                                             "the new game's first level",
                                             "the title after the save",
                                             "the title after the save",
                                             "the title after the save",
                                             "the second new game's first level",
                                             "the second new game's first level",
                                             "the second new game's first level",
                                             "the next level",
                                             "the next level",
                                             "the next level",
                                             "the quit (2)"};
constexpr const char* kSaveName = "G";
constexpr const char* kGuardSeconds = "30";

fs::path HostProgram(const char* name) {
  return fs::path(TAVO_PROCESS_HOST_DIR) / name;
}

std::optional<std::vector<uint8_t>> FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  const std::string bytes = text.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A folder the test keeps a run's user data root in between runs; removed with the test.
class KeptFolder {
 public:
  KeptFolder() {
    path_ = fs::temp_directory_path() /
            ("tavo_storage_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ~KeptFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct StorageRun {
  ChildResult generator;
  TavoResult result;
  // The saved-game contents' files the run left in its user data root, by content name.
  std::map<std::string, std::vector<uint8_t>> saves;
};

// Runs tavo on freshly generated data with the pad schedule and the environment given; the run's
// user data root starts as a copy of `user_data_in` (when not empty) and is copied to
// `user_data_out` (when not empty) once the run ended.
StorageRun RunWithUserData(const std::string& schedule, const fs::path& user_data_in,
                           const fs::path& user_data_out,
                           const std::map<std::string, std::string>& environment = {}) {
  StorageRun run;
  TavoRun title(TavoProgram::kGame);
  ChildOptions options;
  options.arguments = {title.data_folder().string()};
  options.time_limit = std::chrono::seconds(30);
  run.generator = RunChild(HostProgram("tavo_make_game_data"), options);
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) return run;
  // The user data root is the run's data home's tavo folder.
  const fs::path user_data = title.working_folder().parent_path() / "share" / "tavo";
  if (!user_data_in.empty()) {
    fs::create_directories(user_data.parent_path());
    fs::copy(user_data_in, user_data, fs::copy_options::recursive);
  }
  title.arguments = {"--game_data_root=" + title.data_folder().string(),
                     "--launch_line=default.xex"};
  title.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  title.environment["TAVO_INPUT_SCHEDULE"] = schedule;
  title.environment["TAVO_TEST_SECONDS"] = kGuardSeconds;
  title.environment["SDL_VIDEODRIVER"] = "dummy";
  title.environment["SDL_AUDIODRIVER"] = "dummy";
  title.environment["TAVO_NONINTRUSIVE"] = "1";
  title.environment["TAVO_TEST_SKY_CLEAR"] = "background";
  for (const auto& [name, value] : environment)
    title.environment[name] = value;
  run.result = title.Start();
  // Each save content is a folder of its name holding the file of that name.
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(user_data / "content" / "saves", error)) {
    const std::string name = entry.path().filename().string();
    if (std::optional<std::vector<uint8_t>> bytes = FileBytes(entry.path() / name)) {
      run.saves[name] = std::move(*bytes);
    }
  }
  if (!user_data_out.empty()) {
    fs::create_directories(user_data_out.parent_path());
    fs::copy(user_data, user_data_out, fs::copy_options::recursive, error);
  }
  return run;
}

// What every run must show: the generator's success, a run that ended by itself with exit code 0
// and no failure line, an unbroken chain of engine modes ending in the quit, both heaps clean.
std::vector<std::string> RunFailures(const StorageRun& run) {
  std::vector<std::string> failures;
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) {
    failures.push_back("the generator failed: " + run.generator.output);
    return failures;
  }
  const std::vector<std::string> messages = run.result.LogMessages();
  if (run.result.LogContains("M6 bounded_exit")) {
    failures.push_back(std::string("the guard ended the run after ") + kGuardSeconds + " s");
  }
  if (const std::optional<std::string> failure = FirstFailureMessage(messages)) {
    failures.push_back("the log tells of a failure: " + *failure);
  }
  if (const std::string chain = EngineModeChainBreak(messages); !chain.empty()) {
    failures.push_back("engine mode writes: " + chain);
  }
  if (const std::string shortfall =
          ModePathShortfall(EngineModesChanged(messages), kModePath, kModeSteps);
      !shortfall.empty()) {
    failures.push_back("engine modes: " + shortfall);
  }
  for (const std::string& failure : HeapCheckFailures(messages))
    failures.push_back(failure);
  if (run.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(run.result.exit_code));
  }
  return failures;
}

// The saves the second run left: exactly the first run's, byte for byte.
void KeptWhole(const StorageRun& first, const StorageRun& second,
               std::vector<std::string>& failures) {
  if (first.saves.size() != 1 || !first.saves.contains(kSaveName)) {
    failures.push_back("the first run did not write the one save named G");
    return;
  }
  if (const std::string s = SaveFileShortfall(first.saves.at(kSaveName), layout::kStartLevel.name);
      !s.empty()) {
    failures.push_back("the first run's save: " + s);
  }
  if (second.saves != first.saves) {
    failures.push_back("the saves after the second run differ from the first run's (" +
                       std::to_string(second.saves.size()) + " content(s))");
  }
}

std::string Listed(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& failure : failures)
    text += "\n  - " + failure;
  return text;
}

// The box the storage worker opens, as the runtime logs it once answered.
std::string AnsweredBox(uint32_t entry, uint32_t button) {
  return "Message box \"" + layout::FrontEndTextOf(entry, layout::kLanguageEnglish) +
         "\" answered with button " + std::to_string(button);
}

// The device is pulled out while the name is typed (after the pause menu chose it). The game
// hears of it through its notification pass or its storage worker's selector, whichever comes
// first (two threads, as the game runs them): the confirmed save waits for a device and the
// worker opens the device-removed box, or the worker's selector finds none and opens the
// no-device box. Either box's second button goes on without saving: nothing is written.
TEST(FrontEndStorage, ADeviceRemovedDuringTheSaveKeepsThePreviousSaveAndTellsThePlayer) {
  KeptFolder kept;
  const StorageRun first =
      RunWithUserData(std::string(kToTheTypedName) + kToTheConfirm + kSecondGameToTheQuit, {},
                      kept.path() / "tavo");
  std::vector<std::string> failures = RunFailures(first);
  const StorageRun second =
      RunWithUserData(std::string(kToTheTypedName) + "520:storage_out," + kToTheConfirm +
                          OnAfterTheUnwrittenSave(false),
                      kept.path() / "tavo", {}, {{"VDK_FLAG_DIALOG_ANSWER", "1"}});
  for (const std::string& failure : RunFailures(second))
    failures.push_back("removal: " + failure);
  KeptWhole(first, second, failures);
  if (!second.result.LogContains("TAVO pad_schedule frame=520 storage=out")) {
    failures.push_back("the device was not pulled out at frame 520");
  }
  if (!second.result.LogContains(AnsweredBox(176, 1)) &&
      !second.result.LogContains(AnsweredBox(172, 1))) {
    failures.push_back("neither box answered: " + AnsweredBox(176, 1) + ", " + AnsweredBox(172, 1));
  }
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << second.result.output;
}

// The device fills up while the name is typed: the confirmed save's writes fail, the content is
// not committed, the platform layer reports the failed write (code 64) and the game's message
// waits, the game paused, until A accepts it; the game goes on at the title. The first run's save
// is untouched.
TEST(FrontEndStorage, AFullDiskDuringTheSaveKeepsThePreviousSaveAndTellsThePlayer) {
  KeptFolder kept;
  const StorageRun first =
      RunWithUserData(std::string(kToTheTypedName) + kToTheConfirm + kSecondGameToTheQuit, {},
                      kept.path() / "tavo");
  std::vector<std::string> failures = RunFailures(first);
  const StorageRun second = RunWithUserData(std::string(kToTheTypedName) + "520:storage_full," +
                                                kToTheConfirm + OnAfterTheUnwrittenSave(true),
                                            kept.path() / "tavo", {});
  for (const std::string& failure : RunFailures(second))
    failures.push_back("full disk: " + failure);
  KeptWhole(first, second, failures);
  if (!second.result.LogContains("TAVO pad_schedule frame=520 storage=full")) {
    failures.push_back("the device was not filled at frame 520");
  }
  if (!second.result.LogContains("content G: a write failed; the stage is discarded and the "
                                 "previous content kept")) {
    failures.push_back("the save's content was not discarded after its write failed");
  }
  if (!second.result.LogContains("save message for codes 0x40:")) {
    failures.push_back("no message of the failed write (code 0x40) was shown");
  }
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << second.result.output;
}

}  // namespace
}  // namespace tavo::test
