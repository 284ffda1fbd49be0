// The third level's player on the shipped tavo: an object that walks along x while the pad's
// right is held (its script's move, every frame the control is down), which the level's viewer
// rides on, so the view slot camera posed from the viewer every frame follows the walk. The
// draws' transforms (the draw log's vertex constants c0 to c3) give the camera's eye frame by
// frame: the player's place.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_input/pad_schedule.h"
#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_player.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

LevelLook PlayerRunLook() {
  LevelLook look;
  const uint32_t c = layout::kThirdLevel.clear_colour;
  look.clear_color = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  for (const layout::ThirdLevelMesh& m : layout::ThirdLevelMeshes()) {
    look.meshes.push_back({m.mesh.part_vertex_hash, m.mesh.part_index_hash});
  }
  return look;
}

// The eye of each frame that shows the level, from its first mesh's draw.
std::vector<EyePoint> EyePath(const DrawLog& log, const LevelLook& look) {
  std::vector<EyePoint> path;
  for (const size_t index : FramesShowingLevel(log, look)) {
    for (const DrawLogDraw& draw : log.frames[index].draws) {
      if (draw.vertex_hash != look.meshes.front().vertex_hash || !draw.transform) continue;
      if (const std::optional<EyePoint> eye = EyeOfTransform(*draw.transform)) path.push_back(*eye);
      break;
    }
  }
  return path;
}

std::string Text(const EyePoint& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// The frames the schedule holds the pad's right: each press holds it for kPadPressFrames.
uint32_t RightHeldFrames() {
  namespace pads = host_input;
  const auto presses = pads::ParsePadSchedule(kThirdLevelPadSchedule);
  const std::optional<uint16_t> right = pads::PadButtonOfName("right");
  if (!presses || presses->empty() || !right) return 0;
  uint32_t frames = 0;
  for (uint32_t frame = 1; frame <= presses->back().frame + pads::kPadPressFrames; ++frame) {
    if ((pads::PadButtonsAt(*presses, frame) & *right) != 0) ++frames;
  }
  return frames;
}

TEST(EndToEndThirdLevelPlayer, TheViewFollowsThePlayersWalkWhileThePadsRightIsHeld) {
  const ThirdLevelRun run = RunThirdLevel();
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  EXPECT_EQ(run.crash, "");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  const std::vector<std::string> messages = run.result.LogMessages();
  const std::optional<std::string> failure = FirstFailureMessage(messages);
  EXPECT_FALSE(failure.has_value()) << *failure;
  ASSERT_TRUE(run.draw_log);
  std::string error;
  const std::optional<DrawLog> log = ParseDrawLog(*run.draw_log, &error);
  ASSERT_TRUE(log) << error;
  const std::vector<EyePoint> path = EyePath(*log, PlayerRunLook());
  ASSERT_GE(path.size(), 10u);
  std::string walk;
  for (const EyePoint& p : path) walk += " " + Text(p);
  // From the player's place at the level start (the origin), along x only, one step a frame
  // or none.
  const EyePoint start = path.front();
  EXPECT_NEAR(start.x, 0.0, 1e-3) << walk;
  size_t steps = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_NEAR(path[i].y, 0.0, 1e-3) << i << walk;
    EXPECT_NEAR(path[i].z, 0.0, 1e-3) << i << walk;
    if (i == 0) continue;
    const double step = path[i].x - path[i - 1].x;
    const bool stood = std::fabs(step) < 1e-3;
    const bool walked = std::fabs(step - layout::kPlayerStep[0]) < 1e-3;
    EXPECT_TRUE(stood || walked) << i << ": " << step << walk;
    steps += walked ? 1 : 0;
  }
  // Every frame the right was held, one step: the last place is that many steps along.
  const uint32_t held = RightHeldFrames();
  ASSERT_GT(held, 0u);
  EXPECT_EQ(steps, held) << walk;
  EXPECT_NEAR(path.back().x, layout::kPlayerStep[0] * held, 1e-3) << walk;
}

}  // namespace
}  // namespace tavo::test
