// The third level's player on the shipped tavo: an object that walks along x while the pad's
// right is held (its script's move, every frame the control is down, handed to the moving-object
// update, whose collision move resolves it against the level's collision geometry), which the
// level's viewer follows through the camera rig, so the view slot camera posed from the viewer
// every frame follows the walk. The draws' transforms (the draw log's vertex constants c0 to c3)
// give the camera's eye frame by frame, which the rig keeps at its offset from the player's
// place of the frame before (game_data/third_level_camera.h; end_to_end_third_level_camera_test
// checks the rig itself): the eye less the offset is the player's place. The walk falls onto the
// slope, climbs it and stops at the wall (game_data/third_level_collision.h).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_input/pad_schedule.h"
#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_camera.h"
#include "process/game_data/third_level_collision.h"
#include "process/game_data/third_level_player.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// The player's place in each frame that shows the level: the eye of its first mesh's draw less
// the camera rig's offset.
std::vector<EyePoint> EyePath(const DrawLog& log) {
  std::vector<EyePoint> path;
  const float* offset = layout::kCameraEyeOffset;
  for (const std::array<uint32_t, 16>& transform : ThirdLevelMeshTransforms(log)) {
    if (const std::optional<EyePoint> eye = EyeOfTransform(transform)) {
      path.push_back({eye->x - offset[0], eye->y - offset[1], eye->z - offset[2]});
    }
  }
  return path;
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

struct PlayerRun {
  std::vector<EyePoint> path;
  std::string walk;  // the path as text, for the failures
};

PlayerRun RunPlayer() {
  PlayerRun r;
  const ThirdLevelRun run = RunThirdLevel();
  EXPECT_EQ(run.generator.exit_code, 0) << run.generator.output;
  EXPECT_EQ(run.crash, "");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  const std::vector<std::string> messages = run.result.LogMessages();
  const std::optional<std::string> failure = FirstFailureMessage(messages);
  EXPECT_FALSE(failure.has_value()) << *failure;
  std::string unread;
  const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread);
  if (!log) {
    ADD_FAILURE() << unread;
    return r;
  }
  r.path = EyePath(*log);
  for (const EyePoint& p : r.path) r.walk += " " + PointText(p);
  return r;
}

TEST(EndToEndThirdLevelPlayer, TheViewFollowsThePlayersWalkWhileThePadsRightIsHeld) {
  const PlayerRun run = RunPlayer();
  const std::vector<EyePoint>& path = run.path;
  const std::string& walk = run.walk;
  ASSERT_GE(path.size(), 10u);
  // From the player's place at the level start (the origin), along x only, one step a frame
  // or none.
  const EyePoint start = path.front();
  EXPECT_NEAR(start.x, 0.0, 1e-3) << walk;
  size_t steps = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_NEAR(path[i].y, 0.0, 1e-3) << i << walk;
    if (i == 0) continue;
    const double step = path[i].x - path[i - 1].x;
    const bool stood = std::fabs(step) < 1e-3;
    const bool walked = std::fabs(step - layout::kPlayerStep[0]) < 1e-3;
    EXPECT_TRUE(stood || walked) << i << ": " << step << walk;
    steps += walked ? 1 : 0;
  }
  // Every frame the right was held, one step, until the wall stops the walk: the walk has as
  // many steps as the held frames or as reach the wall, whichever are fewer.
  const uint32_t held = RightHeldFrames();
  ASSERT_GT(held, 0u);
  const size_t to_wall = static_cast<size_t>(std::lround(PlayerStopX() / layout::kPlayerStep[0]));
  EXPECT_EQ(steps, std::min<size_t>(held, to_wall)) << walk;
}

// The collision move stops the player with its sphere on the wall's plane (x = the wall's x less
// the radius), and holds it on the slope: it falls onto the slope at the level start, climbs it
// while it walks (never below the standing height, and never more than a walk step's climb above
// it), and stands still at the wall at the slope's standing height there.
TEST(EndToEndThirdLevelPlayer, ThePlayerStandsOnTheSlopeAndStopsAtTheWall) {
  const PlayerRun run = RunPlayer();
  const std::vector<EyePoint>& path = run.path;
  const std::string& walk = run.walk;
  ASSERT_GE(path.size(), 10u);
  constexpr double kTolerance = 1e-3;
  // A sub-step may lift the player by its step height (the walk step times the steepest slope's
  // tangent) before the gravity brings it back onto the slope.
  const double climb = layout::kPlayerStep[0] * layout::kPlayerSlopeTangent;
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_LE(path[i].x, PlayerStopX() + kTolerance) << i << walk;
  }
  // The fall: down from the origin until the slope holds the player.
  EXPECT_NEAR(path.front().z, 0.0, 0.05) << walk;
  size_t landed = 0;
  while (landed < path.size() &&
         path[landed].z > PlayerStandingHeight(path[landed].x) + climb + kTolerance)
    ++landed;
  ASSERT_LT(landed, path.size()) << walk;
  for (size_t i = landed; i < path.size(); ++i) {
    const double standing = PlayerStandingHeight(path[i].x);
    EXPECT_GE(path[i].z, standing - kTolerance) << i << walk;
    EXPECT_LE(path[i].z, standing + climb + kTolerance) << i << walk;
  }
  // At the wall, standing: the last frames at the stop place, at the standing height there.
  const EyePoint end = path.back();
  EXPECT_NEAR(end.x, PlayerStopX(), kTolerance) << walk;
  EXPECT_NEAR(end.z, PlayerStandingHeight(PlayerStopX()), kTolerance) << walk;
  size_t at_wall = 0;
  for (const EyePoint& p : path) at_wall += std::fabs(p.x - PlayerStopX()) < kTolerance ? 1 : 0;
  EXPECT_GE(at_wall, 10u) << walk;
}

}  // namespace
}  // namespace tavo::test
