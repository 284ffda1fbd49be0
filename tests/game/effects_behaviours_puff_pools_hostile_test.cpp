// Hostile data for the two puff pools and the sprite burst: frame steps, frame periods, spawn
// floats and element floats that are NaN, infinite, huge or negative, zero directions, and a
// re-start (reuse mode) that hands the start function an object smaller than its class. Nothing
// may write outside the object (the effect heap is checked after every case), loop or crash.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_puff_pools_fixture.h"

namespace tavo::test {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kReuseFlag = 0x8288D5B8, kReuseHandle = 0x8288D5BC;
constexpr uint32_t kClusterSize = 0x23C, kTrailElementSize = 0x200, kElements = 0x40;

struct FloatCase {
  const char* name;
  float delta;   // the effect frame step
  float period;  // the engine's frame period
  float value;   // the spawn's float
  float dx, dy, dz;
};

class EffectsBehavioursPuffPoolsHostileTest : public EffectsBehavioursPuffPoolsFixture,
                                              public ::testing::WithParamInterface<FloatCase> {
 protected:
  uint32_t SpawnId(uint32_t id, float value, float dx, float dy, float dz) {
    PlantVector(kPosition, 1, 2, 3);
    PlantVector(kDirection, dx, dy, dz);
    return Spawn(id, kPosition, kDirection, kMaterial, value);
  }
};

TEST_P(EffectsBehavioursPuffPoolsHostileTest, FloatsNeverLeaveTheRings) {
  const FloatCase& c = GetParam();
  PlantFloat(kEffectFrameDelta, c.delta);
  PlantFloat(kFramePeriod, c.period);
  for (const uint32_t id : {15u, 16u}) {
    for (int i = 0; i < 4; ++i) SpawnId(id, c.value, c.dx, c.dy, c.dz);
  }
  for (int frame = 0; frame < 4; ++frame) {
    RunFrame(kPass);
    SpawnId(15, c.value, c.dx, c.dy, c.dz);
    SpawnId(16, c.value, c.dx, c.dy, c.dz);
  }
  for (const uint32_t word : {kPoolHandleWord, kTrailHandleWord}) {
    const uint32_t object = AddressOf(ReadU32(word));
    if (object == 0) continue;
    const uint32_t stride = word == kPoolHandleWord ? kClusterSize : kTrailElementSize;
    for (uint32_t e = 0; e < 100; ++e) {
      EXPECT_LE(ReadU32(object + kElements + stride * e + 0x1FC), 5u) << word << " " << e;
    }
    for (uint32_t ring = 0; ring < 2; ++ring) {
      EXPECT_LE(ReadU32(object + 0x28 + 4 * ring), 50u);
      EXPECT_LT(ReadU32(object + 0x30 + 4 * ring), 50u);
      EXPECT_LT(ReadU32(object + 0x38 + 4 * ring), 50u);
    }
  }
  // Per frame at most both pools' 100 elements of 36 puffs each.
  EXPECT_LE(billboards_.size(), 4u * 2u * 100u * 36u);
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursPuffPoolsHostileFloats, EffectsBehavioursPuffPoolsHostileTest,
    ::testing::Values(FloatCase{"NanStep", kNan, 0.125f, 1.0f, 0, 3, 4},
                      FloatCase{"InfiniteStep", kInf, 0.125f, 1.0f, 0, 3, 4},
                      FloatCase{"HugeStep", 1e30f, 0.125f, -1.0f, 0, 3, 4},
                      FloatCase{"NegativeStep", -1.0f, 0.125f, 1.0f, 0, 3, 4},
                      FloatCase{"StepTwoPow27", 134217728.0f, 1.0f, 1.0f, 0, 3, 4},
                      FloatCase{"ZeroPeriod", 0.125f, 0.0f, 1.0f, 0, 3, 4},
                      FloatCase{"NanPeriod", 0.125f, kNan, -1.0f, 0, 3, 4},
                      FloatCase{"NanValue", 0.125f, 0.125f, kNan, 0, 3, 4},
                      FloatCase{"InfiniteValue", 0.125f, 0.125f, -kInf, 0, 3, 4},
                      FloatCase{"ZeroDirection", 0.125f, 0.0625f, 1.0f, 0, 0, 0},
                      FloatCase{"NanDirection", 0.125f, 0.0625f, 1.0f, kNan, 0, 1},
                      FloatCase{"HugeDirection", 0.125f, 0.0625f, -1.0f, 1e30f, -1e30f, kInf}),
    [](const ::testing::TestParamInfo<FloatCase>& row) { return std::string(row.param.name); });

class EffectsBehavioursPuffPoolsHostileElementTest : public EffectsBehavioursPuffPoolsFixture,
                                                     public ::testing::WithParamInterface<float> {
};

// Element sizes and alphas forged to NaN, infinities and huge values: the drift's table index,
// the growth and the blending stay finite work.
TEST_P(EffectsBehavioursPuffPoolsHostileElementTest, ForgedElementFloats) {
  const float forged = GetParam();
  PlantVector(kPosition, 1, 2, 3);
  PlantVector(kDirection, 0, 3, 4);
  PlantFloat(kFramePeriod, 0.03125f);  // ratio 4: later elements use extra groups
  for (int i = 0; i < 3; ++i) {
    Spawn(15, kPosition, kDirection, kMaterial, 1.0f);
    Spawn(16, kPosition, kDirection, kMaterial, 1.0f);
  }
  const uint32_t pool = AddressOf(ReadU32(kPoolHandleWord));
  const uint32_t trail = AddressOf(ReadU32(kTrailHandleWord));
  ASSERT_NE(pool, 0u);
  ASSERT_NE(trail, 0u);
  for (uint32_t e = 0; e < 3; ++e) {
    PlantFloat(pool + kElements + kClusterSize * e, forged);
    PlantFloat(pool + kElements + kClusterSize * e + 4, forged);
    PlantFloat(trail + kElements + kTrailElementSize * e, forged);
    PlantFloat(trail + kElements + kTrailElementSize * e + 4, forged);
  }
  for (int frame = 0; frame < 3; ++frame) RunFrame(kPass);
  EXPECT_LE(billboards_.size(), 3u * 2u * 50u * 36u);
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursPuffPoolsHostileElementFloats,
                         EffectsBehavioursPuffPoolsHostileElementTest,
                         ::testing::Values(kNan, kInf, -kInf, 1e30f, -1e30f, 134217728.0f));

// A re-start hands the start function the object of another, smaller class: nothing is written
// past that object's block.
class EffectsBehavioursPuffPoolsHostileReuseTest : public EffectsBehavioursPuffPoolsFixture,
                                                   public ::testing::WithParamInterface<uint32_t> {
};

TEST_P(EffectsBehavioursPuffPoolsHostileReuseTest, SmallObjectIsLeftAlone) {
  const uint32_t id = GetParam();
  const uint32_t small = effects::classes::kAllocEffectObject(0x20);
  const uint32_t after = effects::classes::kAllocEffectObject(0x40);
  ASSERT_NE(small, 0u);
  ASSERT_NE(after, 0u);
  for (uint32_t i = 0; i < 0x40; i += 4) PlantU32(AddressOf(after) + i, 0xA5A5A5A5u);
  PlantVector(kPosition, 1, 2, 3);
  PlantVector(kDirection, 0, 3, 4);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, small);
  Spawn(id, kPosition, kDirection, kMaterial, 1.0f);
  PlantU32(kReuseFlag, 0);
  // A later ordinary spawn may find the small object through a singleton word.
  Spawn(id, kPosition, kDirection, kMaterial, 1.0f);
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  for (uint32_t i = 0; i < 0x40; i += 4) {
    EXPECT_EQ(ReadU32(AddressOf(after) + i), 0xA5A5A5A5u) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursPuffPoolsHostileReuseIds,
                         EffectsBehavioursPuffPoolsHostileReuseTest,
                         ::testing::Values(15u, 16u, 26u));

// A spawn whose position or direction names no guest memory (0, or an unmapped address) reads
// zeros and writes nothing back, on a ring's first element and on a running ring alike.
class EffectsBehavioursPuffPoolsHostileVectorTest
    : public EffectsBehavioursPuffPoolsFixture,
      public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EffectsBehavioursPuffPoolsHostileVectorTest, VectorsNamingNoMemoryAreNotTouched) {
  const uint32_t id = GetParam();
  for (const uint32_t bad : {0u, 0x7FFF0000u}) {
    PlantVector(kPosition, 1, 2, 3);
    PlantVector(kDirection, 0, 3, 4);
    for (int i = 0; i < 3; ++i) {
      Spawn(id, bad, kDirection, kMaterial, 1.0f);
      Spawn(id, kPosition, bad, kMaterial, -1.0f);
      Spawn(id, bad, bad, kMaterial, 1.0f);
    }
    RunFrame(kPass);
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "") << id << " " << bad;
  }
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursPuffPoolsHostileVectorIds,
                         EffectsBehavioursPuffPoolsHostileVectorTest,
                         ::testing::Values(15u, 16u, 26u));

// The extra groups round the frame step's ratio to the nearest whole number: 1.5 gives two steps,
// one extra group; 2.5 gives three steps, two extra groups.
class EffectsBehavioursPuffPoolsRoundingTest : public EffectsBehavioursPuffPoolsFixture,
                                               public ::testing::WithParamInterface<int> {};

TEST_P(EffectsBehavioursPuffPoolsRoundingTest, RatioIsRoundedToNearest) {
  const int halves = GetParam();  // the ratio in halves
  PlantVector(kPosition, 1, 2, 3);
  PlantVector(kDirection, 0, 3, 4);
  Spawn(15, kPosition, kDirection, kMaterial, 1.0f);
  Spawn(16, kPosition, kDirection, kMaterial, 1.0f);
  PlantFloat(kFramePeriod, 0.0625f);
  PlantFloat(kEffectFrameDelta, 0.03125f * static_cast<float>(halves));
  PlantVector(kPosition, 1, 2, 3);
  PlantVector(kDirection, 0, 3, 4);
  Spawn(15, kPosition, kDirection, kMaterial, 1.0f);
  Spawn(16, kPosition, kDirection, kMaterial, 1.0f);
  const uint32_t expected = static_cast<uint32_t>((halves + 1) / 2) - 1;
  const uint32_t pool = AddressOf(ReadU32(kPoolHandleWord));
  const uint32_t trail = AddressOf(ReadU32(kTrailHandleWord));
  EXPECT_EQ(ReadU32(pool + kElements + kClusterSize + 0x1FC), expected);
  EXPECT_EQ(ReadU32(trail + kElements + kTrailElementSize + 0x1FC), expected);
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursPuffPoolsRoundingHalves,
                         EffectsBehavioursPuffPoolsRoundingTest, ::testing::Values(3, 5, 7));

}  // namespace
}  // namespace tavo::test
