// The player's way through the front end on generated data: tavo boots the generated console image
// with a launch line that names no level, so the boot plays the start-up movie and the front-end
// start loads the title level the game data names; a pad press on the title opens the top menu,
// the menus are walked to a new game, and the first level loads. In one run the levels' own
// presses then change to the next level and quit; in another the first level's pause menu saves
// the game into the user data root, the save goes on at the title, and a second new game plays to
// the quit. The runs' exit codes, logs, draw logs and the save's bytes are checked.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/front_end_walk.h"
#include "process/game_data/asset_level_set.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/intro_movie.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// Off while a run does not reach its end yet: its test then skips, naming the first check that
// fails (and fails if every check passes, so that this is switched on).
constexpr bool kRunPassesWhole = true;

// The steps of the mode paths: module initialisation (1), the front-end start (3) with the title
// level's load inside it (5, back to 3), the title running (9), then level changes (6), loads (5)
// and running (9), and the quit (2).
const std::vector<const char*> kBootSteps = {
    "module initialisation (1)", "the front-end start (3)", "the title level's load (5)",
    "the front-end start's end (3)", "the title running (9)"};
std::vector<const char*> StepsOf(const std::vector<const char*>& levels) {
  std::vector<const char*> steps = kBootSteps;
  for (const char* level : levels) {
    steps.push_back(level);
    steps.push_back(level);
    steps.push_back(level);
  }
  steps.push_back("the quit (2)");
  return steps;
}
std::vector<uint32_t> PathOf(size_t level_changes) {
  std::vector<uint32_t> path = {1, 3, 5, 3, 9};
  for (size_t i = 0; i < level_changes; ++i) path.insert(path.end(), {6, 5, 9});
  path.push_back(2);
  return path;
}

// The title shows from the 25th presented frame or so (after the boot's frames and the movie's).
// A during the movie (15) does not skip it: the boot plays it as not skippable. Start opens the
// top menu (60); down and A take its second row, the options page (80, 100); three downs reach its
// last row (the third row is closed on the title), and A starts a new game (130 to 200). The
// menus' slides take a few frames each; a press during a slide is passed over.
constexpr const char* kToTheFirstLevel = kWalkToTheFirstLevel;
// The first level's A changes level and the next level's quits; the later presses stand in for
// presses that came while a level was loading.
constexpr const char* kPlayToTheQuit = "320:a,380:a,440:a,500:a,560:a,620:a,680:a";
// In the first level: Start pauses (320; opening, the pause menu starts the storage device's
// choice, which its worker makes meanwhile), A takes the pause menu's first row, the name entry
// (420); four ups reach the keyboard's first row at the seventh key, G (the keyboard opens on its
// confirm row at that column), A types it, four downs and A confirm the name: the save is
// written and the game goes on at the title. There a new game again: the options page's save row
// is open now (a storage device was chosen for the save), so four downs reach its last row; then
// the quit as above.
constexpr const char* kPauseAndSave = kWalkPauseAndSave;
// The save's name: the key typed, and its content's file under the user data root.
constexpr const char* kSaveName = kWalkSaveName;
constexpr size_t kMinimumLevelFrames = 10;
constexpr const char* kGuardSeconds = "30";

using FrontEndRun = FrontEndWalk;

// The walk with the draw log, from a fresh user data root, on the data set with the files
// replaced.
FrontEndRun RunFrontEnd(const std::string& schedule,
                        std::map<std::string, std::vector<uint8_t>> replaced_files = {}) {
  FrontEndWalkOptions options;
  options.schedule = schedule;
  options.draw_log = true;
  options.replaced_files = std::move(replaced_files);
  return WalkFrontEnd(options);
}

LevelLook LevelLookOf(uint32_t level) {
  const layout::MeshAsset mesh = layout::BuildLevelMesh(level + 1);
  return {LevelClearColor(layout::kLevels[level].clear_colour),
          {{mesh.part_vertex_hash, mesh.part_index_hash}}};
}

// What every run must show: the generator's success, the mode path, a run that ended by itself
// with no failure line, the movie opened, the checking heaps clean and exit code 0.
std::vector<std::string> RunFailures(const FrontEndRun& run, const std::vector<uint32_t>& path,
                                     const std::vector<const char*>& steps) {
  std::vector<std::string> failures;
  if (run.GeneratorFailed()) {
    failures.push_back("the generator failed: " + run.generator.output);
    return failures;
  }
  const std::vector<std::string> messages = run.result.LogMessages();
  if (const std::string shortfall = ModePathShortfall(EngineModesChanged(messages), path, steps);
      !shortfall.empty()) {
    failures.push_back("engine modes: " + shortfall);
  }
  if (run.result.LogContains("M6 bounded_exit")) {
    failures.push_back(std::string("the guard ended the run after ") + kGuardSeconds + " s");
  }
  for (const std::string& message : messages) {
    if (message.starts_with("Movie ") && message.find("not opened") != std::string::npos)
      failures.push_back("the start-up movie did not open: " + message);
  }
  if (const std::optional<std::string> failure = FirstFailureMessage(messages)) {
    failures.push_back("the log tells of a failure: " + *failure);
  }
  if (const std::string chain = EngineModeChainBreak(messages); !chain.empty()) {
    failures.push_back("engine mode writes: " + chain);
  }
  if (!run.draw_log) failures.push_back("no draw log was written");
  for (const std::string& failure : HeapCheckFailures(messages)) failures.push_back(failure);
  if (run.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(run.result.exit_code));
  }
  return failures;
}

// The draw log of the walk to the first level and on to the next: the movie's frames, each once
// at least, before the title shows, each with the movie's subtitle line; the title's frames before
// every frame of the first level, the first level's before every frame of the next.
std::vector<std::string> DrawLogFailures(const FrontEndRun& run) {
  std::vector<std::string> failures;
  if (!run.draw_log) return failures;
  std::string error;
  const std::optional<DrawLog> log = ParseDrawLog(*run.draw_log, &error);
  if (!log) return {"the draw log does not read: " + error};
  const LevelLook title{LevelClearColor(layout::kTitleLevel.clear_colour), {}};
  const std::vector<size_t> title_frames = FramesShowingLevel(*log, title);
  const size_t title_start = title_frames.empty() ? log->frames.size() : title_frames.front();
  const auto movie_frames = static_cast<size_t>(std::count_if(
      log->frames.begin(), log->frames.begin() + static_cast<std::ptrdiff_t>(title_start),
      DrawsMovieQuad));
  if (movie_frames < layout::kIntroMovieFrames) {
    failures.push_back("draw log: " + std::to_string(movie_frames) +
                       " movie frames before the title, fewer than " +
                       std::to_string(layout::kIntroMovieFrames));
  }
  // The run's console language is English: the movie's frames carry its English line.
  for (const std::string& failure : StartupMovieSubtitleFailures(
           *log, layout::IntroSubtitleText(layout::kSubtitleTrackEnglish))) {
    failures.push_back("draw log, the subtitle: " + failure);
  }
  if (const std::string s = TwoLevelFramesShortfall(*log, title, LevelLookOf(0), kMinimumLevelFrames);
      !s.empty()) {
    failures.push_back("draw log, the title then the first level: " + s);
  }
  if (const std::string s =
          TwoLevelFramesShortfall(*log, LevelLookOf(0), LevelLookOf(1), kMinimumLevelFrames);
      !s.empty()) {
    failures.push_back("draw log, the first level then the next: " + s);
  }
  return failures;
}

std::string Listed(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& failure : failures) text += "\n  - " + failure;
  return text;
}

void Judge(const FrontEndRun& run, const std::vector<std::string>& failures) {
  if (!kRunPassesWhole) {
    ASSERT_FALSE(failures.empty()) << "the run passes whole: make its test strict";
    GTEST_SKIP() << "the front-end run does not pass yet: " << failures.front()
                 << "\nevery check that fails:" << Listed(failures);
  }
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << run.result.output;
}

TEST(FrontEndRun, TheMovieTheTitleAndTheMenusLeadToTheFirstLevel) {
  const FrontEndRun run = RunFrontEnd(std::string(kToTheFirstLevel) + kPlayToTheQuit);
  std::vector<std::string> failures =
      RunFailures(run, PathOf(2), StepsOf({"the new game's first level", "the next level"}));
  for (const std::string& failure : DrawLogFailures(run)) failures.push_back(failure);
  if (!run.saves.empty()) failures.push_back("a save was written, though nothing saved");
  Judge(run, failures);
}

// The pause menu's save: one save content of the typed name, its file a save whose resume level
// is the level paused in; the game goes on at the title and a new game plays to the quit.
TEST(FrontEndRun, ThePauseMenuSavesIntoTheUserDataRootAndGoesOnAtTheTitle) {
  const FrontEndRun run = RunFrontEnd(std::string(kToTheFirstLevel) + kPauseAndSave);
  std::vector<std::string> failures = RunFailures(
      run, PathOf(4),
      StepsOf({"the new game's first level", "the title after the save",
               "the second new game's first level", "the next level"}));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : run.saves) names.push_back(name);
  if (names != std::vector<std::string>{kSaveName}) {
    std::string listed;
    for (const std::string& name : names) listed += " \"" + name + "\"";
    failures.push_back("the saves written:" + (listed.empty() ? std::string(" none") : listed) +
                       "; expected one named \"" + kSaveName + "\"");
  } else if (const std::string s = SaveFileShortfall(run.saves.begin()->second,
                                                     layout::kStartLevel.name);
             !s.empty()) {
    failures.push_back("the save: " + s);
  }
  Judge(run, failures);
}

// The subtitle file is outside data. Each variant of the data set's file (bytes 0-1 the record
// count, 2-41 the English and the French record, 42-43 the text count, 44-45 the English text's
// length, 46-72 its bytes, 73-74 the French text's length, 75-110 its bytes) still lets the boot
// play the movie and the walk reach its quit cleanly. The loader keeps the records and texts read
// whole up to the first short read; a record of a track outside 1 to 5 is ignored, and a line
// whose text index lies past the texts is never shown. The run is in English: the movie's frames
// show the English line where the file kept it, and no text where it did not.
struct HostileSubtitleFile {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> change;
  bool english_line_shown;
};

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

TEST(FrontEndRun, AHostileSubtitleFileLeavesTheMovieAndTheWalkWhole) {
  const std::vector<uint8_t> whole = layout::IntroSubtitleFileBytes();
  ASSERT_EQ(whole.size(), 111u) << "the rows' offsets are those of the data set's file";
  constexpr size_t kEnglishRecord = 2, kTextCount = 42, kFrenchLength = 73;
  const auto cut = [](size_t size) {
    return [size](std::vector<uint8_t>& bytes) { bytes.resize(size); };
  };
  const HostileSubtitleFile rows[] = {
      {"empty", cut(0), false},
      {"cut inside its record count", cut(1), false},
      {"cut inside its first record", cut(12), false},
      {"cut inside the English text", cut(56), false},
      {"a record count past its end",
       [](std::vector<uint8_t>& bytes) { PutU16(bytes, 0, 0xFFFF); }, false},
      {"a text count past its end",
       [](std::vector<uint8_t>& bytes) { PutU16(bytes, kTextCount, 3); }, true},
      {"the French text's length past its end",
       [](std::vector<uint8_t>& bytes) { PutU16(bytes, kFrenchLength, 0xFFFF); }, true},
      {"the English record's text index past the texts",
       [](std::vector<uint8_t>& bytes) { bytes.at(kEnglishRecord + 16) = 2; }, false},
      {"the English record on track 6",
       [](std::vector<uint8_t>& bytes) { bytes.at(kEnglishRecord) = 6; }, false},
  };
  for (const HostileSubtitleFile& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> bytes = whole;
    row.change(bytes);
    const FrontEndRun run = RunFrontEnd(std::string(kToTheFirstLevel) + kPlayToTheQuit,
                                        {{std::string(layout::kSubtitleFile), bytes}});
    std::vector<std::string> failures =
        RunFailures(run, PathOf(2), StepsOf({"the new game's first level", "the next level"}));
    std::string error;
    if (const std::optional<DrawLog> log = run.draw_log ? ParseDrawLog(*run.draw_log, &error)
                                                        : std::nullopt) {
      const std::string_view line =
          row.english_line_shown ? layout::IntroSubtitleText(layout::kSubtitleTrackEnglish) : "";
      for (const std::string& failure : StartupMovieSubtitleFailures(*log, line))
        failures.push_back("draw log, the subtitle: " + failure);
    } else if (run.draw_log) {
      failures.push_back("the draw log does not read: " + error);
    }
    EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << run.result.output;
  }
}

}  // namespace
}  // namespace tavo::test
