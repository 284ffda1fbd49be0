// The rig's moves: the placement capture, a move begun toward a point, the constraint onto the
// line toward the pivot point (updated in place), the cancel, the move limit, the yaw chase's
// states and the ring of the sweep test; the other subsystems' routines and the tests the moves
// consult are doubles at their addresses.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

class RigMovesTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantU32(kCtx + 28, kNodeA);
    PlantU32(kSaved + 108, kNodeB);  // a look-at reference: the direction from +80 to +104
    PlantVec(kCtx + 80, {0, 0, 0});
    PlantVec(kCtx + 104, {1, 0, 0});
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82253A18, [this](uint32_t, uint32_t, uint32_t e, uint32_t yaw, uint32_t pitch, uint32_t) {
          PlantFloat(yaw, ReadFloat(e));  // the measured angles: the offset's x and y
          PlantFloat(pitch, ReadFloat(e + 4));
        });
    RegisterDouble<void(uint32_t)>(0x82269EB8, [this](uint32_t) { ++spots_; });
  }
  int spots_ = 0;
};

TEST_F(RigMovesTest, ACaptureSetsEqualDistancesAndTheAnglesAndLeavesTheRanges) {
  PlantFloat(kSaved + 44, 9.0f);
  PlantFloat(kSaved + 52, 8.0f);
  PlantVec(kScratch, {3, 4, 0});
  vectors::kMeasureDirectionToPoint(kCtx, kScratch);
  EXPECT_EQ(ReadFloat(kSaved + 24), 5.0f);
  EXPECT_EQ(ReadFloat(kSaved + 28), 5.0f);
  EXPECT_EQ(ReadFloat(kSaved + 40), 3.0f);
  EXPECT_EQ(ReadFloat(kSaved + 48), 4.0f);
  EXPECT_EQ(ReadFloat(kSaved + 44), 9.0f);
  EXPECT_EQ(ReadFloat(kSaved + 52), 8.0f);
}

TEST_F(RigMovesTest, AMoveBeginsOnTheCurrentBlockAndKeepsTheFirstInitialCopy) {
  PlantVec(kCtx + 32, {1, 1, 1});
  PlantFloat(kCurrent + 56, 6.5f);
  PlantU8(kRecord + 118, 0xFE);
  PlantVec(kScratch, {3, 4, 0});
  vectors::kBeginRigMoveTo(kCtx, kScratch);
  EXPECT_EQ(ReadU8(kRecord + 118), 0);
  EXPECT_EQ(ReadU32(kRecord + 96), 1u);
  EXPECT_EQ(ReadU8(kRecord + 117) & 0x06, 0x06);
  EXPECT_EQ(ReadFloat(kInitial + 56), 6.5f);  // the current block copied once
  for (uint32_t block : {kCurrent, kSaved}) {
    EXPECT_EQ(ReadFloat(block + 24), 5.0f);
    EXPECT_EQ(ReadFloat(block + 28), 5.0f);
    EXPECT_EQ(ReadFloat(block + 40), 3.0f);
    EXPECT_EQ(ReadFloat(block + 48), 4.0f);
  }
  EXPECT_EQ(ReadU32(kCtx + 12), kSaved);
  EXPECT_EQ(spots_, 1);
  ExpectVec(kRecord + 16, {1, 1, 1}, 0);
  ExpectVec(kRecord + 28, {3, 4, 0}, 0);
  // A second move keeps the initial copy of the first.
  PlantFloat(kCurrent + 56, 7.5f);
  vectors::kBeginMoveToSpot(kCtx, kScratch);
  EXPECT_EQ(ReadFloat(kInitial + 56), 6.5f);
}

TEST_F(RigMovesTest, TheConstraintUpdatesInPlaceAndFallsBackToTheGoal) {
  PlantVec(kRecord + 28, {0, 0, 0});  // the goal
  PlantVec(kCtx + 32, {0, 0, 5});
  PlantU8(kCtx + 144, 1);
  struct Case {
    V3 pivot, spot;
    uint8_t flag;
    uint16_t tuning;
    V3 want;
  };
  const Case cases[] = {
      {{10, 0, 0}, {3, 4, 0}, 1, 0, {3, 0, 0}},        // an axis: the exact projection
      {{1, 1, 0}, {1, 0, 0}, 1, 0, {0.5f, 0.25f, 0}},  // in place, not (0.5, 0.5, 0)
      {{10, 0, 0}, {3, 4, 0}, 0, 0, {0, 0, 0}},        // no constrain flag
      {{10, 0, 0}, {3, 4, 0}, 1, 0x0008, {0, 0, 0}},   // the option flag
      {{10, 0, 0}, {0, 0, 0}, 1, 0, {0, 0, 0}},        // standing on the goal
      {{0, 0, 0}, {3, 4, 0}, 1, 0, {0, 0, 0}},         // the pivot on the goal
      {{1e-30f, 0, 0}, {3, 4, 0}, 1, 0, {0, 0, 0}},    // too near the goal to square
  };
  for (const Case& k : cases) {
    PlantVec(kRecord + 28, {0, 0, 0});
    PlantVec(kCtx + 80, k.pivot);
    PlantVec(kCtx + 104, {k.pivot.x + 1, k.pivot.y, k.pivot.z});
    PlantVec(kCtx + 44, k.spot);
    PlantU8(kCtx + 144, k.flag);
    PlantU16(kTuning + 124, k.tuning);
    vectors::kConstrainRigMove(kCtx);
    ExpectVec(kCtx + 44, k.want, 1e-6f);
    ExpectVec(kRecord + 28, k.want, 1e-6f);
    ExpectVec(kCtx + 172, {k.want.x, k.want.y, k.want.z - 5}, 1e-6f);
    const float dx = k.want.x - k.pivot.x, dy = k.want.y - k.pivot.y;
    EXPECT_NEAR(ReadFloat(kCurrent + 24), std::sqrt(dx * dx + dy * dy), 1e-5f);
    EXPECT_EQ(ReadFloat(kCurrent + 24), ReadFloat(kCurrent + 28));
  }
}

// Only the first of the three dot products fuses its sums: the second and third round every
// product and sum, which these inputs tell apart in the last bits of y and z.
TEST_F(RigMovesTest, TheConstraintFusesOnlyItsFirstDotProduct) {
  const V3 e{-8, 1, -8};
  const V3 start{-3.39f, -7.09f, 6.20f};
  PlantVec(kRecord + 28, {0, 0, 0});
  PlantVec(kCtx + 32, {0, 0, 0});
  PlantVec(kCtx + 80, e);
  PlantVec(kCtx + 44, start);
  PlantU8(kCtx + 144, 1);
  PlantU16(kTuning + 124, 0);
  vectors::kConstrainRigMove(kCtx);
  const float length = std::sqrt(std::fmaf(e.z, e.z, std::fmaf(e.y, e.y, e.x * e.x)));
  const float k = 1.0f / length;
  const float nx = e.x * k, ny = e.y * k, nz = e.z * k;
  V3 v = start;
  v.x = nx * std::fmaf(v.z, nz, std::fmaf(v.y, ny, v.x * nx));
  const float xy_y = v.x * nx + v.y * ny;
  v.y = ny * (xy_y + v.z * nz);
  const float xy_z = v.x * nx + v.y * ny;
  v.z = nz * (xy_z + v.z * nz);
  ExpectVec(kCtx + 44, v, 0);
  EXPECT_EQ(ReadU32(kCtx + 48), 0xBF0D9D49u);  // y: -0x1.1b3a92p-1 (fused: ...94p-1)
  EXPECT_EQ(ReadU32(kCtx + 52), 0x4080A461u);  // z: 0x1.0148c2p+2 (fused: ...c4p+2)
}

TEST_F(RigMovesTest, ACancelReturnsToIdleOnTheInitialBlock) {
  PlantU32(kRecord + 96, 1);
  PlantU8(kRecord + 117, 0x0A);
  PlantFloat(kInitial + 56, 2.5f);
  PlantFloat(kCurrent + 56, 9.0f);
  PlantFloat(kSaved + 56, 9.0f);
  vectors::kCancelRigMove(kCtx);
  EXPECT_EQ(ReadU32(kRecord + 96), 0u);
  EXPECT_EQ(ReadFloat(kCurrent + 56), 2.5f);
  EXPECT_EQ(ReadFloat(kSaved + 56), 2.5f);
  EXPECT_EQ(ReadU8(kRecord + 117) & 0x0C, 0x04);
  EXPECT_GE(spots_, 1);
}

TEST_F(RigMovesTest, TheMoveLimitHoldsOnlyForARelocationPastItsLimit) {
  PlantU16(kTuning + 72, 5);  // limit 5 x 1 x 2 = 10
  PlantFloat(kTickLength, 2.0f);
  PlantVec(kRecord + 16, {0, 0, 0});
  PlantVec(kRecord + 28, {4, 0, 0});  // goal distance 4, plus 0.5
  struct Case {
    uint32_t mode;
    float timer;
    uint8_t flags117;
    float x;
    uint32_t want;
  };
  const Case cases[] = {
      {0, 0, 0x08, 0, 1},     // no move
      {1, 10, 0x08, 0, 1},    // not below the limit
      {1, 0, 0x00, 0, 1},     // not a relocation
      {1, 0, 0x08, 4.5f, 0},  // exactly the goal distance plus the tolerance
      {1, 0, 0x08, 4.6f, 1},
  };
  for (const Case& k : cases) {
    PlantU32(kRecord + 96, k.mode);
    PlantFloat(kRecord + 112, k.timer);
    PlantU8(kRecord + 117, k.flags117);
    PlantVec(kScratch, {k.x, 0, 0});
    EXPECT_EQ(vectors::kCheckRigMoveLimit(kCtx, kScratch), k.want) << k.mode << " " << k.x;
  }
}

TEST_F(RigMovesTest, TheYawChaseStatesFollowTheTries) {
  PlantFloat(kTuning + 112, 0.25f);  // the angle step
  std::vector<float> tried;
  std::vector<uint32_t> answers;
  RegisterDouble<void(uint32_t, uint32_t)>(0x82254010, [this](uint32_t, uint32_t out) {
    for (uint32_t i = 0; i < 208; i += 4)
      PlantU32(out + i, ReadU32(kCtx + i));
  });
  RegisterDouble<void(uint32_t)>(0x82269580, [](uint32_t) {});
  RegisterDouble<void(uint32_t)>(0x8226A208, [&, this](uint32_t context) {
    tried.push_back(ReadFloat(ReadU32(context + 12) + 40));
    PlantVec(context + 44, {tried.back(), 0, 0});
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x8226C1C0, [&](uint32_t, uint32_t, uint32_t) {
        const uint32_t a = answers.empty() ? 1 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
      });
  struct Case {
    uint8_t state;
    float d;
    std::vector<uint32_t> rejects;
    uint8_t want;
    size_t want_tries;
  };
  const Case cases[] = {
      {0xFE, 1.0f, {0}, 0xFE, 0},                           // blocked stays blocked
      {0, 0.1f, {0}, 1, 1},                                 // accepted: 1 for d > 0
      {0, -0.1f, {0}, 0xFF, 1},   {1, 0.1f, {1}, 0xFE, 1},  // refused while turning
      {0, 0.1f, {1}, 0xFE, 1},     // refused, and the step covers what is left
      {0, 3.0f, {1, 0}, 0xFF, 2},  // refused, backed off and accepted: 0xFF for d > 0
      {0, 3.0f, {1, 1}, 0xFE, 2},
  };
  for (const Case& k : cases) {
    tried.clear();
    answers = k.rejects;
    PlantU8(kRecord + 118, k.state);
    PlantFloat(kRecord + 92, 0.0f);
    PlantFloat(kCtx + 120, 1.0f);
    PlantFloat(kCtx + 124, k.d);
    vectors::kChaseRigYaw(kCtx);
    EXPECT_EQ(ReadU8(kRecord + 118), k.want) << int{k.state} << " " << k.d;
    EXPECT_EQ(tried.size(), k.want_tries);
    if (k.want != 0xFE && !tried.empty()) ExpectVec(kCtx + 44, {tried.back(), 0, 0}, 0);
  }
  // A turn whose difference changed sign since it was idle starts again from idle (the stepped
  // yaw tried as it is, the new difference kept) unless a half turn less the step is left.
  const struct {
    float d;
    uint8_t want;
    float want_tried;
    float want_idle;
  } restarts[] = {{0.1f, 1, 1.0f, 0.1f}, {3.0f, 0xFF, 7.0f, -0.5f}};
  RegisterDouble<float(uint32_t)>(0x8226AC30, [](uint32_t) { return 7.0f; });  // backed off
  for (const auto& k : restarts) {
    tried.clear();
    answers = {0};
    PlantU8(kRecord + 118, 0xFF);
    PlantFloat(kRecord + 92, -0.5f);
    PlantFloat(kCtx + 120, 1.0f);
    PlantFloat(kCtx + 124, k.d);
    vectors::kChaseRigYaw(kCtx);
    EXPECT_EQ(ReadU8(kRecord + 118), k.want) << k.d;
    ASSERT_EQ(tried.size(), 1u);
    EXPECT_EQ(tried[0], k.want_tried);
    EXPECT_EQ(ReadFloat(kRecord + 92), k.want_idle);
  }
}

TEST_F(RigMovesTest, TheSweepRingStartsAlongItsOffsetTimesTheFirstRadius) {
  std::vector<std::pair<V3, V3>> segments;
  uint32_t blocked_at = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x8226B7C8, [&](uint32_t, uint32_t a, uint32_t b, uint32_t) {
        segments.emplace_back(Vec(a), Vec(b));
        return segments.size() == blocked_at ? 1u : 0u;
      });
  PlantVec(kScratch, {0, 0, 0});
  PlantVec(kScratch + 16, {10, 0, 0});
  const auto sweep = [&](int32_t rays, float ra, float rb) {
    segments.clear();
    return vectors::kSweepTestAroundSegment(kCtx, kScratch, kScratch + 16, ra, rb, rays, kRecord);
  };
  EXPECT_EQ(sweep(0, 1, 2), 0u);
  EXPECT_TRUE(segments.empty());
  EXPECT_EQ(sweep(-3, 1, 2), 0u);
  EXPECT_TRUE(segments.empty());
  EXPECT_EQ(sweep(1, 5, 6), 0u);  // the segment itself
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].first.y, 0.0f);
  EXPECT_EQ(sweep(4, 2, 3), 0u);
  ASSERT_EQ(segments.size(), 4u);
  // p = d x vertical = (0, -1, 0), times 2 once, then times 2 and 3 at the ends.
  EXPECT_NEAR(segments[0].first.y, -4.0f, 1e-5f);
  EXPECT_NEAR(segments[0].second.y, -6.0f, 1e-5f);
  EXPECT_NEAR(segments[0].second.x, 10.0f, 1e-5f);
  EXPECT_NEAR(segments[1].first.z, -4.0f, 1e-4f);  // a quarter turn about +x
  blocked_at = 2;
  EXPECT_EQ(sweep(4, 2, 3), 1u);
  EXPECT_EQ(segments.size(), 2u);
  // A vertical segment takes its offset from the second axis; a zero one tests only itself.
  blocked_at = 0;
  PlantVec(kScratch + 16, {0, 0, 10});
  EXPECT_EQ(sweep(4, 1, 1), 0u);
  for (const auto& s : segments)
    EXPECT_TRUE(Finite(s.first) && Finite(s.second));
  PlantVec(kScratch + 16, {0, 0, 0});
  EXPECT_EQ(sweep(4, 1, 1), 0u);
  EXPECT_EQ(segments.size(), 1u);
}

// The wide line test: while the motion steps run outside the scripts (the byte at 0x8283C43C),
// the follower's faded nodes (entries 0 .. count-1 of the state record's 20-byte entries at +384,
// the count at +584) start fading back in (direction byte +16 cleared) before the sweep; otherwise,
// or for a state record word naming no memory, they are left alone.
TEST_F(RigMovesTest, TheWideLineTestReleasesTheFadedNodesOnlyWhileTheStepsRun) {
  constexpr uint32_t kFades = kRecord + 384;
  const auto plant_fading = [this] {
    for (uint32_t i = 0; i < 3; ++i)
      PlantU8(kFades + 20 * i + 16, 1);
  };
  PlantU16(kRecord + 584, 2);
  PlantVec(kScratch, {0, 0, 0});
  PlantVec(kScratch + 16, {10, 0, 0});
  plant_fading();
  PlantU8(0x8283C43C, 0);
  EXPECT_EQ(vectors::kIsLineBlockedWide(kCtx, kScratch, kScratch + 16), 0u);
  EXPECT_EQ(ReadU8(kFades + 16), 1);
  PlantU8(0x8283C43C, 1);
  EXPECT_EQ(vectors::kIsLineBlockedWide(kCtx, kScratch, kScratch + 16), 0u);
  EXPECT_EQ(ReadU8(kFades + 16), 0);
  EXPECT_EQ(ReadU8(kFades + 36), 0);
  EXPECT_EQ(ReadU8(kFades + 56), 1);  // past the count
  plant_fading();
  PlantU32(kCtx + 8, 0x7FFF0000);
  EXPECT_EQ(vectors::kIsLineBlockedWide(kCtx, kScratch, kScratch + 16), 0u);
  EXPECT_EQ(ReadU8(kFades + 16), 1);
}

// The update's two spot-search steps (0x8226D080 when blocked, 0x8226D5A8 on request): a
// relocation on the owner's request needs both owner flags (+360 bits 0x01 and 0x02); one when the
// new position is blocked needs the position within B +32 of the pivot reference and marks its
// move at Q +117 bit 0x08.
TEST_F(RigMovesTest, TheRelocationsMoveOnRequestOrWhenBlockedAndOnlyTheSecondMarksItsMove) {
  std::vector<uint32_t> modes;
  int moves = 0;
  uint32_t blocked = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x8226CE08, [&](uint32_t, uint32_t out, uint32_t mode) {
        modes.push_back(mode);
        PlantVec(out, {7, 0, 0});
        return 1u;
      });
  RegisterDouble<void(uint32_t, uint32_t)>(0x8226C478, [&](uint32_t, uint32_t point) {
    EXPECT_EQ(ReadFloat(point), 7.0f);
    ++moves;
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x8226C1C0, [&](uint32_t, uint32_t, uint32_t mode) {
        EXPECT_EQ(mode, 3u);
        return blocked;
      });
  PlantU32(kRecord + 96, 0);  // idle
  PlantU8(kRecord + 116, 0);
  PlantU16(kSaved + 114, 0);
  PlantFloat(kSaved + 32, 10.0f);
  PlantVec(kCtx + 32, {1, 0, 0});
  PlantVec(kCtx + 68, {0, 0, 0});
  struct Case {
    const char* name;
    bool blocked_step;
    uint8_t owner;
    uint32_t rejected;
    uint16_t block_flags;
    int moves;
    std::vector<uint32_t> modes;
    uint8_t mark;
  };
  const Case cases[] = {
      {"request, first flag only", false, 0x01, 0, 0, 0, {}, 0},
      {"request, second flag only", false, 0x02, 0, 0, 0, {}, 0},
      {"request", false, 0x03, 0, 0, 1, {3}, 0},
      {"request, both sources", false, 0x03, 0, 0x0008, 1, {2}, 0},
      {"blocked", true, 0x01, 1, 0, 1, {3}, 0x08},
      {"not blocked", true, 0x01, 0, 0, 0, {}, 0},
      {"blocked, owner not flagged", true, 0x00, 1, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modes.clear();
    moves = 0;
    blocked = c.rejected;
    PlantU8(kMotion + 360, c.owner);
    PlantU16(kSaved + 114, c.block_flags);
    PlantU8(kRecord + 117, 0);
    if (c.blocked_step) {
      vectors::kSpotSearchStepA(kCtx);
    } else {
      vectors::kSpotSearchStepB(kCtx);
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(modes, c.modes);
    EXPECT_EQ(ReadU8(kRecord + 117) & 0x08, c.mark);
  }
  // A relocation clears the float at +100 and leaves the two after it as they are.
  PlantFloat(kRecord + 100, 5.0f);
  PlantFloat(kRecord + 104, 6.0f);
  PlantFloat(kRecord + 108, 8.0f);
  PlantU8(kMotion + 360, 0x03);
  vectors::kRelocateRigOnRequest(kCtx);
  EXPECT_EQ(ReadFloat(kRecord + 100), 0.0f);
  EXPECT_EQ(ReadFloat(kRecord + 104), 6.0f);
  EXPECT_EQ(ReadFloat(kRecord + 108), 8.0f);
  // A position farther from the pivot reference than B +32 is not relocated.
  blocked = 1;
  modes.clear();
  PlantU8(kMotion + 360, 0x01);
  PlantU16(kSaved + 114, 0);
  PlantVec(kCtx + 32, {11, 0, 0});
  vectors::kRelocateRigIfBlocked(kCtx);
  EXPECT_TRUE(modes.empty());
}

}  // namespace
}  // namespace tavo::test::script
