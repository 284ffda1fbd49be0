// The third level's animated objects on the shipped tavo: two objects whose first actions (the
// level data's) play clips of the level's animation bank, one channel each, whose two keys move
// the channel's node along a line. Every frame of a clip carries a clip event that marks the
// channel's place: it copies the channel node's world transform into the object's second
// placement, which the object's mesh takes as its local transform. So the mesh drawn in a frame
// stands where the clip put the channel's node, and it moves only while the clip events fire.
//
// The draw log gives each draw's combined transform; the eye point of a draw of the animated mesh
// and of a static mesh (whose world transform is the identity) in the same frame differ by the
// mesh's world translation. The animation clock steps one frame a game frame, so the translations
// are the keys' interpolation at whole frames: from + (to - from) f / (frames - 1).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_animation.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// Through the draws' single-precision transforms and the eye solve.
constexpr double kTolerance = 2e-3;
constexpr size_t kMinimumAnimatedFrames = 40;

struct Point {
  double x = 0, y = 0, z = 0;
};

std::optional<EyePoint> EyeOfMesh(const DrawLogFrame& frame, uint64_t vertex_hash) {
  const auto transform = MeshDrawTransform(frame, vertex_hash);
  return transform ? EyeOfTransform(*transform) : std::nullopt;
}

// The world translation of the mesh in each frame that shows the level and draws it.
std::vector<Point> MeshPlaces(const DrawLog& log, uint64_t vertex_hash) {
  const uint64_t reference = layout::ThirdLevelMeshes().front().mesh.part_vertex_hash;
  std::vector<Point> places;
  for (const size_t index : FramesShowingLevel(log, ThirdLevelLook())) {
    const std::optional<EyePoint> still = EyeOfMesh(log.frames[index], reference);
    const std::optional<EyePoint> moved = EyeOfMesh(log.frames[index], vertex_hash);
    if (!still || !moved) continue;
    places.push_back({still->x - moved->x, still->y - moved->y, still->z - moved->z});
  }
  return places;
}

// The clip frame whose key interpolation the place is, or nullopt when it is none of the clip's.
std::optional<int> FrameOfPlace(const Point& p, const float (&from)[3], const float (&to)[3]) {
  const double frames = layout::kClipFrames - 1;
  for (int f = 0; f < layout::kClipFrames; ++f) {
    const double t = f / frames;
    const double x = from[0] + (to[0] - from[0]) * t;
    const double y = from[1] + (to[1] - from[1]) * t;
    const double z = from[2] + (to[2] - from[2]) * t;
    if (std::fabs(p.x - x) < kTolerance && std::fabs(p.y - y) < kTolerance &&
        std::fabs(p.z - z) < kTolerance) {
      return f;
    }
  }
  return std::nullopt;
}

std::string Text(const Point& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

bool AtOrigin(const Point& p) {
  return std::fabs(p.x) < kTolerance && std::fabs(p.y) < kTolerance && std::fabs(p.z) < kTolerance;
}

// Drops the leading frames that show the mesh at the object's own place: before the first clip
// event the second placement is the identity.
std::vector<Point> AfterFirstMark(const std::vector<Point>& places) {
  size_t first = 0;
  while (first < places.size() && AtOrigin(places[first])) ++first;
  return {places.begin() + static_cast<std::ptrdiff_t>(first), places.end()};
}

// The leading frames in which the mesh moved from each frame to the next (the last of them
// included); the frames after them show it where it stopped.
size_t MovingFrames(const std::vector<Point>& places) {
  size_t n = 1;
  while (n < places.size() && (std::fabs(places[n].x - places[n - 1].x) >= kTolerance ||
                               std::fabs(places[n].y - places[n - 1].y) >= kTolerance ||
                               std::fabs(places[n].z - places[n - 1].z) >= kTolerance)) {
    ++n;
  }
  return std::min(n, places.size());
}

struct RunOutcome {
  ThirdLevelRun run;
  std::optional<DrawLog> log;
  std::string failure;
};

RunOutcome RunAndRead() {
  RunOutcome out;
  out.run = RunThirdLevel();
  if (out.run.generator.exit_code != 0 || !out.run.generator.output.empty()) {
    out.failure = "the generator failed: " + out.run.generator.output;
  } else if (!out.run.crash.empty()) {
    out.failure = "the game crashed: " + out.run.crash;
  } else {
    out.log = ReadThirdLevelDrawLog(out.run, &out.failure);
  }
  return out;
}

TEST(EndToEndThirdLevelAnimation, TheSwayingMeshStepsThroughItsClipsKeysFrameByFrame) {
  const RunOutcome out = RunAndRead();
  ASSERT_TRUE(out.failure.empty()) << out.failure;
  const uint64_t hash = layout::AnimatedObjectMeshes()[0].part_vertex_hash;
  const std::vector<Point> places = AfterFirstMark(MeshPlaces(*out.log, hash));
  ASSERT_GE(places.size(), kMinimumAnimatedFrames)
      << "frames drawing the swaying mesh away from its object's place";
  // Every place is a frame of sway, and each frame the clip moves on one frame; at its end it
  // plays again (its follow-up is itself). Once the walker has crossed into sector B the sector
  // pass parks the objects of sector A: from then on the clip stands still.
  const size_t moving = MovingFrames(places);
  ASSERT_GE(moving, kMinimumAnimatedFrames) << "frames in which the swaying mesh moved";
  std::optional<int> previous;
  int wraps = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const std::optional<int> f = FrameOfPlace(places[i], layout::kSwayFrom, layout::kSwayTo);
    ASSERT_TRUE(f.has_value()) << "frame " << i << ": the mesh at " << Text(places[i])
                               << " is at no frame of the clip";
    if (previous && i >= moving) {
      EXPECT_EQ(*f, *previous) << "frame " << i << ": the mesh moved after its object was parked";
    } else if (previous) {
      if (*f < *previous) {
        ++wraps;
        EXPECT_EQ(*previous, layout::kClipFrames - 1) << "the clip ended before its last frame";
      } else {
        EXPECT_EQ(*f, *previous + 1) << "frame " << i << ": the clip did not move on one frame";
      }
    }
    previous = f;
  }
  EXPECT_GE(wraps, 1) << "the clip never played again";
}

TEST(EndToEndThirdLevelAnimation, TheLiftingMeshPlaysLiftOnceThenItsFollowUpSway) {
  const RunOutcome out = RunAndRead();
  ASSERT_TRUE(out.failure.empty()) << out.failure;
  const uint64_t hash = layout::AnimatedObjectMeshes()[1].part_vertex_hash;
  const std::vector<Point> places = AfterFirstMark(MeshPlaces(*out.log, hash));
  ASSERT_GE(places.size(), kMinimumAnimatedFrames);
  size_t lifting = 0;
  while (lifting < places.size() &&
         FrameOfPlace(places[lifting], layout::kLiftFrom, layout::kLiftTo)) {
    ++lifting;
  }
  ASSERT_GT(lifting, 0u) << "the first place " << Text(places[0]) << " is no frame of lift";
  EXPECT_EQ(FrameOfPlace(places[lifting - 1], layout::kLiftFrom, layout::kLiftTo),
            layout::kClipFrames - 1)
      << "lift left before its last frame";
  ASSERT_LT(lifting, places.size()) << "lift never ended";
  for (size_t i = lifting; i < places.size(); ++i) {
    EXPECT_TRUE(FrameOfPlace(places[i], layout::kSwayFrom, layout::kSwayTo))
        << "frame " << i << ": after lift the mesh at " << Text(places[i])
        << " is at no frame of sway";
  }
}

}  // namespace
}  // namespace tavo::test
