// A saved game loaded on the next start, on generated data: a first run saves the game G from the
// first level's pause menu (the front end's pause run); a second run on a copy of that user data
// root takes the title's saved-games page, which lists G, loads it with the pad and goes on in the
// saved level. There its pause menu saves the state the load left as H, which must hold G's
// progress, options and saved variables; both runs end cleanly with both checking heaps clean.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/front_end_walk.h"
#include "process/game_data/asset_level_set.h"
#include "process/game_data/game_data_layout.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// On the title: Start opens the top menu, two downs its saved-games row, A the saved-games page.
// The page's list asks for the storage device first, which its worker chooses meanwhile; Back
// and the same row again list the device's saves. A on G asks whether to load it, right turns the
// answer to yes, A loads: the next frame goes on in the save's resume level.
constexpr const char* kLoadFromTheTitle =
    "15:a,60:start,80:down,95:down,110:a,170:b,200:down,215:down,230:a,290:a,320:right,340:a,";
// In the loaded level: Start pauses, the pause menu's new save, H typed (four ups and a right from
// the keyboard's confirm row) and confirmed: H holds the state the load left, and the game goes on
// at the title; there a new game (four downs on the options page), then both levels' presses to
// the quit.
constexpr const char* kSaveAgainAndQuit =
    "480:start,580:a,620:up,630:up,640:up,650:up,660:right,680:a,700:down,710:down,720:down,"
    "730:down,750:a,"
    "930:start,950:down,970:a,1000:down,1020:down,1040:down,1060:down,1090:a,"
    "1210:a,1270:a,1330:a,1390:a,1450:a,1510:a,1570:a";
constexpr const char* kSecondSaveName = "H";
// The first run, in the first level before its pause: B, on which the level's script records the
// level visited and sets its saved variable. The second run presses no B there, so what H holds
// of them came back with the load.
constexpr const char* kSetTheProgress = "290:b,";
constexpr size_t kMinimumLevelFrames = 10;
constexpr int kGuardSeconds = 40;

// The save file's parts the load takes over (docs/e2e-data-set.md): the body starts 8 bytes in;
// the progress record's first 224 bytes, then the options' 36, then the variables and the end
// marker.
constexpr size_t kBodyStart = 8;
struct BodyRange {
  const char* name;
  size_t at, bytes;  // 0 bytes: to the end of the file
};
// What the pause menu's new save writes from the state the load restored (the page settings words
// it draws anew, the resume level it names from the first world); the variables run to the end.
constexpr BodyRange kLoadedParts[] = {
    {"progress entries", 0, 80},     {"progress stage word", 96, 4},
    {"unlocked ring pages", 100, 4}, {"option bytes", 112, 5},
    {"progress words", 124, 20},     {"kept level name", 164, 16},
    {"progress flag words", 184, 40}, {"options record", 224, 36},
    {"saved variables", 260, 0},
};

std::optional<std::vector<uint8_t>> BodyPart(const std::vector<uint8_t>& file,
                                             const BodyRange& range) {
  const size_t at = kBodyStart + range.at;
  if (file.size() < at + range.bytes || (range.bytes == 0 && file.size() <= at)) return std::nullopt;
  const size_t end = range.bytes == 0 ? file.size() : at + range.bytes;
  return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                              file.begin() + static_cast<std::ptrdiff_t>(end));
}

// The first level's B press leaves progress and a saved variable in a save made after it: the
// visited-level pair (the first flag words) with the level progress table's entry 0, the start
// level, and the variable's record after the two records (its name length with the 0, the name,
// the flags of a kept and saved word, one element, the big-endian value), then the end marker.
constexpr size_t kVisitedLowWord = 184;
constexpr uint32_t kStartLevelVisited = 1u << 0;
constexpr uint8_t kSavedWordFlags = 0x30 | 3;

uint32_t BodyWord(const std::vector<uint8_t>& file, size_t at) {
  const size_t from = kBodyStart + at;
  if (file.size() < from + 4) return 0;
  return uint32_t{file[from]} << 24 | uint32_t{file[from + 1]} << 16 |
         uint32_t{file[from + 2]} << 8 | file[from + 3];
}

// What the save's bytes lack of the first level's progress and saved variable ("" when both are
// there with their values).
std::string ProgressShortfall(const std::vector<uint8_t>& file) {
  std::string shortfalls;
  const uint32_t visited = BodyWord(file, kVisitedLowWord);
  if ((visited & kStartLevelVisited) == 0) {
    shortfalls += "the start level is not marked visited (word " + std::to_string(visited) + "); ";
  }
  const std::string name = layout::kFirstLevelVariableName;
  std::vector<uint8_t> record = {static_cast<uint8_t>(name.size() + 1)};
  record.insert(record.end(), name.begin(), name.end());
  const uint32_t value = layout::kFirstLevelVariableValue;
  record.insert(record.end(), {0, kSavedWordFlags, 1, static_cast<uint8_t>(value >> 24),
                               static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value), 0});
  const std::optional<std::vector<uint8_t>> variables = BodyPart(file, {"", 260, 0});
  if (!variables || *variables != record) {
    shortfalls += "the saved variables are not the one record of " + name + " = " +
                  std::to_string(value) + "; ";
  }
  return shortfalls;
}

LevelLook LevelLookOf(uint32_t level) {
  const layout::MeshAsset mesh = layout::BuildLevelMesh(level + 1);
  return {LevelClearColor(layout::kLevels[level].clear_colour),
          {{mesh.part_vertex_hash, mesh.part_index_hash}}};
}

// What every run must show: the generator's success, the mode path, a run that ended by itself
// with no failure line, an unbroken chain of modes, both heaps clean and exit code 0.
std::vector<std::string> WalkFailures(const FrontEndWalk& walk, const std::vector<uint32_t>& path,
                                      const std::vector<const char*>& steps) {
  if (walk.GeneratorFailed()) return {"the generator failed: " + walk.generator.output};
  std::vector<std::string> failures;
  const std::vector<std::string> messages = walk.result.LogMessages();
  if (const std::string s = ModePathShortfall(EngineModesChanged(messages), path, steps);
      !s.empty()) {
    failures.push_back("engine modes: " + s);
  }
  if (walk.result.LogContains("M6 bounded_exit")) failures.push_back("the guard ended the run");
  if (const std::optional<std::string> failure = FirstFailureMessage(messages)) {
    failures.push_back("the log tells of a failure: " + *failure);
  }
  if (const std::string chain = EngineModeChainBreak(messages); !chain.empty()) {
    failures.push_back("engine mode writes: " + chain);
  }
  for (const std::string& failure : HeapCheckFailures(messages)) failures.push_back(failure);
  if (walk.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(walk.result.exit_code));
  }
  return failures;
}

// The boot's modes (1, 3, 5, 3, 9), a level change, load and run (6, 5, 9) for each level, the
// quit (2).
std::vector<uint32_t> PathOf(size_t level_changes) {
  std::vector<uint32_t> path = {1, 3, 5, 3, 9};
  for (size_t i = 0; i < level_changes; ++i) path.insert(path.end(), {6, 5, 9});
  path.push_back(2);
  return path;
}

std::string Listed(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& failure : failures) text += "\n  - " + failure;
  return text;
}

TEST(FrontEndRun, ASaveLoadedOnTheNextStartGoesOnInItsLevelWithItsProgress) {
  KeptUserData kept;
  FrontEndWalkOptions first_options;
  first_options.schedule =
      std::string(kWalkToTheFirstLevel) + kSetTheProgress + kWalkPauseAndSave;
  first_options.user_data_out = kept.root();
  const FrontEndWalk first = WalkFrontEnd(first_options);
  std::vector<std::string> failures;
  for (const std::string& failure : WalkFailures(first, PathOf(4), {}))
    failures.push_back("first run: " + failure);
  const auto saved = first.saves.find(kWalkSaveName);
  if (first.saves.size() != 1 || saved == first.saves.end()) {
    failures.push_back("the first run did not leave the one save G");
  } else if (const std::string s = SaveFileShortfall(saved->second, layout::kStartLevel.name);
             !s.empty()) {
    failures.push_back("the first run's save: " + s);
  } else if (const std::string p = ProgressShortfall(saved->second); !p.empty()) {
    failures.push_back("the first run's save: " + p);
  }
  ASSERT_TRUE(failures.empty()) << Listed(failures) << "\n" << first.result.output;
  const std::vector<uint8_t>& written = saved->second;

  FrontEndWalkOptions second_options;
  second_options.schedule = std::string(kLoadFromTheTitle) + kSaveAgainAndQuit;
  second_options.user_data_in = kept.root();
  second_options.guard_seconds = kGuardSeconds;
  second_options.draw_log = true;
  const FrontEndWalk second = WalkFrontEnd(second_options);
  // The list offered G: only an accept on a listed save asks and loads, and only a load goes on
  // from the title into a level here.
  for (const std::string& failure :
       WalkFailures(second, PathOf(4),
                    {"module initialisation (1)", "the front-end start (3)",
                     "the title level's load (5)", "the front-end start's end (3)",
                     "the title running (9)", "the loaded save's level (6)",
                     "the loaded save's level (5)", "the loaded save's level (9)",
                     "the title after the new save (6)", "the title after the new save (5)",
                     "the title after the new save (9)", "the new game's first level (6)",
                     "the new game's first level (5)", "the new game's first level (9)",
                     "the next level (6)", "the next level (5)", "the next level (9)",
                     "the quit (2)"}))
    failures.push_back("second run: " + failure);

  // The saved level ran after the title: its frames (its clear colour and mesh) follow the
  // title's, at least kMinimumLevelFrames of them before the title shows again.
  if (!second.draw_log) {
    failures.push_back("the second run wrote no draw log");
  } else {
    std::string error;
    const std::optional<DrawLog> log = ParseDrawLog(*second.draw_log, &error);
    if (!log) {
      failures.push_back("the draw log does not read: " + error);
    } else {
      const std::vector<size_t> title =
          FramesShowingLevel(*log, {LevelClearColor(layout::kTitleLevel.clear_colour), {}});
      const std::vector<size_t> level = FramesShowingLevel(*log, LevelLookOf(0));
      if (title.empty() || level.empty() || level.front() < title.front()) {
        failures.push_back("draw log: no frame of the saved level after the title's first");
      } else {
        const auto back = std::upper_bound(title.begin(), title.end(), level.front());
        const size_t until = back == title.end() ? log->frames.size() : *back;
        const auto shown = static_cast<size_t>(std::count_if(
            level.begin(), level.end(), [&](size_t frame) { return frame < until; }));
        if (shown < kMinimumLevelFrames) {
          failures.push_back("draw log: " + std::to_string(shown) +
                             " frames of the saved level before the title again, fewer than " +
                             std::to_string(kMinimumLevelFrames));
        }
      }
    }
  }

  // G is kept as the first run wrote it; H, saved in the loaded level, holds what the load
  // restored: each part below is G's, byte for byte.
  if (second.saves.size() != 2 || !second.saves.contains(kWalkSaveName) ||
      !second.saves.contains(kSecondSaveName)) {
    failures.push_back("the second run did not leave the saves G and H (" +
                       std::to_string(second.saves.size()) + " content(s))");
  } else {
    if (second.saves.at(kWalkSaveName) != written) {
      failures.push_back("the second run changed G");
    }
    const std::vector<uint8_t>& again = second.saves.at(kSecondSaveName);
    if (const std::string s = SaveFileShortfall(again, layout::kStartLevel.name); !s.empty()) {
      failures.push_back("H: " + s);
    }
    if (const std::string p = ProgressShortfall(again); !p.empty()) failures.push_back("H: " + p);
    for (const BodyRange& range : kLoadedParts) {
      const std::optional<std::vector<uint8_t>> before = BodyPart(written, range);
      const std::optional<std::vector<uint8_t>> after = BodyPart(again, range);
      if (!before || !after || *before != *after) {
        failures.push_back(std::string("H's ") + range.name + " are not G's");
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << Listed(failures) << "\n" << second.result.output;
}

}  // namespace
}  // namespace tavo::test
