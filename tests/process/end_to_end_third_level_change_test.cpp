// The third level left for the next one, end to end on the shipped tavo: the level's change
// object goes to the fourth level on the pad's X; the level is unloaded, the loading screen's
// frames are drawn while the fourth level loads, the fourth level runs and quits on the pad's A.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/fourth_level.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/third_level.h"
#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// X at frame 100 changes the level (the third level runs from about frame 12); the first A
// after it quits the fourth level, the later ones stand in for presses that came while it was
// loading. No A reaches the third level, so its own quit never comes.
constexpr const char* kLevelChangeSchedule = "100:x,250:a,300:a,350:a,400:a";
// Module initialisation (1), the front-end start (3) with the third level's load (5, back to 3),
// running (9), the level change (6), the fourth level's load (5), running (9), the quit (2).
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 6, 5, 9, 2};
constexpr size_t kMinimumLevelFrames = 10;

LevelLook FourthLevelLook() {
  const layout::MeshAsset mesh = layout::FourthLevelMesh();
  return {LevelClearColor(layout::kFourthLevel.clear_colour),
          {{mesh.part_vertex_hash, mesh.part_index_hash}}};
}

// A frame of the loading screen: the colour targets cleared to black (clear flags 15), then its
// three rectangles (the background, the image, the progress bar), each an indexed triangle list
// of six indices over the four 36-byte vertices of the one vertex array.
bool IsLoadingFrame(const DrawLogFrame& frame) {
  constexpr uint32_t kTargetsOnly = 0x0F;
  constexpr uint32_t kTriangleList = 4;
  if (frame.clears.size() != 1 || frame.clears[0].flags != kTargetsOnly ||
      (frame.clears[0].color & 0xFFFFFF) != 0 || frame.draws.size() != 3) {
    return false;
  }
  return std::all_of(frame.draws.begin(), frame.draws.end(), [](const DrawLogDraw& d) {
    return d.primitive == kTriangleList && d.start == 0 && d.count == 6 && d.vertex_bytes == 4 * 36;
  });
}

bool ClearsToAColour(const DrawLogFrame& frame) {
  return std::any_of(frame.clears.begin(), frame.clears.end(),
                     [](const DrawLogClear& c) { return (c.color & 0xFFFFFF) != 0; });
}

// What the draw log fails: the two levels' frames in order, the loading frames between them and
// nothing else of a level there, and the fourth level as the first colour after them.
std::vector<std::string> DrawLogFailures(const DrawLog& log) {
  std::vector<std::string> failures;
  const LevelLook third = ThirdLevelLook();
  const LevelLook fourth = FourthLevelLook();
  if (const std::string shortfall =
          TwoLevelFramesShortfall(log, third, fourth, kMinimumLevelFrames);
      !shortfall.empty()) {
    failures.push_back("draw log: " + shortfall);
    return failures;
  }
  const size_t last_third = FramesShowingLevel(log, third).back();
  const size_t first_fourth = FramesShowingLevel(log, fourth).front();
  size_t loading = 0;
  size_t last_loading = last_third;
  for (size_t i = last_third + 1; i < first_fourth; ++i) {
    const DrawLogFrame& frame = log.frames[i];
    if (IsLoadingFrame(frame)) {
      ++loading;
      last_loading = i;
    } else if (ClearsToAColour(frame)) {
      failures.push_back("draw log: frame " + std::to_string(frame.frame) +
                         ", between the levels, clears to a colour");
    }
  }
  if (loading == 0) {
    failures.push_back("draw log: no loading frame between the third level's last frame (" +
                       std::to_string(log.frames[last_third].frame) +
                       ") and the fourth level's first (" +
                       std::to_string(log.frames[first_fourth].frame) + ")");
  }
  // The first frame after the loading screen that clears to a colour is the fourth level's.
  for (size_t i = last_loading + 1; i < log.frames.size(); ++i) {
    if (!ClearsToAColour(log.frames[i])) continue;
    if (i != first_fourth) {
      failures.push_back("draw log: the first coloured frame after the loading screen (" +
                         std::to_string(log.frames[i].frame) + ") does not show the fourth level");
    }
    break;
  }
  return failures;
}

// What the run failed, in the order the run gets to each; empty when it passes whole.
std::vector<std::string> RunFailures(const ThirdLevelRun& run) {
  std::vector<std::string> failures = ThirdLevelRunFailures(run, kModePath);
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) return failures;
  const std::vector<std::string> messages = run.result.LogMessages();
  if (std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("level resources: 1 meshes listed");
      }) != 1) {
    failures.push_back("the fourth level's load did not list its one mesh once");
  }
  std::string unread;
  if (const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread); !log) {
    failures.push_back(unread);
  } else {
    for (std::string& failure : DrawLogFailures(*log)) failures.push_back(std::move(failure));
  }
  const std::vector<LevelChannelsCount> counts = LevelChannelsCounts(messages);
  if (const std::string leak = LevelChannelsLeak(counts); !leak.empty()) {
    failures.push_back("level channels: " + leak);
  }
  if (std::count_if(counts.begin(), counts.end(), [](const LevelChannelsCount& c) {
        return c.at == "unload";
      }) != 2) {
    failures.push_back("level channels: not one count after each of the two levels' unloads");
  }
  for (std::string& failure : HeapCheckFailures(messages)) failures.push_back(std::move(failure));
  if (run.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(run.result.exit_code));
  }
  return failures;
}

TEST(EndToEndThirdLevelChange, TheLoadingScreenRunsBetweenTheThirdLevelAndTheFourth) {
  const ThirdLevelRun run = RunThirdLevelWithPadSchedule(kLevelChangeSchedule);
  const std::vector<std::string> failures = RunFailures(run);
  std::string listed;
  for (const std::string& failure : failures) listed += "\n  - " + failure;
  EXPECT_TRUE(failures.empty()) << listed << "\n" << run.result.output;
}

// The looks the run tells apart: the levels' colours and mesh draws differ, and a level's frame
// is no loading frame.
TEST(EndToEndThirdLevelChange, TheLevelsAndTheLoadingScreenLookApart) {
  const LevelLook third = ThirdLevelLook();
  const LevelLook fourth = FourthLevelLook();
  EXPECT_NE(third.clear_color, fourth.clear_color);
  EXPECT_EQ(fourth.clear_color, 0x305070u);
  for (const MeshDrawHashes& m : third.meshes) {
    EXPECT_NE(m.vertex_hash, fourth.meshes.front().vertex_hash);
  }
  DrawLogDraw rectangle;
  rectangle.kind = 3;
  rectangle.primitive = 4;
  rectangle.count = 6;
  rectangle.vertex_bytes = 144;
  DrawLogDraw level_part = rectangle;
  level_part.count = 9;
  level_part.vertex_bytes = 216;
  struct Case {
    DrawLogFrame frame;
    bool loading;
  };
  const Case cases[] = {
      {{1, {{0x0F, 0}}, {rectangle, rectangle, rectangle}, {}}, true},
      {{2, {{0x3F, 0}}, {rectangle, rectangle, rectangle}, {}}, false},  // a whole clear
      {{3, {{0x0F, 0}}, {rectangle, rectangle}, {}}, false},             // two rectangles
      {{4, {{0x0F, 0x305070}}, {rectangle, rectangle, rectangle}, {}}, false},
      {{5, {{0x0F, 0}}, {rectangle, rectangle, level_part}, {}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLoadingFrame(c.frame), c.loading) << c.frame.frame;
}

}  // namespace
}  // namespace tavo::test
