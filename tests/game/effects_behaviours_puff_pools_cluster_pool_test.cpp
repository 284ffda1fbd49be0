// The puff cluster pool (id 15): built by the factory on the first spawn with its handle in the
// pool word, clusters added per ring with the anchors of a running ring written back to the
// caller, the update's growth, fade, drift and retirement, the draw newest first, the pool's end
// when both rings are empty and a fresh pool after the reap; bounded rings and walks.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects_behaviours_puff_pools_fixture.h"
#include "engine/game/engine_state_records.h"

namespace tavo::test {
namespace {

// Pool layout as the tests read it.
constexpr uint32_t kLiveCount0 = 0x28, kLiveCount1 = 0x2C, kCursor0 = 0x30, kCursor1 = 0x34;
constexpr uint32_t kTail0 = 0x38;
constexpr uint32_t kClusters = 0x40, kClusterSize = 0x23C;

class EffectsBehavioursPuffPoolsClusterPoolTest : public EffectsBehavioursPuffPoolsFixture {
 protected:
  uint32_t Cluster(uint32_t pool, uint32_t ring, uint32_t slot) const {
    return pool + kClusters + kClusterSize * (50 * ring + slot);
  }
  uint32_t SpawnPool(float x, float y, float z, float dx, float dy, float dz, float value) {
    PlantVector(kPosition, x, y, z);
    PlantVector(kDirection, dx, dy, dz);
    return Spawn(15, kPosition, kDirection, kMaterial, value);
  }
  uint32_t Pool() { return AddressOf(ReadU32(kPoolHandleWord)); }

  // Group 0 of a new cluster as the add builds it from rand draws r[0..8].
  struct Expected {
    float points[6][3];
    uint32_t flags[6];
    float drift[3];
  };
  static Expected Build(const float p[3], const float d[3], const std::vector<float>& r) {
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float inv = kOne / len;
    const float nx = d[0] * inv, ny = d[1] * inv, nz = d[2] * inv;
    const float za = r[0] * kSideRange * kRandScale + kSide;
    const float zb = r[1] * kSideRange * kRandScale + kSide;
    const float side[2][3] = {{ny * kSide, -nx * kSide, za}, {-ny * kSide, nx * kSide, zb}};
    Expected e{};
    e.drift[0] = kDriftScale * nx;
    e.drift[1] = kDriftScale * ny;
    e.drift[2] = r[2] * kLiftRange * kRandScale + kLift;
    for (int k = 0; k < 6; ++k) {
      const float t = r[3 + k] * kRandScale - kHalf;
      const float* o = side[k & 1];
      const float v[3] = {o[0] + t * nx, o[1] + t * ny, o[2] + t * nz};
      for (int c = 0; c < 3; ++c) e.points[k][c] = p[c] + v[c];
      e.flags[k] = v[2] < 0.0f ? 1 : 0;
    }
    return e;
  }
  void ExpectGroup(uint32_t cluster, uint32_t group, const Expected& e) {
    for (uint32_t k = 0; k < 6; ++k) {
      for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(ReadFloat(cluster + 0x14 + 72 * group + 12 * k + 4 * c), e.points[k][c])
            << "group " << group << " point " << k << " axis " << c;
      }
    }
  }
};

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, FirstSpawnBuildsThePoolAndStartsRingZero) {
  const uint32_t handle = SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(ReadU32(kPoolHandleWord), handle);
  const uint32_t pool = Pool();
  EXPECT_EQ(ReadU32(pool), kPoolVtable);
  EXPECT_EQ(ReadU32(pool + kLiveCount0), 1u);
  EXPECT_EQ(ReadU32(pool + kCursor0), 1u);
  EXPECT_EQ(ReadU32(pool + kLiveCount1), 0u);
  EXPECT_EQ(ReadFloat(pool + 8), 10.0f);
  EXPECT_EQ(ReadFloat(pool + 0x14), kOne);
  EXPECT_EQ(ReadU32(pool + 0x18), kMaterial);
  EXPECT_EQ(ReadFloat(pool + 4), 10.0f);  // the clock
  EXPECT_EQ(ReadFloat(kAnchors + 4), 20.0f);
  EXPECT_EQ(ReadFloat(kAnchors + 12), kOne);
  EXPECT_EQ(ReadFloat(kAnchorDirections + 8), 4.0f);

  const uint32_t c = Cluster(pool, 0, 0);
  EXPECT_EQ(ReadFloat(c), kInitialSize);
  EXPECT_EQ(ReadFloat(c + 4), kMarker);
  EXPECT_EQ(ReadFloat(c + 16), 30.0f);
  EXPECT_EQ(ReadU32(c + 0x1FC), 0u);
  const float p[3] = {10, 20, 30}, d[3] = {0, 3, 4};
  const Expected e = Build(p, d, RandFrom1(9));
  ExpectGroup(c, 0, e);
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(ReadU32(c + 0x1C4 + 4 * k), e.flags[k]);
  for (uint32_t v = 0; v < 2; ++v) {
    for (uint32_t a = 0; a < 3; ++a) EXPECT_EQ(ReadFloat(c + 0x1DC + 16 * v + 4 * a), e.drift[a]);
  }
}

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, NegativeValueStartsRingOne) {
  SpawnPool(1, 2, 3, 1, 0, 0, -0.5f);
  const uint32_t pool = Pool();
  EXPECT_EQ(ReadU32(pool + kLiveCount0), 0u);
  EXPECT_EQ(ReadU32(pool + kLiveCount1), 1u);
  EXPECT_EQ(ReadU32(pool + kCursor1), 1u);
  EXPECT_EQ(ReadFloat(kAnchors + 16), 1.0f);
  EXPECT_EQ(ReadFloat(Cluster(pool, 1, 0) + 8), 1.0f);
}

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, RunningRingWritesItsAnchorsBackToTheCaller) {
  const uint32_t handle = SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  const uint32_t second = SpawnPool(-5, -6, -7, 1, 0, 0, 0.25f);
  EXPECT_EQ(second, handle);  // the same pool is fed
  EXPECT_EQ(ReadFloat(kPosition), 10.0f);
  EXPECT_EQ(ReadFloat(kPosition + 8), 30.0f);
  EXPECT_EQ(ReadFloat(kDirection + 4), 3.0f);
  const uint32_t pool = Pool();
  EXPECT_EQ(ReadU32(pool + kLiveCount0), 2u);
  EXPECT_EQ(ReadU32(pool + 0x18), kMaterial);
  const uint32_t c = Cluster(pool, 0, 1);
  EXPECT_EQ(ReadFloat(c + 8), 10.0f);
  const float p[3] = {10, 20, 30}, d[3] = {0, 3, 4};
  ExpectGroup(c, 0, Build(p, d, RandFrom1(9, 9)));
}

// The extra groups of a cluster added to a running ring follow the frame step over the period.
struct ExtraCase {
  float period;
  uint32_t groups;
};
class EffectsBehavioursPuffPoolsClusterExtraTest
    : public EffectsBehavioursPuffPoolsClusterPoolTest,
      public ::testing::WithParamInterface<ExtraCase> {};

TEST_P(EffectsBehavioursPuffPoolsClusterExtraTest, GroupsFromTheFrameStep) {
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  PlantFloat(kFramePeriod, GetParam().period);
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  const uint32_t c = Cluster(Pool(), 0, 1);
  const uint32_t n = GetParam().groups;
  EXPECT_EQ(ReadU32(c + 0x1FC), n);
  // In-between centres lie on the way to the previous cluster (here at the same anchor), and the
  // extra groups repeat group 0's shape around them.
  const float p[3] = {10, 20, 30}, d[3] = {0, 3, 4};
  const Expected e = Build(p, d, RandFrom1(9, 9));
  for (uint32_t g = 0; g <= n; ++g) ExpectGroup(c, g, e);
  for (uint32_t j = 0; j < n; ++j) EXPECT_EQ(ReadFloat(c + 0x200 + 12 * j + 4), 20.0f);
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursPuffPoolsClusterExtra, EffectsBehavioursPuffPoolsClusterExtraTest,
    ::testing::Values(ExtraCase{0.125f, 0},     // ratio 1
                      ExtraCase{0.0625f, 1},    // ratio 2
                      ExtraCase{0.03125f, 3},   // ratio 4
                      ExtraCase{1.0f, 5},       // ratio 1/8: m = 0 gives 5
                      ExtraCase{0.0078125f, 5}  // ratio 16: above 5 is 5
                      ));

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, UpdatesGrowFadeDriftAndRetire) {
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  const uint32_t pool = Pool();
  const uint32_t c = Cluster(pool, 0, 0);
  const float before_z = ReadFloat(c + 0x14 + 8);
  const float drift_z = ReadFloat(c + 0x1DC + 8);
  std::vector<float> r = RandFrom1(3, 9);

  RunFrame(kPass);  // first update: growth draw only, alpha := full
  const float step_scale = kDelta * kStepScale;
  const float size1 =
      kInitialSize + (r[0] * kGrowthRange * kRandScale + kDriftScale) * kDelta * kGrowthScale;
  EXPECT_EQ(ReadFloat(c), size1);
  EXPECT_EQ(ReadFloat(c + 4), kFullAlpha);
  // alpha 1 * 1 * 128 = step 128: the table's entry 0, sine 0: factor = step scale.
  EXPECT_FLOAT_EQ(ReadFloat(c + 0x14 + 8), before_z + drift_z * step_scale);
  // Drawn after the update, with the pass word and 1.
  ASSERT_EQ(billboards_.size(), 6u);
  EXPECT_EQ(billboards_[0].centre, c + 0x14);
  EXPECT_EQ(billboards_[0].material, kMaterial);
  EXPECT_EQ(billboards_[0].width, size1);
  EXPECT_EQ(billboards_[0].pass, kPass);
  EXPECT_EQ(billboards_[0].word, 1u);
  EXPECT_EQ(billboards_[0].alpha, kFullAlpha);

  RunFrame(kPass);  // growth then fade
  const float size2 =
      size1 + (r[1] * kGrowthRange * kRandScale + kDriftScale) * kDelta * kGrowthScale;
  const float alpha2 =
      kFullAlpha - (r[2] * kFadeRange * kRandScale + kHalf) * kDelta * kPoolFadeScale;
  EXPECT_EQ(ReadFloat(c), size2);
  EXPECT_EQ(ReadFloat(c + 4), alpha2);

  // A spent cluster retires in the next update (no growth draw) and the pool ends with it.
  PlantFloat(c + 4, 0.0f);
  const float size_spent = ReadFloat(c);
  billboards_.clear();
  PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
  effects::behaviours::kUpdateEffectBehaviours();
  EXPECT_EQ(ReadFloat(c), size_spent);
  EXPECT_EQ(ReadU32(pool + kLiveCount0), 0u);
  EXPECT_EQ(ReadU32(pool + kTail0), 1u);
  EXPECT_EQ(ReadU8(pool + 0x1C), 1u);  // finished
  EXPECT_EQ(ReadU32(kPoolHandleWord), 0u);
  effects::behaviours::kDrawEffectBehaviours(kPass);
  EXPECT_TRUE(billboards_.empty());
  effects::behaviours::kReapFinishedEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);

  // The next spawn builds a fresh pool with all counters 0.
  const uint32_t fresh = SpawnPool(1, 1, 1, 1, 0, 0, 0.5f);
  EXPECT_NE(fresh, 0u);
  EXPECT_EQ(ReadU32(kPoolHandleWord), fresh);
  EXPECT_EQ(ReadU32(Pool() + kLiveCount0), 1u);
  EXPECT_EQ(ReadU32(Pool() + kTail0), 0u);
}

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, DrawGoesNewestFirstWithItsExtraGroups) {
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  PlantFloat(kFramePeriod, 0.0625f);  // one extra group for the second cluster
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  const uint32_t pool = Pool();
  effects::behaviours::kDrawEffectBehaviours(kPass);
  ASSERT_EQ(billboards_.size(), 18u);
  const uint32_t newest = Cluster(pool, 0, 1), oldest = Cluster(pool, 0, 0);
  for (uint32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(billboards_[i].centre, newest + 0x14 + 12 * i) << i;
    EXPECT_EQ(billboards_[i].alpha, kMarker);  // not updated yet
  }
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(billboards_[12 + i].centre, oldest + 0x14 + 12 * i);
  // The texture half follows the point's flag.
  PlantU32(oldest + 0x1C4 + 4 * 2, 1);
  billboards_.clear();
  effects::behaviours::kDrawEffectBehaviours(kPass);
  const Billboard& flagged = billboards_[14];
  EXPECT_EQ(flagged.v0, kZero);
  EXPECT_EQ(flagged.v1, kHalf);
  const Billboard& plain = billboards_[13];
  EXPECT_EQ(plain.u0, kZero);
  EXPECT_EQ(plain.v0, kHalf);
  EXPECT_EQ(plain.u1, kOne);
  EXPECT_EQ(plain.v1, kOne);
}

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, FullRingReplacesItsOldestCluster) {
  for (int i = 0; i < 51; ++i) SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  const uint32_t pool = Pool();
  EXPECT_EQ(ReadU32(pool + kLiveCount0), 50u);
  EXPECT_EQ(ReadU32(pool + kCursor0), 1u);
  EXPECT_EQ(ReadU32(pool + kTail0), 1u);
  effects::behaviours::kDrawEffectBehaviours(kPass);
  EXPECT_EQ(billboards_.size(), 50u * 6u);
}

TEST_F(EffectsBehavioursPuffPoolsClusterPoolTest, ForgedCountsAndIndicesStayInsideTheRings) {
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  const uint32_t pool = Pool();
  PlantU32(pool + kLiveCount0, 0xFFFFFFF0u);
  PlantU32(pool + kCursor0, 0x7FFFFFFFu);
  PlantU32(pool + kTail0, 0xFFFFFFFFu);
  PlantU32(Cluster(pool, 0, 0) + 0x1FC, 0xFFFFFFFFu);
  effects::behaviours::kDrawEffectBehaviours(kPass);
  EXPECT_LE(billboards_.size(), 50u * 36u);
  PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
  effects::behaviours::kUpdateEffectBehaviours();
  SpawnPool(10, 20, 30, 0, 3, 4, 0.5f);
  EXPECT_LT(ReadU32(pool + kCursor0), 50u);
}

}  // namespace
}  // namespace tavo::test
