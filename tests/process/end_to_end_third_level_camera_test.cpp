// The third level's camera rig on the shipped tavo: the viewer follows the pad's player through
// the rig (game_data/third_level_camera.h). Every frame the viewer's script restarts the rig,
// which settles it on the player's place and stores the eye's goal (the place plus the rig's
// offset: distance 10 at the pitch atan(6 / 8) along the player's +y axis) and the target's goal
// (the place itself) into the viewer's motion record; the rig callback then moves the viewer's
// node to the eye and turns it to look at the target, and the view slot camera is posed from that
// node. The draws' transforms (the draw log's vertex constants c0 to c3) give the camera's eye
// and its view axis frame by frame.
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_camera.h"
#include "process/game_data/third_level_collision.h"
#include "process/game_data/third_level_player.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// The eye and the view axis (unit length, pointing away from the eye into the view) of a frame.
struct CameraPose {
  EyePoint eye;
  EyePoint axis;
};

// The view axis of a draw's combined transform: clip w (register c3) grows along it.
std::optional<EyePoint> AxisOfTransform(const std::array<uint32_t, 16>& words) {
  const double x = std::bit_cast<float>(words[12]);
  const double y = std::bit_cast<float>(words[13]);
  const double z = std::bit_cast<float>(words[14]);
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0.0)) return std::nullopt;
  return EyePoint{x / length, y / length, z / length};
}

// The camera of each frame that shows the level, from its first mesh's draw.
std::vector<CameraPose> CameraPath(const DrawLog& log) {
  std::vector<CameraPose> path;
  for (const std::array<uint32_t, 16>& transform : ThirdLevelMeshTransforms(log)) {
    const std::optional<EyePoint> eye = EyeOfTransform(transform);
    const std::optional<EyePoint> axis = AxisOfTransform(transform);
    if (eye && axis) path.push_back({*eye, *axis});
  }
  return path;
}

struct CameraRun {
  std::vector<CameraPose> path;
  std::string eyes;  // the eyes as text, for the failures
};

CameraRun RunCamera() {
  CameraRun r;
  const ThirdLevelRun run = RunThirdLevel();
  EXPECT_EQ(run.generator.exit_code, 0) << run.generator.output;
  EXPECT_EQ(run.crash, "");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  const std::optional<std::string> failure = FirstFailureMessage(run.result.LogMessages());
  EXPECT_FALSE(failure.has_value()) << *failure;
  std::string unread;
  const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread);
  if (!log) {
    ADD_FAILURE() << unread;
    return r;
  }
  r.path = CameraPath(*log);
  for (const CameraPose& p : r.path) r.eyes += " " + PointText(p.eye);
  return r;
}

// The rig's values are single-precision floats a few units large, and the transform goes through
// the view and the projection before the draw log: a thousandth of a unit is far above their
// rounding and far below the walk step (a quarter unit) and the rig's offset.
constexpr double kTolerance = 1e-3;

// The eye follows the player at the rig's offset, looking at it: it stands 8 units along +y
// (the player walks along y = 0) and the view axis points from the eye to the player, the
// offset's direction turned back, in every frame (a camera riding on the player would look along
// -y from its place). It moves along x by the player's walk step or not at all, and it moves
// right while the player walks.
TEST(EndToEndThirdLevelCamera, TheEyeKeepsTheRigsOffsetAndLooksAtThePlayer) {
  const CameraRun run = RunCamera();
  const std::vector<CameraPose>& path = run.path;
  ASSERT_GE(path.size(), 10u);
  const float* offset = layout::kCameraEyeOffset;
  const double distance = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] +
                                    offset[2] * offset[2]);
  ASSERT_NEAR(distance, layout::kCameraEyeDistance, kTolerance);
  size_t steps = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const CameraPose& p = path[i];
    EXPECT_NEAR(p.eye.y, offset[1], kTolerance) << i << run.eyes;
    EXPECT_NEAR(p.axis.x, -offset[0] / distance, kTolerance) << i << PointText(p.axis);
    EXPECT_NEAR(p.axis.y, -offset[1] / distance, kTolerance) << i << PointText(p.axis);
    EXPECT_NEAR(p.axis.z, -offset[2] / distance, kTolerance) << i << PointText(p.axis);
    if (i == 0) continue;
    const double step = p.eye.x - path[i - 1].eye.x;
    const bool stood = std::fabs(step) < kTolerance;
    const bool walked = std::fabs(step - layout::kPlayerStep[0]) < kTolerance;
    EXPECT_TRUE(stood || walked) << i << ": " << step << run.eyes;
    steps += walked ? 1 : 0;
  }
  EXPECT_GT(steps, 0u) << "the eye never moved with the player" << run.eyes;
  EXPECT_NEAR(path.front().eye.x, offset[0], kTolerance) << run.eyes;
}

// Where the player stops at the wall, standing on the slope, the eye stops at the rig's offset
// from it and stays there: the last frames all show the one eye.
TEST(EndToEndThirdLevelCamera, TheEyeStopsAtItsOffsetFromThePlayerStandingAtTheWall) {
  const CameraRun run = RunCamera();
  const std::vector<CameraPose>& path = run.path;
  ASSERT_GE(path.size(), 10u);
  const float* offset = layout::kCameraEyeOffset;
  const EyePoint end = path.back().eye;
  EXPECT_NEAR(end.x, PlayerStopX() + offset[0], kTolerance) << run.eyes;
  EXPECT_NEAR(end.y, offset[1], kTolerance) << run.eyes;
  EXPECT_NEAR(end.z, PlayerStandingHeight(PlayerStopX()) + offset[2], kTolerance) << run.eyes;
  // The run goes on for many frames after the walk ends (the quit waits for the walker's
  // crossing into the second sector): at least ten of them hold the eye still.
  size_t still = 0;
  for (size_t i = path.size(); i-- > 1 && std::fabs(path[i].eye.x - end.x) < kTolerance &&
                               std::fabs(path[i].eye.z - end.z) < kTolerance;) {
    ++still;
  }
  EXPECT_GE(still, 10u) << run.eyes;
}

}  // namespace
}  // namespace tavo::test
