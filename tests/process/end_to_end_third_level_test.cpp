// The third level of the generated data set run end to end on the shipped tavo: the launch line
// names it as the start level, the game boots into it, draws its four textured meshes every frame
// and quits on a pad press, with the checking heaps, a draw log and the input scripted by frame.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_animation.h"
#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// Module initialisation (1), the front-end start (3), the level's load inside it (5, then back
// to 3), running (9), the quit (2).
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 2};
constexpr size_t kMinimumLevelFrames = 10;
// What the run failed, in the order the run gets to each; empty when it passes whole.
std::vector<std::string> RunFailures(const ThirdLevelRun& run) {
  std::vector<std::string> failures = ThirdLevelRunFailures(run, kModePath);
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) return failures;
  const std::vector<std::string> messages = run.result.LogMessages();
  // Every texture of the level is read from its file: none missing, and no file refused (a
  // refusal names the file's memory, not its name). The front end's own pictures are not in the
  // data set: their misses are not failures.
  for (const std::string& message : messages) {
    bool failed = message.starts_with("DDS file ") || message.starts_with("Image file ");
    for (const layout::ThirdLevelMesh& m : layout::ThirdLevelMeshes()) {
      failed = failed || (message.starts_with("Texture file ") &&
                          message.find(m.texture_file) != std::string::npos);
    }
    if (failed) failures.push_back("a texture did not load: " + message);
  }
  std::string unread;
  if (const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread); !log) {
    failures.push_back(unread);
  } else if (const size_t shown = FramesShowingLevel(*log, ThirdLevelLook()).size();
             shown < kMinimumLevelFrames) {
    failures.push_back("draw log: " + std::to_string(shown) +
                       " frames clear to the level's colour and draw its four meshes, of " +
                       std::to_string(log->frames.size()) + " presented");
  }
  const size_t meshes = layout::ThirdLevelMeshes().size() + layout::kThirdLevelSurfaceMeshes +
                        layout::AnimatedObjectMeshes().size();
  const std::string listed = "level resources: " + std::to_string(meshes) + " meshes listed";
  if (std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.starts_with(listed);
      }) != 1) {
    failures.push_back("the level's load did not list its " + std::to_string(meshes) +
                       " meshes once");
  }
  if (const std::string leak = LevelChannelsLeak(LevelChannelsCounts(messages)); !leak.empty()) {
    failures.push_back("level channels: " + leak);
  }
  for (std::string& failure : HeapCheckFailures(messages)) failures.push_back(std::move(failure));
  if (run.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(run.result.exit_code));
  }
  return failures;
}

TEST(EndToEndThirdLevel, TheLevelDrawsItsTexturedMeshesAndQuitsCleanly) {
  const ThirdLevelRun run = RunThirdLevel();
  const std::vector<std::string> failures = RunFailures(run);
  std::string listed;
  for (const std::string& failure : failures) listed += "\n  - " + failure;
  EXPECT_TRUE(failures.empty()) << listed << "\n" << run.result.output;
}

// The look the run checks is the data set's: four meshes of distinct draws.
TEST(EndToEndThirdLevel, EachMeshOfTheLevelHasDrawHashesOfItsOwn) {
  const LevelLook look = ThirdLevelLook();
  ASSERT_EQ(look.meshes.size(), 4u);
  for (size_t i = 0; i < look.meshes.size(); ++i) {
    for (size_t j = i + 1; j < look.meshes.size(); ++j) {
      EXPECT_NE(look.meshes[i].vertex_hash, look.meshes[j].vertex_hash) << i << " " << j;
    }
  }
  EXPECT_EQ(look.clear_color, 0x607050u);
}

}  // namespace
}  // namespace tavo::test
