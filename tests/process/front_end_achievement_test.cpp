// An achievement a level script unlocks, on generated data: the front end's walk to the first
// level, whose script awards achievement 1 on the press that leaves it (docs/e2e-data-set.md);
// in the next level F7 opens the achievements overlay, which must list it, and a second F7 closes
// it; then the quit. tavo presents through the shipped GPU plugin on SDL's dummy video driver, as
// a player without a display server would. The unlock must reach the toast, the overlay and the
// user data root's achievement record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/front_end_walk.h"
#include "process/game_data/asset_script.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

// The first level's A (320) awards and changes level; F7 in the next level opens the overlay
// (420) and closes it (480); the later A presses quit from the next level (and stand in for a
// press that came while it loaded).
constexpr const char* kAwardAndOverlay =
    "320:a,420:f7,480:f7,560:a,620:a,680:a,740:a,800:a";
// A log line's text followed by the title the runtime gives an achievement the title's metadata
// does not name.
std::string WithTitle(std::string text) {
  text.append("Achievement ").append(std::to_string(game_data::kFirstLevelAchievement));
  return text;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

TEST(FrontEndAchievement, ALevelScriptsUnlockIsRecordedAndListedByTheOverlay) {
  KeptUserData kept;
  FrontEndWalkOptions options;
  std::ostringstream schedule;
  schedule << kWalkToTheFirstLevel << kAwardAndOverlay;
  options.schedule = schedule.str();
  options.user_data_out = kept.root();
  options.environment["VDK_FLAG_GPU_PLUGIN"] = "sdl_renderer";
  const FrontEndWalk run = WalkFrontEnd(options);
  ASSERT_FALSE(run.GeneratorFailed()) << run.generator.output;
  const std::vector<std::string> messages = run.result.LogMessages();
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  EXPECT_FALSE(run.result.LogContains("M6 bounded_exit")) << run.result.output;
  if (const std::optional<std::string> failure = FirstFailureMessage(messages)) {
    ADD_FAILURE() << "the log tells of a failure: " << *failure;
  }
  for (const std::string& failure : HeapCheckFailures(messages)) ADD_FAILURE() << failure;

  // The toast, then the overlay opened by F7 listing the unlock, then closed.
  EXPECT_TRUE(run.result.LogInOrder({WithTitle("Achievement unlocked: "),
                                     "Achievements overlay opened",
                                     WithTitle("Achievements overlay lists 1 unlock(s): "),
                                     "Achievements overlay closed"}))
      << run.result.output;

  // The record: "ACHV", version 1, one entry holding the id and a non-zero unlock time.
  const std::optional<std::vector<uint8_t>> record =
      WalkFileBytes(kept.root() / "achievements.dat");
  ASSERT_TRUE(record.has_value()) << "no achievement record in the user data root";
  ASSERT_EQ(record->size(), 24u);
  EXPECT_EQ(Word(*record, 0), 0x41434856u);
  EXPECT_EQ(Word(*record, 4), 1u);
  EXPECT_EQ(Word(*record, 8), 1u);
  EXPECT_EQ(Word(*record, 12), game_data::kFirstLevelAchievement);
  EXPECT_NE(uint64_t{Word(*record, 16)} << 32 | Word(*record, 20), 0u);
}

}  // namespace
}  // namespace tavo::test
