// The obstacle probe step of motion step B: the predicted start, the probe delta, the two probes
// and the one kept, the side vectors and heading index, the reverse probe and the choice between
// the hit-surface response and the stop path; the response itself and the offset point.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_step_b_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

class ObstacleProbeTest : public MotionStepBTest {
 protected:
  void SetUp() override {
    MotionStepBTest::SetUp();
    PlantFloat(kRecord + 412 + 4, -1.0f);  // V: the look direction (0, -1, 0)
    PlantFloat(kSavedBlock + 4, 2.0f);     // the prediction factor
    PlantFloat(kRecord + 316 + 4, 6.0f);   // target point (0, 6, 2)
    PlantFloat(kRecord + 316 + 8, 2.0f);
    PlantFloat(kRecord + 476, kNominalB);
    PlantFloat(kRecord + 444, kBaseB);
    PlantFloat(kRecord + 460, 0.1f);
  }
  // Q = P - 2 V, raised by the image's 0.5.
  static constexpr float kQ[3] = {0.0f, 2.0f, 0.5f};
  static float ProbeFactor() {
    const float len = std::sqrt(std::fma(1.5f, 1.5f, 16.0f));
    return 1.0f + kNominalB / len;
  }
  static Hit At(float x, float y, float z, float nx, float ny, float nz) {
    return Hit{{x, y, z}, {nx, ny, nz}, 0x82964F00};
  }
};

TEST_F(ObstacleProbeTest, NoHitRecordsTheFirstProbeAndClearsTheFlags) {
  PlantU32(kRecord + 580, 1);
  PlantFloat(kRecord + 256, 7.0f);  // side A keeps its value: both headings are zero
  vc::UpdateObstacleProbe(kRecord);
  ASSERT_EQ(queries_.size(), 2u);
  for (const Query& q : queries_) {
    EXPECT_EQ(q.start[1], kQ[1]);
    EXPECT_EQ(q.start[2], kQ[2]);
    EXPECT_EQ(q.delta[1], 4.0f * ProbeFactor());
    EXPECT_EQ(q.delta[2], 1.5f * ProbeFactor());
    EXPECT_EQ(q.mode, 0u);
  }
  EXPECT_EQ(ReadU32(kRecord + 564), 0u);
  EXPECT_EQ(ReadU32(kRecord + 580), 0u);
  EXPECT_EQ(ReadFloat(kRecord + 392), kQ[1]);
  EXPECT_EQ(ReadFloat(kRecord + 404), 4.0f * ProbeFactor());
  EXPECT_EQ(ReadFloat(kRecord + 256), 7.0f);
  EXPECT_EQ(ReadU32(kRecord + 556), 0u);
}

// Both probes hit the same wall (the second reports the first's hit); the reverse probe meets
// another normal, so the choice falls to the input D word and the fallback probe.
struct ChoiceCase {
  int32_t input_d;
  bool fallback_hits;
  bool adjusted;
};

TEST_F(ObstacleProbeTest, AnUnmatchedNormalAdjustsOnStrongInputDOrAFallbackHit) {
  for (const ChoiceCase& c :
       {ChoiceCase{25, false, false}, ChoiceCase{26, false, true}, ChoiceCase{25, true, true}}) {
    queries_.clear();
    PlantU32(kRecord + 556, 0);
    PlantU32(kRecord + 580, 0);
    PlantFloat(kRecord + 480, 0.0f);
    PlantU32(kInputD, static_cast<uint32_t>(c.input_d));
    hits_ = {At(0, 4, 1, 0, -1, 0), At(0, 4, 1, 0, -1, 0), At(0, 5, 1, 1, 0, 0)};
    if (c.fallback_hits) hits_.push_back(At(0, 7, 1, 0, -1, 0));
    vc::UpdateObstacleProbe(kRecord);
    EXPECT_EQ(ReadU32(kRecord + 564), 1u);
    EXPECT_EQ(ReadFloat(kRecord + 404), 4.0f * ProbeFactor());  // the first probe kept
    EXPECT_EQ(ReadFloat(kRecord + 248), 4.0f);
    ASSERT_GE(queries_.size(), 3u);
    EXPECT_EQ(queries_[2].start[1], kQ[1] + 4.0f * ProbeFactor());  // from the far end back
    EXPECT_EQ(queries_[2].delta[1], -4.0f * ProbeFactor());
    const bool fallback_asked = c.input_d <= 25;
    ASSERT_EQ(queries_.size(), fallback_asked ? (c.adjusted ? 5u : 4u) : 4u) << c.input_d;
    if (fallback_asked) {
      EXPECT_EQ(queries_[3].delta[1], kNominalB);  // the subject's second axis
    }
    EXPECT_EQ(ReadU32(kRecord + 556), c.adjusted ? 0u : 1u) << c.input_d;
    if (c.adjusted) {
      EXPECT_NE(ReadFloat(kRecord + 480), 0.0f);
    }
  }
}

// A floor hit met again by the reverse probe: the response takes the distance along the probe,
// |Q - hit| times the single cosine of the probe's elevation off the quarter turn.
TEST_F(ObstacleProbeTest, AFloorHitTakesTheDistanceAlongTheProbe) {
  const float points[][3] = {{0, 4, 1}, {0.3f, 3.7f, 1.2f}, {0, 5, 0.9f}, {0.1f, 2.9f, 1.7f},
                             {-0.4f, 4.6f, 0.6f}, {0.2f, 3.1f, 2.3f}};
  for (const auto& p : points) {
    queries_.clear();
    PlantU32(kRecord + 580, 0);
    hits_ = {At(p[0], p[1], p[2], 0, 0, 1), At(p[0], p[1], p[2], 0, 0, 1),
             At(p[0], p[1], p[2], 0, 0, 1)};
    vc::UpdateObstacleProbe(kRecord);
    ASSERT_EQ(queries_.size(), 3u);  // two probes and the reverse one, no slope probe
    const float wx = kQ[0] - p[0], wy = kQ[1] - p[1], wz = kQ[2] - p[2];
    const float reach = std::sqrt(std::fma(wz, wz, std::fma(wy, wy, wx * wx)));
    const float a1 = vc::SignedElevationAngle(kRecord + 400, kRecord + 412);
    const double angle = static_cast<double>(std::fabs(1.5707964f - a1));
    const float want = reach * static_cast<float>(std::cos(angle));
    EXPECT_EQ(ReadFloat(kRecord + 480), want) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_EQ(ReadU32(kRecord + 580), 0u);
  }
}

// In target mode (and not blocked) the probes aim at the offset point of the current block; a
// stop then requests no recentre.
TEST_F(ObstacleProbeTest, InTargetModeTheProbesAimAtTheOffsetPointAndAStopRequestsNothing) {
  PlantU32(kRecord + 552, 1);
  PlantFloat(kRecord + 480, 6.0f);
  PlantFloat(kCurrentBlock + 12, 1.0f);  // current block offset (1, 0, 0)
  PlantFloat(kSavedBlock + 20, 5.0f);    // saved block offset (0, 0, 5)
  const uint32_t offset = 0x82964000, d = 0x82964010, want = 0x82964020;
  vc::ComputeOffsetPoint(offset, kRecord, 0);
  for (uint32_t i = 0; i < 3; ++i)
    PlantFloat(d + 4 * i, ReadFloat(offset + 4 * i) - kQ[i]);
  vc::BuildProbeDelta(kRecord, want, d, 0);
  // Both probes meet a wall, the reverse probe another normal, the fallback probe nothing.
  hits_ = {At(0, 4, 1, 0, -1, 0), At(0, 4, 1, 0, -1, 0), At(0, 5, 1, 1, 0, 0)};
  PlantU32(kInputD, 0);
  vc::UpdateObstacleProbe(kRecord);
  ASSERT_EQ(queries_.size(), 4u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(queries_[0].delta[i], ReadFloat(want + 4 * i)) << i;
  EXPECT_EQ(ReadU32(kRecord + 556), 0u);
  EXPECT_EQ(ReadU32(kRecord + 580), 0u);

  // Blocked, the probes aim at the target point again.
  queries_.clear();
  PlantU32(kRecord + 580, 1);
  vc::UpdateObstacleProbe(kRecord);
  ASSERT_FALSE(queries_.empty());
  EXPECT_EQ(queries_[0].delta[1], 4.0f * ProbeFactor());
  EXPECT_EQ(queries_[0].delta[2], 1.5f * ProbeFactor());
}

TEST_F(ObstacleProbeTest, TheNearerSecondHitReplacesTheFirst) {
  // Equal deltas, but the double answers a nearer point for the second probe.
  hits_ = {At(0, 5, 1, 0, -1, 0), At(0, 3, 1, 0.6f, -0.8f, 0)};
  vc::UpdateObstacleProbe(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 248), 3.0f);
  EXPECT_EQ(ReadFloat(kRecord + 232), 0.6f);

  // At the same distance the first probe's hit stays, and so does a farther second one.
  for (float second_y : {4.0f, 4.5f}) {
    hits_ = {At(0, 4, 1, 0, -1, 0), At(0, second_y, 1, 0.6f, -0.8f, 0)};
    vc::UpdateObstacleProbe(kRecord);
    EXPECT_EQ(ReadFloat(kRecord + 232), 0.0f) << second_y;
    EXPECT_EQ(ReadFloat(kRecord + 236), -1.0f) << second_y;
    EXPECT_EQ(ReadFloat(kRecord + 248), 4.0f) << second_y;
  }
}

TEST_F(ObstacleProbeTest, SideVectorsFollowTheHeadingIndexAndDoubleInHeightForTwoViews) {
  PlantFloat(kRecord + 348, -1.0f);  // primary heading straight down: across V
  vc::UpdateObstacleProbe(kRecord);
  // The elevation of the heading against the first axis is -pi/2: index trunc(-2 pi) = -6.
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kRecord + 440)), -6);
  const float ay = ReadFloat(kRecord + 260), az = ReadFloat(kRecord + 264);
  const float ax = ReadFloat(kRecord + 256);
  EXPECT_NEAR(std::sqrt(ax * ax + ay * ay + az * az), 1.0f, 1e-5);
  EXPECT_NEAR(ay, 0.0f, 1e-6);  // turned about V, which is the y axis
  const float bz = ReadFloat(kRecord + 276);
  EXPECT_NE(az, bz);

  PlantU8(0x82C062F4, 2);
  vc::UpdateObstacleProbe(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 264), az * 2.0f);
  EXPECT_EQ(ReadFloat(kRecord + 276), bz * 2.0f);
}

TEST_F(ObstacleProbeTest, AZeroDirectionProbesAlongTheDrivenAxis) {
  const uint32_t d = 0x82964000, out = 0x82964100;
  vc::BuildProbeDelta(kRecord, out, d, 0);
  EXPECT_EQ(ReadFloat(out), 0.0f);
  EXPECT_EQ(ReadFloat(out + 4), 1.0f + kNominalB);
  EXPECT_EQ(ReadFloat(out + 8), 0.0f);
}

TEST_F(ObstacleProbeTest, HitNormalTests) {
  PlantFloat(kRecord + 236, -1.0f);  // stored normal (0, -1, 0)
  struct Case {
    float n[3];
    uint32_t is_new, compares;
  };
  for (const Case& c : {Case{{0, 0, 0}, 0, 1}, Case{{-0.0f, 0, -0.0f}, 0, 1},
                        Case{{0, -1, 0}, 0, 1}, Case{{1, 0, 0}, 1, 0}}) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kHitNormal + 4 * i, c.n[i]);
    EXPECT_EQ(vc::IsNewHitNormal(kRecord), c.is_new) << c.n[0] << " " << c.n[1];
    if (c.n[1] != 0.0f || c.n[0] != 0.0f) {
      EXPECT_EQ(vc::CompareHitNormals(kRecord), c.compares);
    }
  }
}

// The bounds of the normal comparison are open: the elevation below the lower or above the
// upper bound, the planar angle below the upper bound.
TEST_F(ObstacleProbeTest, CompareHitNormalsHasOpenBounds) {
  PlantFloat(kRecord + 236, -1.0f);  // stored normal (0, -1, 0)
  struct Case {
    float n[3];
    bool at_low;  // the lower bound moved onto the elevation, else the upper onto the angle
  };
  // A steep normal (elevation above the upper bound, planar angle just below it) and a flat one.
  for (const Case& c : {Case{{1.0f, 0.028f, -0.1f}, false}, Case{{0.0f, -1.0f, -0.1f}, true}}) {
    PlantFloat(0x820093A8, 0.3f);
    PlantFloat(0x8200FB24, 1.6f);
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kHitNormal + 4 * i, c.n[i]);
    EXPECT_EQ(vc::CompareHitNormals(kRecord), 1u) << c.at_low;
    const float e = std::fabs(vc::SignedElevationAngle(kRecord + 232, kHitNormal));
    const float y = std::fabs(vc::SignedAngleXY(kRecord + 232, kHitNormal));
    ASSERT_TRUE(c.at_low ? e < 0.3f : (e > 1.6f && y < 1.6f)) << e << " " << y;
    const float bound = c.at_low ? e : y;
    const uint32_t address = c.at_low ? 0x820093A8 : 0x8200FB24;
    PlantFloat(address, bound);
    EXPECT_EQ(vc::CompareHitNormals(kRecord), 0u) << c.at_low;
    PlantFloat(address, std::nextafter(bound, c.at_low ? 10.0f : -10.0f));
    EXPECT_EQ(vc::CompareHitNormals(kRecord), c.at_low ? 1u : 0u) << c.at_low;
    PlantFloat(address, std::nextafter(bound, c.at_low ? -10.0f : 10.0f));
    EXPECT_EQ(vc::CompareHitNormals(kRecord), c.at_low ? 0u : 1u) << c.at_low;
  }
}

// The predicted point is raised by the image's second height while the subject is in either
// state of the record, else by the first.
TEST_F(ObstacleProbeTest, ThePredictedPointIsRaisedByTheSubjectsState) {
  PlantDouble(0x82009B98, 0.75);
  PlantU32(kSubjectObject + 12, 0x82964300);
  PlantU32(0x82964300, 0x82964400);
  PlantU32(0x82964404, 0x82964500);
  PlantU32(0x82964508, 77);
  struct Case {
    uint32_t first, second;  // +524 and +508
    float want_z;
  };
  for (const Case& c : {Case{5, 6, 0.75f}, Case{77, 6, 0.5f}, Case{5, 77, 0.5f}}) {
    queries_.clear();
    PlantU32(kRecord + 524, c.first);
    PlantU32(kRecord + 508, c.second);
    vc::UpdateObstacleProbe(kRecord);
    ASSERT_FALSE(queries_.empty());
    EXPECT_EQ(queries_[0].start[2], c.want_z) << c.first << " " << c.second;
  }
}

// ---- The hit-surface response ----------------------------------------------------------------

struct SurfaceCase {
  bool hit;
  float hit_z;  // the hit at (0, 2, hit_z): reach |hit_z - 0.5| - 1
  float want_distance;
  uint32_t want_blocked;
};

TEST_F(ObstacleProbeTest, TheSlopeProbeSetsDistanceSlopeAndBlockedFlag) {
  PlantFloat(kRecord + 388 + 4, 2.0f);  // recorded start (0, 2, 0.5), delta (0, -4, 0)
  PlantFloat(kRecord + 388 + 8, 0.5f);
  PlantFloat(kRecord + 400 + 4, -4.0f);
  PlantFloat(kRecord + 236, -1.0f);  // a vertical wall: elevation pi/2, inside the band
  const float t = (7.0f - 3.0f) / 7.0f;
  const float slope = static_cast<float>(
      std::fma(static_cast<double>(1.0f - kBaseB), static_cast<double>(0.5f * t), double{kBaseB}));
  for (const SurfaceCase& c :
       {SurfaceCase{true, 4.5f, 3.0f, 1}, SurfaceCase{true, 2.0f, 1.0f, 1},
        SurfaceCase{true, 10.5f, kNominalB, 0}, SurfaceCase{false, 0, kNominalB, 0}}) {
    queries_.clear();
    PlantU32(kRecord + 580, 0);
    if (c.hit) hits_.push_back(At(0, 2, c.hit_z, 0, -1, 0));
    vc::AdjustForHitSurface(kRecord, 0, 3.0f);
    EXPECT_EQ(ReadFloat(kRecord + 468), slope);
    ASSERT_EQ(queries_.size(), 1u);
    EXPECT_EQ(queries_[0].start[1], 2.0f);
    const float* v = queries_[0].delta;
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 7.0f, 1e-4);
    EXPECT_EQ(ReadFloat(kRecord + 480), c.want_distance) << c.hit_z;
    EXPECT_EQ(ReadU32(kRecord + 580), c.want_blocked) << c.hit_z;
  }
}

TEST_F(ObstacleProbeTest, ASurfaceOutsideTheBandTakesTheDistanceAndTheRestAngle) {
  PlantFloat(kRecord + 240, 1.0f);  // a floor: elevation 0
  PlantFloat(kRecord + 468, 0.7f);
  vc::AdjustForHitSurface(kRecord, 0, 2.5f);
  EXPECT_TRUE(queries_.empty());
  EXPECT_EQ(ReadFloat(kRecord + 480), 2.5f);
  EXPECT_EQ(ReadFloat(kRecord + 468), 0.1f);
}

TEST_F(ObstacleProbeTest, OffsetPointAtTheCurrentDistanceTowardsTheTrackedPosition) {
  const uint32_t out = 0x82964000;
  PlantFloat(kRecord + 480, 6.0f);
  PlantFloat(kRecord + 460, 0.0f);       // no tilt
  PlantFloat(kCurrentBlock + 12, 1.0f);  // current block offset (1, 0, 0)
  PlantFloat(kSavedBlock + 20, 5.0f);    // saved block offset (0, 0, 5)
  vc::ComputeOffsetPoint(out, kRecord, 0);
  const float len = std::sqrt(std::fma(6.0f, 6.0f, 1.0f));
  const float r = 6.0f / len;
  EXPECT_EQ(ReadFloat(out), -1.0f * r + 1.0f);
  EXPECT_EQ(ReadFloat(out + 4), 6.0f * r);
  EXPECT_EQ(ReadFloat(out + 8), 0.0f);

  vc::ComputeOffsetPoint(out, kRecord, 1);  // the saved block's offset
  EXPECT_EQ(ReadFloat(out + 4), 6.0f);
  EXPECT_EQ(ReadFloat(out + 8), 5.0f);

  // Straight above the base: the tracked position itself.
  PlantTransform(kDrivenGlobal, 1, 0, 0, 0, 1, 0, 0, 0, 2);
  vc::ComputeOffsetPoint(out, kRecord, 1);
  EXPECT_EQ(ReadFloat(out + 8), 2.0f);
  EXPECT_EQ(ReadFloat(out + 4), 0.0f);
}

}  // namespace
}  // namespace tavo::test::script
