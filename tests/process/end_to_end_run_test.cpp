// The game run end to end on generated data: tavo boots the generated console image, plays the
// first level, changes to the second on a pad press and quits on another, with the guest heaps
// checking, a draw log written and the input scripted by frame. The run's exit code, log and draw
// log are checked; each planted fault must make the checks fail (the two whose image starts at an
// entry routine of their own run the end-to-end title, which adds those routines to tavo). The
// generator command's own failure paths are checked too.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "end_to_end/planted_faults.h"
#include "process/end_to_end_run_checks.h"
#include "process/game_data/asset_level_set.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/level_data_set.h"
#include "process/game_data/shader_caches.h"
#include "process/game_image/game_image.h"
#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;
namespace layout = game_data;

// Off while the run does not reach its end yet: the run test then skips, naming the first check
// that fails (and fails if every check passes, so that this is switched on).
constexpr bool kRunPassesWhole = true;

// The modes the run changes to, in order: module initialisation (1), the boot's front-end start
// (3), the start level's load inside it (5, then back to 3), running (9), the level change (6),
// the next level's load (5), running (9), the quit (2). The level data's load keeps the mode and
// stores it back, a write of the mode already set, which is no change.
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 6, 5, 9, 2};
// What each change of the path is, for the failure that names the first one missing.
const std::vector<const char*> kModeSteps = {
    "module initialisation (1)", "the front-end start (3)", "the start level's load (5)",
    "the front-end start's end (3)", "the first level running (9)", "the level change (6)",
    "the next level's load (5)", "the next level running (9)", "the quit (2)"};
// Frames each level must show in the draw log.
constexpr size_t kMinimumLevelFrames = 10;
// Pad presses by presented frame: the first changes level (when the first level runs by then),
// the next quits; the later ones stand in for presses that came while a level was loading.
constexpr const char* kPadSchedule = "60:a,200:a,260:a,320:a,380:a,440:a";
// The guard of the whole run: well under the child's time limit.
constexpr const char* kGuardSeconds = "20";

fs::path HostProgram(const char* name) { return fs::path(TAVO_PROCESS_HOST_DIR) / name; }

ChildResult MakeGameData(const std::vector<std::string>& arguments) {
  ChildOptions options;
  options.arguments = arguments;
  options.time_limit = std::chrono::seconds(30);
  return RunChild(HostProgram("tavo_make_game_data"), options);
}

struct EndToEndRun {
  ChildResult generator;
  TavoResult result;
  std::optional<std::string> draw_log;  // the draw log file's text, when it was written
  std::string crash;                    // the crash report's fault lines, when it crashed
};

// The text of a file, nullopt when it cannot be read.
std::optional<std::string> FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The generator's image form: plain, or as a player's copy off the disc stores it.
enum class ImageForm : uint8_t { kPlain, kRetail };

// The program a run starts: tavo, or the end-to-end title for a planted fault whose image starts
// at one of the title's entry routines.
TavoProgram ProgramFor(const std::optional<std::string>& plant) {
  if (!plant) return TavoProgram::kGame;
  const std::optional<planted::Fault> fault = planted::FaultNamed(*plant);
  return fault == planted::Fault::kBootOrder || fault == planted::Fault::kUnload
             ? TavoProgram::kEndToEndTitle
             : TavoProgram::kGame;
}

EndToEndRun RunEndToEnd(const std::optional<std::string>& plant,
                        ImageForm form = ImageForm::kPlain) {
  EndToEndRun run;
  TavoRun title(ProgramFor(plant));
  std::vector<std::string> generate = {title.data_folder().string()};
  if (plant) generate.push_back("--plant=" + *plant);
  if (form == ImageForm::kRetail) generate.push_back("--retail-form");
  run.generator = MakeGameData(generate);
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) return run;

  const fs::path draw_log = title.working_folder() / "draw.log";
  title.arguments = {"--game_data_root=" + title.data_folder().string(),
                     "--launch_line=" + std::string(layout::kLaunchLine),
                     "--draw_log_file=" + draw_log.string()};
  title.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  title.environment["TAVO_INPUT_SCHEDULE"] = kPadSchedule;
  title.environment["TAVO_TEST_SECONDS"] = kGuardSeconds;
  title.environment["SDL_VIDEODRIVER"] = "dummy";
  title.environment["SDL_AUDIODRIVER"] = "dummy";
  title.environment["TAVO_NONINTRUSIVE"] = "1";
  // Each view clears in the frame's clear colour (the level's) instead of black.
  title.environment["TAVO_TEST_SKY_CLEAR"] = "background";
  run.result = title.Start();
  run.draw_log = FileText(draw_log);
  // The crash handler's report (tavo_crash.txt in the working folder): where the fault was.
  for (const std::string& line : ReadLines(title.working_folder() / "tavo_crash.txt")) {
    if (line.starts_with("address=") || line.starts_with("last_entered_function=")) {
      run.crash += (run.crash.empty() ? "" : " ") + line;
    }
  }
  return run;
}

std::string Join(const std::vector<uint32_t>& values) {
  std::string text;
  for (const uint32_t value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
  return text;
}

// The looks of the two levels: the views' clears in each level's colour, and the draw of the
// level's mesh node (its part's static geometry, with its vertex declaration).
std::vector<LevelLook> LevelLooks() {
  std::vector<LevelLook> looks;
  for (uint32_t i = 0; i < layout::kLevelCount; ++i) {
    const layout::MeshAsset mesh = layout::BuildLevelMesh(i + 1);
    looks.push_back({LevelClearColor(layout::kLevels[i].clear_colour),
                     {{mesh.part_vertex_hash, mesh.part_index_hash}}});
  }
  return looks;
}

TEST(EndToEndRun, ALevelsColourIsClearedInTheConsolesByteOrder) {
  EXPECT_EQ(LevelClearColor(0x306090), 0x906030u);
  EXPECT_EQ(LevelClearColor(0x904030), 0x304090u);
  EXPECT_EQ(LevelClearColor(0xFF112233), 0x332211u);  // the top byte is dropped
}

// What the run failed, in the order the run gets to each: empty when it passes whole.
std::vector<std::string> RunFailures(const EndToEndRun& run) {
  std::vector<std::string> failures;
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) {
    failures.push_back("the generator failed (exit code " + std::to_string(run.generator.exit_code) +
                       "): " + run.generator.output);
    return failures;
  }
  const std::vector<std::string> messages = run.result.LogMessages();
  if (const std::string shortfall =
          ModePathShortfall(EngineModesChanged(messages), kModePath, kModeSteps);
      !shortfall.empty()) {
    failures.push_back("engine modes: " + shortfall +
                       " (every write: " + Join(EngineModesWritten(messages)) + ")");
  }
  if (!run.crash.empty()) failures.push_back("the title crashed: " + run.crash);
  if (run.result.LogContains("M6 bounded_exit")) {
    failures.push_back(std::string("the guard ended the run after ") + kGuardSeconds +
                       " s: the game did not quit");
  }
  if (const std::optional<std::string> failure = FirstFailureMessage(messages)) {
    failures.push_back("the log tells of a failure: " + *failure);
  }
  if (const std::string chain = EngineModeChainBreak(messages); !chain.empty()) {
    failures.push_back("engine mode writes: " + chain);
  }
  const std::vector<LevelLook> looks = LevelLooks();
  if (!run.draw_log) {
    failures.push_back("no draw log was written");
  } else {
    std::string error;
    const std::optional<DrawLog> log = ParseDrawLog(*run.draw_log, &error);
    if (!log) {
      failures.push_back("the draw log does not read: " + error);
    } else if (const std::string shortfall =
                   TwoLevelFramesShortfall(*log, looks[0], looks[1], kMinimumLevelFrames);
               !shortfall.empty()) {
      failures.push_back("draw log: " + shortfall);
    }
  }
  // Each level's load lists the level's one mesh (its scene's mesh node) for the renderer.
  size_t listings = 0;
  size_t one_mesh = 0;
  for (const std::string& message : messages) {
    if (!message.starts_with("level resources: ")) continue;
    ++listings;
    if (message.starts_with("level resources: 1 meshes listed")) ++one_mesh;
  }
  if (listings != layout::kLevelCount || one_mesh != listings) {
    failures.push_back("level resources: " + std::to_string(listings) + " listings, " +
                       std::to_string(one_mesh) + " of one mesh; expected one of one mesh for " +
                       "each of the " + std::to_string(layout::kLevelCount) + " levels");
  }
  if (const std::string leak = LevelChannelsLeak(LevelChannelsCounts(messages)); !leak.empty()) {
    failures.push_back("level channels: " + leak);
  }
  for (const std::string& failure : HeapCheckFailures(messages)) failures.push_back(failure);
  if (run.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(run.result.exit_code));
  }
  return failures;
}

std::string Listed(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& failure : failures) text += "\n  - " + failure;
  return text;
}

// The last few messages logged at error level or above: where a run that stopped early was.
std::vector<std::string> LastErrors(const TavoResult& result) {
  constexpr size_t kShown = 4;
  std::vector<std::string> errors;
  for (const TavoResult::LogLine& line : result.log) {
    if (line.level == "error" || line.level == "critical") errors.push_back(line.message);
  }
  if (errors.size() > kShown) errors.erase(errors.begin(), errors.end() - kShown);
  return errors;
}

TEST(EndToEndRun, TheGameBootsPlaysBothLevelsAndQuitsCleanly) {
  const EndToEndRun run = RunEndToEnd(std::nullopt);
  const std::vector<std::string> failures = RunFailures(run);
  if (!kRunPassesWhole) {
    ASSERT_FALSE(failures.empty()) << "the run passes whole: make its test strict";
    GTEST_SKIP() << "the end-to-end run does not pass yet: " << failures.front()
                 << "\nevery check that fails:" << Listed(failures)
                 << "\nthe last errors it logged:" << Listed(LastErrors(run.result));
  }
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << run.result.output;
}

// The same run from the image a player copies off the disc (encrypted under the retail key,
// normal-compressed): the loader decrypts and decompresses it into the same memory image, and the
// run passes every check the plain image's run passes.
TEST(EndToEndRun, ARetailFormImageBootsAsThePlainImageDoes) {
  if (!kRunPassesWhole) GTEST_SKIP() << "the end-to-end run of the plain image does not pass yet";
  const EndToEndRun run = RunEndToEnd(std::nullopt, ImageForm::kRetail);
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  EXPECT_TRUE(run.result.LogContains("loaded (encryption 'normal', compression 'normal')"))
      << run.result.output;
  const std::vector<std::string> failures = RunFailures(run);
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << run.result.output;
}

struct PlantedFaultRow {
  const char* name;
  const char* plant;
  // A failure that must be among the run's (its start); empty: any failure.
  std::string expected_failure;
  // A failure that must not be among the run's (its start); empty: none.
  std::string unexpected_failure;
};

void PrintTo(const PlantedFaultRow& row, std::ostream* out) { *out << row.name; }

class EndToEndPlantedFault : public ::testing::TestWithParam<PlantedFaultRow> {};

TEST_P(EndToEndPlantedFault, MakesTheRunsChecksFail) {
  if (!kRunPassesWhole) GTEST_SKIP() << "the end-to-end run without a fault does not pass yet";
  const PlantedFaultRow& row = GetParam();
  const EndToEndRun run = RunEndToEnd(row.plant);
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  const std::vector<std::string> failures = RunFailures(run);
  EXPECT_FALSE(failures.empty()) << "the planted fault went unnoticed";
  if (!row.expected_failure.empty()) {
    EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                            [&](const std::string& failure) {
                              return failure.starts_with(row.expected_failure);
                            }))
        << Listed(failures);
  }
  if (!row.unexpected_failure.empty()) {
    EXPECT_TRUE(std::none_of(failures.begin(), failures.end(),
                             [&](const std::string& failure) {
                               return failure.starts_with(row.unexpected_failure);
                             }))
        << Listed(failures);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EndToEndPlantedFault,
    ::testing::Values(PlantedFaultRow{"MainBeforeTheStaticInitialisers", "boot_order",
                                      // no launch line read: no start level named, so the title
                                      // level the game data names loads and waits for its press
                                      "engine modes: reached the first level running (9), "
                                      "missing the level change (6)",
                                      "the title crashed"},
                      PlantedFaultRow{"ACutLevelFile", "level_data",
                                      "the log tells of a failure: level load refused: level \"" +
                                          std::string(layout::kNextLevel.name) + "\"",
                                      "the title crashed"},
                      PlantedFaultRow{"AnUnloadStepSkipped", "unload", "level channels: ", ""}),
    [](const ::testing::TestParamInfo<PlantedFaultRow>& row) { return row.param.name; });

// ---- The generator command ---------------------------------------------------------------------

// A data set path with the guest's separators as the host's.
std::string HostPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

class GameDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tavo_game_data_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

std::vector<uint8_t> FileBytes(const fs::path& path) {
  const std::optional<std::string> text = FileText(path);
  return text ? std::vector<uint8_t>(text->begin(), text->end()) : std::vector<uint8_t>{};
}

TEST_F(GameDataFolder, TheGeneratorWritesTheImageAndTheDataSetAndPrintsNothing) {
  const ChildResult result = MakeGameData({(folder_ / "made").string()});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(result.output, "");
  for (const std::string& file :
       {std::string("default.xex"), std::string(layout::kSettingsFile),
        std::string(layout::kGameDataFile), HostPath(layout::SnapshotPath(layout::kStartLevel)),
        HostPath(layout::SnapshotPath(layout::kNextLevel)),
        HostPath(layout::LevelFilePath(layout::kNextLevel))}) {
    EXPECT_TRUE(fs::is_regular_file(folder_ / "made" / file)) << file;
  }
  for (const layout::Level& level : layout::kLevels) {
    for (const std::string_view file : {level.mesh_file, level.texture_file}) {
      EXPECT_GT(fs::file_size(folder_ / "made" / layout::LevelAssetPath(level, file)), 0u) << file;
    }
  }
  for (const layout::ShaderStage stage : {layout::ShaderStage::kVertex, layout::ShaderStage::kPixel}) {
    const std::vector<uint8_t> expected =
        layout::ShaderCacheFileBytes(layout::DataSetShaders(stage));
    EXPECT_TRUE(FileBytes(folder_ / "made" / layout::ShaderCachePath(stage)) == expected)
        << layout::ShaderCachePath(stage);
  }
}

uint32_t Be32At(const std::vector<uint8_t>& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 |
         uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}

// Where the image's header keeps its entry point: the same for every entry point.
size_t EntryPointOffset() {
  XexImageBuilder builder;
  builder.image_base = kGameImageBase;
  builder.image_size = kGameImageSize;
  builder.contents = GameImageContents();
  return builder.Build().layout.entry_point_value;
}

TEST_F(GameDataFolder, EachPlantedFaultChangesOnlyItsOwnPart) {
  ASSERT_EQ(MakeGameData({(folder_ / "clean").string()}).exit_code, 0);
  const std::vector<uint8_t> image = FileBytes(folder_ / "clean" / "default.xex");
  const std::string level_file = HostPath(layout::LevelFilePath(layout::kNextLevel));
  const std::vector<uint8_t> level = FileBytes(folder_ / "clean" / level_file);
  ASSERT_FALSE(level.empty());
  ASSERT_EQ(Be32At(image, EntryPointOffset()), 0x820E13F8u);

  struct Row {
    const char* plant;
    uint32_t entry;
    size_t level_bytes;
  };
  for (const Row& row : {Row{"boot_order", 0x828325C0, level.size()},
                         Row{"unload", 0x828325C4, level.size()},
                         Row{"level_data", 0x820E13F8, level.size() / 2}}) {
    const fs::path made = folder_ / row.plant;
    const ChildResult result = MakeGameData({made.string(), std::string("--plant=") + row.plant});
    ASSERT_EQ(result.exit_code, 0) << row.plant << ": " << result.output;
    EXPECT_EQ(result.output, "") << row.plant;
    std::vector<uint8_t> planted_image = FileBytes(made / "default.xex");
    ASSERT_EQ(planted_image.size(), image.size()) << row.plant;
    EXPECT_EQ(Be32At(planted_image, EntryPointOffset()), row.entry) << row.plant;
    StoreBe32(planted_image, EntryPointOffset(), 0x820E13F8);
    EXPECT_TRUE(planted_image == image) << row.plant << ": the image differs beyond its entry point";
    const std::vector<uint8_t> planted_level = FileBytes(made / level_file);
    EXPECT_EQ(planted_level.size(), row.level_bytes) << row.plant;
    EXPECT_TRUE(std::equal(planted_level.begin(), planted_level.end(), level.begin())) << row.plant;
  }
}

TEST_F(GameDataFolder, TheGeneratorRefusesAWrongCommandLine) {
  const std::string usage =
      "usage: tavo_make_game_data <dir> [--plant=boot_order|level_data|unload] "
      "[--retail-form]\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, usage},
      {{"a", "b"}, usage},
      {{"--verbose", (folder_ / "x").string()}, usage},
      {{(folder_ / "x").string(), "--plant=everything"},
       "tavo_make_game_data: unknown fault \"everything\"\n"},
  };
  for (const auto& [arguments, expected] : cases) {
    const ChildResult result = MakeGameData(arguments);
    EXPECT_EQ(result.exit_code, 2) << expected;
    EXPECT_EQ(result.output, expected);
  }
  EXPECT_FALSE(fs::exists(folder_ / "x"));
}

TEST_F(GameDataFolder, AFolderThatCannotBeMadeIsAnErrorWithExitCodeOne) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "file") << "not a folder";
  const ChildResult result = MakeGameData({(folder_ / "file" / "below").string()});
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_TRUE(result.output.starts_with("tavo_make_game_data: cannot create ")) << result.output;
}

}  // namespace
}  // namespace tavo::test
