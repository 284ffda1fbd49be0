// The spark burst (id 2): its spark block, the random velocities, the fall and the fade, the draw
// of one billboard per spark, the release of the block at the reap, and hostile spark counts.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_sparks_fixture.h"

namespace tavo::test {
namespace {

class EffectsBehavioursSparksBurstTest : public EffectsBehavioursSparksFixture {
 protected:
  static constexpr uint32_t kSparks = 32;
  static constexpr uint32_t kAlpha = 36;
  static constexpr uint32_t kCount = 40;
  static constexpr uint32_t kSize = 44;

  // (f32)rand() * 2, then * RS - 1.0 fused.
  float Velocity() {
    const float scaled = static_cast<float>(NextRand()) * kTwo;
    return std::fma(scaled, kRs, -kOne);
  }
};

TEST_F(EffectsBehavioursSparksBurstTest, BuildsFliesFadesDrawsAndReleasesItsBlock) {
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 2.9f);
  ASSERT_NE(handle, 0u);
  uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kSparkTable);
  EXPECT_EQ(ReadU32(object + kCount), 2u);  // 2.9 truncated
  EXPECT_FLOAT_EQ(ReadFloat(object + kAlpha), k5DB8);
  EXPECT_FLOAT_EQ(ReadFloat(object + kSize), k5D9C);
  EXPECT_FLOAT_EQ(ReadFloat(object + 4), 10.0f);
  EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
  EXPECT_EQ(ReadU32(object + 0x1C) >> 24, 0u);
  const uint32_t sparks = ReadU32(object + kSparks);
  ASSERT_NE(sparks, 0u);
  EXPECT_EQ(effects::classes::EffectObjectDataSize(sparks), 64u);

  float velocity[2][3];
  for (auto& spark : velocity) {
    for (float& v : spark)
      v = Velocity();
  }
  uint32_t block = AddressOf(sparks);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t s = block + 32 * i;
    EXPECT_EQ(ReadFloat(s + 0), 1.0f);
    EXPECT_EQ(ReadFloat(s + 4), 2.0f);
    EXPECT_EQ(ReadFloat(s + 8), 3.0f);
    EXPECT_EQ(ReadFloat(s + 12), kOne);
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(ReadFloat(s + 16 + 4 * c), velocity[i][c]);
    EXPECT_EQ(ReadFloat(s + 28), kZero);
  }

  // One frame: each spark moves by its velocity times the delta, then falls.
  const float dt = 1.0f / 30.0f;
  RunFrame(kView);
  object = AddressOf(handle);
  block = AddressOf(sparks);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t s = block + 32 * i;
    EXPECT_EQ(ReadFloat(s + 0), 1.0f + velocity[i][0] * dt);
    EXPECT_EQ(ReadFloat(s + 4), 2.0f + velocity[i][1] * dt);
    EXPECT_EQ(ReadFloat(s + 8), 3.0f + velocity[i][2] * dt);
    EXPECT_EQ(ReadFloat(s + 24), velocity[i][2] - dt * kF424);
  }
  const float alpha = k5DB8 - dt * k5DB8;
  EXPECT_EQ(ReadFloat(object + kAlpha), alpha);
  const float size = k5D9C - dt * kHalf;
  EXPECT_EQ(ReadFloat(object + kSize), size);

  // The draw: the alpha once, then a billboard per spark.
  const auto alphas = CallsOf(kSetRenderAlpha);
  ASSERT_FALSE(alphas.empty());
  EXPECT_EQ(alphas.front().F(1), alpha);
  ASSERT_EQ(alphas.size(), 2u);  // the burst's, then the registry's restore
  EXPECT_EQ(alphas[1].F(1), 1.0f);
  const auto billboards = CallsOf(kPlainBillboard);
  ASSERT_EQ(billboards.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(billboards[i].R(3), block + 32 * i);
    EXPECT_EQ(billboards[i].R(4), kMaterial);
    EXPECT_EQ(billboards[i].F(1), size);
    EXPECT_EQ(billboards[i].F(2), size);
    EXPECT_EQ(billboards[i].R(7), kView);
    EXPECT_EQ(billboards[i].R(8), 1u);
  }

  // The alpha falls by the delta times its start each frame: finished after one unit of clock,
  // then reaped with its spark block.
  int frames = 1;
  while (ReadU32(kBehaviourCount) != 0 && frames < 60) {
    RunFrame(kView);
    ++frames;
  }
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(AddressOf(sparks), 0u);
}

TEST_F(EffectsBehavioursSparksBurstTest, SizeStopsAtItsFloorAndAPausedClockChangesNothing) {
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 1.0f);
  uint32_t object = AddressOf(handle);
  PlantFloat(object + kSize, 0.76f);
  RunFrame();
  object = AddressOf(handle);
  EXPECT_EQ(ReadFloat(object + kSize), k92EC);

  PlantFloat(kEffectFrameDelta, 0.0f);
  const uint32_t block = AddressOf(ReadU32(object + kSparks));
  const float x = ReadFloat(block);
  const float alpha = ReadFloat(object + kAlpha);
  RunFrame();
  object = AddressOf(handle);
  EXPECT_EQ(ReadFloat(AddressOf(ReadU32(object + kSparks))), x);
  EXPECT_EQ(ReadFloat(object + kAlpha), alpha);
}

TEST_F(EffectsBehavioursSparksBurstTest, AnAlphaReachingExactlyZeroFinishes) {
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 1.0f);
  const uint32_t object = AddressOf(handle);
  const float dt = 1.0f / 30.0f;
  PlantFloat(object + kAlpha, dt * k5DB8 + 0.001f);
  effects::behaviours::kUpdateSparkSpray(object);
  EXPECT_GT(ReadFloat(object + kAlpha), 0.0f);
  EXPECT_EQ(ReadU32(object + 0x1C) >> 24, 0u);
  PlantFloat(object + kAlpha, dt * k5DB8);  // falls to exactly 0.0
  effects::behaviours::kUpdateSparkSpray(object);
  EXPECT_EQ(ReadFloat(object + kAlpha), 0.0f);
  EXPECT_EQ(ReadU32(object + 0x1C) >> 24, 1u);
}

// Hostile counts: the float truncated to 64 bits (low word kept), 0 raised to 1, and a block the
// heap cannot hold refused as a full heap (no wrapped small block).
struct CountCase {
  float value;
  uint32_t count;
  bool allocated;
};

class EffectsBehavioursSparksBurstCountTest : public EffectsBehavioursSparksBurstTest,
                                              public ::testing::WithParamInterface<CountCase> {};

TEST_P(EffectsBehavioursSparksBurstCountTest, CountIsTruncatedAndBounded) {
  const CountCase c = GetParam();
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, c.value);
  ASSERT_NE(handle, 0u);
  const uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object + kCount), c.count);
  const uint32_t sparks = ReadU32(object + kSparks);
  EXPECT_EQ(sparks != 0, c.allocated);
  EXPECT_EQ(ReadU32(object + 0x1C) >> 24, c.allocated ? 0u : 1u);
  EXPECT_FLOAT_EQ(ReadFloat(object + kAlpha), k5DB8);
  EXPECT_FLOAT_EQ(ReadFloat(object + kSize), k5D9C);
  if (c.allocated) {
    EXPECT_EQ(effects::classes::EffectObjectDataSize(sparks), 32u * c.count);
  }
  // Two frames: a burst without a block is reaped without a draw; the others draw every spark.
  RunFrame(kView);
  if (!c.allocated) {
    EXPECT_TRUE(CallsOf(kPlainBillboard).empty());
    EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  } else {
    EXPECT_EQ(CallsOf(kPlainBillboard).size(), c.count);
  }
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  if (sparks != 0) {
    EXPECT_EQ(AddressOf(sparks), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSparksBurstCounts, EffectsBehavioursSparksBurstCountTest,
    ::testing::Values(CountCase{2.9f, 2, true}, CountCase{0.5f, 1, true}, CountCase{0.0f, 1, true},
                      CountCase{-0.5f, 1, true},
                      CountCase{std::numeric_limits<float>::quiet_NaN(), 1, true},
                      CountCase{100.0f, 100, true},
                      CountCase{std::numeric_limits<float>::infinity(), 0xFFFFFFFFu, false},
                      CountCase{-1.0f, 0xFFFFFFFFu, false}, CountCase{1e30f, 0xFFFFFFFFu, false},
                      CountCase{134217728.0f, 0x08000000u, false},  // 2^27: 32x wraps to 0
                      CountCase{134217744.0f, 0x08000010u, false},  // 2^27 + 16: wraps to 512
                      CountCase{32768.0f, 32768u, false}));         // 1 MiB: above the largest

TEST_F(EffectsBehavioursSparksBurstTest, MovingHeapKeepsTheBurstsFieldsAndFreesTheBlock) {
  effects::classes::ScopedEffectHeapMoving moving;
  // Another object first, so the burst's block moves at the spark block's allocation.
  const uint32_t other = Spawn(2, kPosition, kSecond, kMaterial, 3.0f);
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 4.0f);
  ASSERT_NE(other, 0u);
  ASSERT_NE(handle, 0u);
  uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object + kCount), 4u);
  const uint32_t sparks = ReadU32(object + kSparks);
  ASSERT_NE(sparks, 0u);
  EXPECT_EQ(effects::classes::EffectObjectDataSize(sparks), 128u);
  EXPECT_FLOAT_EQ(ReadFloat(object + kAlpha), k5DB8);
  EXPECT_FLOAT_EQ(ReadFloat(object + kSize), k5D9C);
  EXPECT_EQ(ReadU32(object + 0x1C) >> 24, 0u);

  effects::behaviours::kReleaseSparkBurst(object);
  object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object + kSparks), 0u);
  EXPECT_EQ(AddressOf(sparks), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(object + kAlpha), k5DB8);
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

TEST_F(EffectsBehavioursSparksBurstTest, ARestartInPlaceGivesBackTheOldBlock) {
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 3.0f);
  const uint32_t first = ReadU32(AddressOf(handle) + kSparks);
  ASSERT_NE(first, 0u);
  // The factory's reuse mode starts the same burst again, a hundred times.
  PlantU32(0x8288D5B8, 1);
  PlantU32(0x8288D5BC, handle);
  for (int i = 0; i < 100; ++i)
    Spawn(2, kPosition, kSecond, kMaterial, 5.0f);
  PlantU32(0x8288D5B8, 0);
  const uint32_t object = AddressOf(handle);
  const uint32_t last = ReadU32(object + kSparks);
  EXPECT_EQ(AddressOf(first), 0u);
  ASSERT_NE(last, 0u);
  EXPECT_EQ(effects::classes::EffectObjectDataSize(last), 160u);
  EXPECT_EQ(ReadU32(object + kCount), 5u);
  // The burst and its one block are all the heap holds (the heap's object count), and the burst
  // is the one live behaviour.
  EXPECT_EQ(ReadU32(0x829A3E18), 2u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(AddressOf(last), 0u);
}

// A spark word forged to the burst's own handle or to another live behaviour's handle names no
// spark block: the update writes nothing over it, the draw shows nothing and the release frees
// nothing.
TEST_F(EffectsBehavioursSparksBurstTest, ForgedWordNamingABehaviourIsNoSparkBlock) {
  for (const bool own : {true, false}) {
    const uint32_t burst = Spawn(2, kPosition, kSecond, kMaterial, 2.0f);
    const uint32_t other = Spawn(2, kPosition, kSecond, kMaterial, 2.0f);
    ASSERT_NE(burst, 0u);
    ASSERT_NE(other, 0u);
    const uint32_t target = own ? burst : other;
    PlantU32(AddressOf(burst) + kSparks, target);
    // A spark's position (+0..+11) and fall (+24) are what an update would write.
    constexpr uint32_t kWritten[] = {0, 4, 8, 24};
    uint32_t before[4];
    for (uint32_t i = 0; i < 4; ++i) before[i] = ReadU32(AddressOf(target) + kWritten[i]);
    RunFrame(kView);
    ASSERT_NE(AddressOf(target), 0u) << own;
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(ReadU32(AddressOf(target) + kWritten[i]), before[i]) << own << " " << i;
    }
    effects::behaviours::kReleaseSparkBurst(AddressOf(burst));
    EXPECT_NE(AddressOf(target), 0u) << own;
    EXPECT_EQ(ReadU32(AddressOf(target)), kSparkTable) << own;
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "") << own;
    effects::behaviours::kDestroyAllEffectBehaviours();
  }
}

TEST_F(EffectsBehavioursSparksBurstTest, ForgedSparkHandleDrawsAndMovesNothing) {
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 2.0f);
  uint32_t object = AddressOf(handle);
  const uint32_t sparks = ReadU32(object + kSparks);
  PlantU32(object + kSparks, 0x7777);  // no such block
  PlantU32(object + kCount, 0xFFFFFFFF);
  RunFrame(kView);
  EXPECT_TRUE(CallsOf(kPlainBillboard).empty());
  object = AddressOf(handle);
  PlantU32(object + kSparks, sparks);  // the real block back, with a count beyond it
  RunFrame(kView);
  EXPECT_EQ(CallsOf(kPlainBillboard).size(), 2u);
  effects::behaviours::kDestroyAllEffectBehaviours();
}

}  // namespace
}  // namespace tavo::test
