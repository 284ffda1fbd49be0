// The player's way through the front end on generated data: tavo boots the generated console image
// with a launch line that names no level, so the boot plays the start-up movie and the front-end
// start loads the title level the game data names; a pad press on the title opens the top menu,
// the menus are walked to a new game, the first level loads, and the levels' own presses change to
// the next level and quit. The run's exit code, log and draw log are checked.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/game_data/asset_level_set.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/intro_movie.h"
#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;
namespace layout = game_data;

// Off while the run does not reach its end yet: the run test then skips, naming the first check
// that fails (and fails if every check passes, so that this is switched on).
constexpr bool kRunPassesWhole = true;

// The modes the run changes to: module initialisation (1), the front-end start (3) with the title
// level's load inside it (5, back to 3), the title running (9), the new game's level change (6),
// the first level's load (5), running (9), its change to the next level (6, 5, 9) and the quit.
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 6, 5, 9, 6, 5, 9, 2};
const std::vector<const char*> kModeSteps = {
    "module initialisation (1)", "the front-end start (3)", "the title level's load (5)",
    "the front-end start's end (3)", "the title running (9)", "the new game's level change (6)",
    "the first level's load (5)", "the first level running (9)", "the level change (6)",
    "the next level's load (5)", "the next level running (9)", "the quit (2)"};
// Pad presses by presented frame. The title shows from the 25th frame or so (after the boot's
// frames and the movie's). A during the movie (15) does not skip it: the boot plays it as not
// skippable, so all its frames are still presented. Start opens the top menu (60); down and A take its second row, the
// options page (80, 100); three downs reach its last row (the third row is closed on the title),
// and A starts a new game (130, 150, 170, 200). The first level's A changes level and the next
// level's quits; the later presses stand in for presses that came while a level was loading. The
// menu's slides take a few frames each; a press during a slide is passed over.
constexpr const char* kPadSchedule =
    "15:a,60:start,80:down,100:a,130:down,150:down,170:down,200:a,"
    "320:a,380:a,440:a,500:a,560:a,620:a,680:a";
constexpr size_t kMinimumLevelFrames = 10;
constexpr const char* kGuardSeconds = "30";

fs::path HostProgram(const char* name) { return fs::path(TAVO_PROCESS_HOST_DIR) / name; }

std::optional<std::string> FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct FrontEndRun {
  ChildResult generator;
  TavoResult result;
  std::optional<std::string> draw_log;
};

FrontEndRun RunFrontEnd() {
  FrontEndRun run;
  TavoRun title(TavoProgram::kGame);
  ChildOptions options;
  options.arguments = {title.data_folder().string()};
  options.time_limit = std::chrono::seconds(30);
  run.generator = RunChild(HostProgram("tavo_make_game_data"), options);
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) return run;
  const fs::path draw_log = title.working_folder() / "draw.log";
  title.arguments = {"--game_data_root=" + title.data_folder().string(),
                     "--launch_line=default.xex", "--draw_log_file=" + draw_log.string()};
  title.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  title.environment["TAVO_INPUT_SCHEDULE"] = kPadSchedule;
  title.environment["TAVO_TEST_SECONDS"] = kGuardSeconds;
  title.environment["SDL_VIDEODRIVER"] = "dummy";
  title.environment["SDL_AUDIODRIVER"] = "dummy";
  title.environment["TAVO_NONINTRUSIVE"] = "1";
  title.environment["TAVO_TEST_SKY_CLEAR"] = "background";
  run.result = title.Start();
  run.draw_log = FileText(draw_log);
  return run;
}

// A level's colour 0xRRGGBB as the views clear in it (docs/e2e-run.md: blue, green, red from the
// top byte down).
uint32_t ClearWord(uint32_t colour) {
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

LevelLook LevelLookOf(uint32_t level) {
  const layout::MeshAsset mesh = layout::BuildLevelMesh(level + 1);
  return {ClearWord(layout::kLevels[level].clear_colour),
          {{mesh.part_vertex_hash, mesh.part_index_hash}}};
}

// A movie frame's draw: the frame's one full-view quad (a strip of four vertices).
bool DrawsMovieQuad(const DrawLogFrame& frame) {
  return std::any_of(frame.draws.begin(), frame.draws.end(), [](const DrawLogDraw& d) {
    return d.kind == 2 && d.primitive == 6 && d.count == 4;
  });
}

std::vector<std::string> RunFailures(const FrontEndRun& run) {
  std::vector<std::string> failures;
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) {
    failures.push_back("the generator failed: " + run.generator.output);
    return failures;
  }
  const std::vector<std::string> messages = run.result.LogMessages();
  if (const std::string shortfall =
          ModePathShortfall(EngineModesChanged(messages), kModePath, kModeSteps);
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
  if (!run.draw_log) {
    failures.push_back("no draw log was written");
  } else {
    std::string error;
    const std::optional<DrawLog> log = ParseDrawLog(*run.draw_log, &error);
    if (!log) {
      failures.push_back("the draw log does not read: " + error);
    } else {
      const LevelLook title{ClearWord(layout::kTitleLevel.clear_colour), {}};
      const std::vector<size_t> title_frames = FramesShowingLevel(*log, title);
      // The movie's frames are presented, each once at least, before the title shows.
      const size_t title_start = title_frames.empty() ? log->frames.size() : title_frames.front();
      const size_t movie_frames = static_cast<size_t>(
          std::count_if(log->frames.begin(), log->frames.begin() + title_start, DrawsMovieQuad));
      if (movie_frames < layout::kIntroMovieFrames) {
        failures.push_back("draw log: " + std::to_string(movie_frames) +
                           " movie frames before the title, fewer than " +
                           std::to_string(layout::kIntroMovieFrames));
      }
      if (const std::string s =
              TwoLevelFramesShortfall(*log, title, LevelLookOf(0), kMinimumLevelFrames);
          !s.empty()) {
        failures.push_back("draw log, the title then the first level: " + s);
      }
      if (const std::string s =
              TwoLevelFramesShortfall(*log, LevelLookOf(0), LevelLookOf(1), kMinimumLevelFrames);
          !s.empty()) {
        failures.push_back("draw log, the first level then the next: " + s);
      }
    }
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

TEST(FrontEndRun, TheMovieTheTitleAndTheMenusLeadToTheFirstLevel) {
  const FrontEndRun run = RunFrontEnd();
  const std::vector<std::string> failures = RunFailures(run);
  if (!kRunPassesWhole) {
    ASSERT_FALSE(failures.empty()) << "the run passes whole: make its test strict";
    GTEST_SKIP() << "the front-end run does not pass yet: " << failures.front()
                 << "\nevery check that fails:" << Listed(failures);
  }
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << run.result.output;
}

}  // namespace
}  // namespace tavo::test
