// The third level's two sectors on the shipped tavo: the object that quits on the pad press stands
// in sector B, which the sector pass shows only when the level's player (the walker, woken with
// sector A at the level's first pass) has walked into it. So a press while the walker is still
// in A quits nothing, and the run ends at the first press after the crossing, with the sector
// files the level's object list names loaded and released.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/third_level_sectors.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// The frames of the run's A presses (kThirdLevelPadSchedule), the presses the quitting object
// answers; empty when the schedule does not read.
std::vector<uint32_t> APressFrames() { return ThirdLevelPressFrames("a"); }

// A frame of the level: one that clears to its colour.
LevelLook LevelClear() { return {LevelClearColor(layout::kThirdLevel.clear_colour), {}}; }

TEST(EndToEndThirdLevelSectors, TheQuitWaitsForThePlayerToWalkIntoItsSector) {
  const std::vector<uint32_t> press_frames = APressFrames();
  // The presses lie less than the walker's crossing apart, so a level started before the first
  // press meets one while the walker is in A and one soon after the crossing.
  ASSERT_GE(press_frames.size(), 2u) << "the schedule has too few A presses";
  for (size_t i = 1; i < press_frames.size(); ++i) {
    ASSERT_LT(press_frames[i] - press_frames[i - 1], layout::kWalkerCrossingFrames)
        << "the presses of frames " << press_frames[i - 1] << " and " << press_frames[i];
  }
  const ThirdLevelRun run = RunThirdLevel();
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  const std::vector<std::string> messages = run.result.LogMessages();
  EXPECT_EQ(run.crash, "") << "the title crashed";
  EXPECT_FALSE(run.result.LogContains("M6 bounded_exit")) << "the guard ended the run";
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_EQ(EngineModesChanged(messages), (std::vector<uint32_t>{1, 3, 5, 3, 9, 2}));
  // Both sector files read whole (a refused one names its sector).
  for (const std::string& message : messages) {
    EXPECT_FALSE(message.starts_with("sector tables ") || message.starts_with("sector file "))
        << message;
  }

  std::string unread;
  const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread);
  ASSERT_TRUE(log.has_value()) << unread;
  const std::vector<size_t> shown = FramesShowingLevel(*log, LevelClear());
  ASSERT_FALSE(shown.empty());
  const uint32_t first = log->frames[shown.front()].frame;
  const uint32_t last = log->frames[shown.back()].frame;
  // It ran the walker's crossing whole (sector A's walker was awake).
  EXPECT_GE(shown.size(), layout::kWalkerCrossingFrames);
  // Each press while the walker was still in A the level went on past (the quitting object was
  // parked); the run ended at the first press after the crossing (sector B's object was woken),
  // whose frame may still be presented. A press within a frame of the crossing may come before or
  // after the pass that shows B. The presses lie less than a crossing apart, so a level start
  // before the first press has one press of each kind.
  const uint32_t crossed = first + layout::kWalkerCrossingFrames;
  bool parked = false;
  bool ended = false;
  for (const uint32_t press : press_frames) {
    if (press > first && press + 1 < crossed) {
      parked = true;
      EXPECT_GT(last, press + 2) << "the level quit at the press of frame " << press;
    } else if (press + 1 >= crossed && !ended) {
      ended = last + 2 >= press && last <= press + 1;
      if (!ended && press > crossed + 2) {
        ADD_FAILURE() << "the level went on past the press of frame " << press;
        break;
      }
    }
  }
  EXPECT_TRUE(parked) << "no press came while the walker was in sector A";
  EXPECT_TRUE(ended) << "the level's last frame " << last << " is no press's after the crossing";
}

}  // namespace
}  // namespace tavo::test
