// The ripple rings (id 23; the axis rings): construction and set-up through the factory, the
// main axis, the growth and fades of the four rings, the restart every period, the stop three
// periods long, the set-up's modes, and the two mirrored passes of the draw.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/rings/rings_api.h"
#include "effects_behaviours_rings_fixture.h"

namespace tavo::test {
namespace {

// The tests read the object by byte offset: 36 is the period timer, 40 the stop timer, 108 the
// main axis, 112 the index of the newest ring, 116 and 128 the two quad axes, and 140 the running
// flag.
class EffectsBehavioursRingsRippleTest : public EffectsBehavioursRingsFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursRingsFixture::SetUp();
    PlantFloat(0x820093AC, 4.0f);    // size scale
    PlantFloat(0x82009D20, 200.0f);  // fade-out start
    PlantFloat(0x8200F69C, 40.0f);   // fade-out per phase
    PlantFloat(0x82837EDC, 0.5f);    // growth per phase
    PlantFloat(0x82837ED8, 3.0f);    // drift per phase
    PlantFloat(0x82005D9C, 10.0f);   // the draw's side distance
    // Four of these frames make one period of 0.5. The step and its sums are exact in binary, so
    // the tests can compare floats with EXPECT_EQ.
    PlantFloat(kEffectFrameDelta, 0.125f);
    // A direction along z picks axis 2, so the drift shows up in z alone.
    PlantVec(kDirection, {0.0f, 0.0f, 1.0f});
  }
  uint32_t SpawnRings(float mode) { return Spawn(23, kPosition, kDirection, kMaterial, mode); }
  // Ring records are 16 bytes each from offset 44, so ring 3 starts at 92 and ends just before the
  // axis word at 108.
  static uint32_t Ring(uint32_t o, int k) { return o + 44 + 16 * k; }
  // State 0 marks the ring that is fading in, 1 a ring that is fading out, and 2 a ring that is
  // switched off.
  struct RingValues {
    float size, alpha, offset;
    uint32_t state;
  };
  void ExpectRing(uint32_t o, int k, RingValues v) {
    EXPECT_EQ(ReadFloat(Ring(o, k)), v.size) << k;
    EXPECT_EQ(ReadFloat(Ring(o, k) + 4), v.alpha) << k;
    EXPECT_EQ(ReadFloat(Ring(o, k) + 8), v.offset) << k;
    EXPECT_EQ(ReadU32(Ring(o, k) + 12), v.state) << k;
  }
};

TEST_F(EffectsBehavioursRingsRippleTest, ConstructionAndSetUp) {
  const uint32_t handle = SpawnRings(1.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadU32(o), 0x8200FB38u);
  EXPECT_EQ(ReadFloat(o + 32), 4.0f);
  EXPECT_EQ(ReadFloat(o + 36), 0.0f);
  EXPECT_EQ(ReadU32(o + 112), 0u);
  EXPECT_EQ(ReadU32(o + 140), 1u);
  EXPECT_EQ(ReadU32(o + 108), 2u);
  EXPECT_EQ(ReadU32(Ring(o, 0) + 12), 0u);
  for (int k = 1; k < 4; ++k)
    EXPECT_EQ(ReadU32(Ring(o, k) + 12), 1u);
  EXPECT_EQ(ReadFloat(o + 116), 1.0f);  // the double's first axis
  // Offset 132 is the y component of the second axis, which starts at 128.
  EXPECT_EQ(ReadFloat(o + 132), 1.0f);  // and its second
  EXPECT_EQ(ReadFloat(o + 8), 1.0f);
  EXPECT_EQ(ReadU32(o + 24), kMaterial);
  EXPECT_EQ(ReadFloat(o + 4), 10.0f);
}

TEST_F(EffectsBehavioursRingsRippleTest, TheMainAxisIsTheFirstNonZeroComponent) {
  struct Case {
    Vec direction;
    uint32_t axis;
  };
  // The second case shows that order decides, not magnitude: -2 in x wins over 5 in y. A zero
  // direction falls back to z.
  const Case cases[] = {{{1.0f, 0.0f, 0.0f}, 0},
                        {{-2.0f, 5.0f, 0.0f}, 0},
                        {{0.0f, 2.0f, 0.0f}, 1},
                        {{0.0f, 0.0f, 1.0f}, 2},
                        {{0.0f, 0.0f, 0.0f}, 2}};
  for (const Case& c : cases) {
    PlantVec(kDirection, c.direction);
    const uint32_t handle = SpawnRings(1.0f);
    EXPECT_EQ(ReadU32(AddressOf(handle) + 108), c.axis) << c.direction.x << c.direction.y;
  }
}

TEST_F(EffectsBehavioursRingsRippleTest, RingsGrowDriftAndFadeWithTheirPhase) {
  const uint32_t handle = SpawnRings(1.0f);
  RunFrame(kView);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadFloat(o + 36), 0.125f);
  // Phase is timer / period plus the ring's age, here 0.125 / 0.5 = 0.25. Size is 4 * (1 + 0.5 *
  // 0.25) = 4.5, drift 3 * 0.25 = 0.75, and the newest ring's alpha rises as 255 * 0.25 = 63.75.
  ExpectRing(o, 0, {4.5f, 63.75f, 0.75f, 0});
  // One period older, phase 1.25: size 4 * 1.625 = 6.5, alpha 200 - 40 * 1.25 = 150, drift 3.75.
  ExpectRing(o, 1, {6.5f, 150.0f, 3.75f, 1});
  ExpectRing(o, 2, {8.5f, 110.0f, 6.75f, 1});
  ExpectRing(o, 3, {10.5f, 70.0f, 9.75f, 1});
}

TEST_F(EffectsBehavioursRingsRippleTest, EveryPeriodTheOldestRingRestartsAsTheNewest) {
  const uint32_t handle = SpawnRings(1.0f);
  for (int frame = 0; frame < 3; ++frame)
    RunFrame(kView);
  // Drops the draws of the first three frames, so the eight quads counted below belong to the
  // restart frame.
  ClearRecords();
  RunFrame(kView);  // t = 0.5: restart
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadFloat(o + 36), 0.0f);
  // The index steps down and wraps from 0 to 3. Ring records stay in their slots, and the others
  // simply age by one period.
  EXPECT_EQ(ReadU32(o + 112), 3u);
  ExpectRing(o, 0, {6.0f, 160.0f, 3.0f, 1});
  ExpectRing(o, 1, {8.0f, 120.0f, 6.0f, 1});
  ExpectRing(o, 2, {10.0f, 80.0f, 9.0f, 1});
  ExpectRing(o, 3, {4.0f, 0.0f, 3.0f, 0});  // offset from position z
  // The draw: rings 3, 0, 1, 2 on the + side, then again on the - side, spread along z.
  const auto drawn = DrawnBy(kOrientedQuad);
  ASSERT_EQ(drawn.size(), 8u);
  // Each z is position 3 plus or minus (side distance 10 + ring offset): ring 1 gives 3 + 10 + 6 =
  // 19 and 3 - 10 - 6 = -13.
  const float z[] = {16.0f, 16.0f, 19.0f, 22.0f, -10.0f, -10.0f, -13.0f, -16.0f};
  const float size[] = {4.0f, 6.0f, 8.0f, 10.0f};
  const float alpha[] = {0.0f, 160.0f, 120.0f, 80.0f};
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(drawn[n].point.x, 1.0f);
    EXPECT_EQ(drawn[n].point.y, 2.0f);
    EXPECT_EQ(drawn[n].point.z, z[n]) << n;
    EXPECT_EQ(drawn[n].call.R(4), kMaterial);
    EXPECT_EQ(drawn[n].call.F(1), size[n % 4]);
    EXPECT_EQ(drawn[n].call.F(2), size[n % 4]);
    EXPECT_EQ(drawn[n].call.R(7), kView);
    EXPECT_EQ(drawn[n].call.R(8), 0u);
    EXPECT_EQ(drawn[n].call.R(9), o + 116);
    EXPECT_EQ(drawn[n].call.R(10), o + 128);
    EXPECT_EQ(alphas_[n], alpha[n % 4]) << n;
  }
}

TEST_F(EffectsBehavioursRingsRippleTest,
       StoppedTheRingsSwitchOffAndTheBehaviourEndsAfterThreePeriods) {
  const uint32_t handle = SpawnRings(0.0f);
  EXPECT_EQ(ReadU32(AddressOf(handle) + 140), 0u);
  for (int frame = 0; frame < 4; ++frame)
    RunFrame(kView);
  // Size and offset are compared with themselves, so this checks just the alpha of 0 and the state
  // of 2.
  ExpectRing(
      AddressOf(handle), 3,
      {ReadFloat(Ring(AddressOf(handle), 3)), 0.0f, ReadFloat(Ring(AddressOf(handle), 3) + 8), 2});
  // Eleven frames bring the stop timer to 1.375, one step short of the end, so the handle must
  // still resolve.
  for (int frame = 4; frame < 11; ++frame)
    RunFrame(kView);
  ASSERT_NE(AddressOf(handle), 0u);
  EXPECT_EQ(ReadFloat(AddressOf(handle) + 40), 11 * 0.125f);
  RunFrame(kView);  // stop timer 1.5: three periods
  EXPECT_EQ(AddressOf(handle), 0u);
}

TEST_F(EffectsBehavioursRingsRippleTest, SetUpModesSwitchALiveObject) {
  const uint32_t handle = SpawnRings(1.0f);
  RunFrame(kView);
  const uint32_t o = AddressOf(handle);
  // Mode 2 keeps ring 0 alone and switches the others off. It leaves the period timer at 0.125,
  // which the stop below relies on.
  effects::behaviours::kInitRippleRings(o, kPosition, kDirection, kMaterial, 2.0f);
  EXPECT_EQ(ReadU32(Ring(o, 0) + 12), 0u);
  for (int k = 1; k < 4; ++k)
    EXPECT_EQ(ReadU32(Ring(o, k) + 12), 2u);
  effects::behaviours::kInitRippleRings(o, kPosition, kDirection, kMaterial, 0.0f);
  EXPECT_EQ(ReadU32(o + 140), 0u);
  EXPECT_EQ(ReadFloat(o + 40), 0.125f);  // the stop timer takes the period timer
  effects::behaviours::kInitRippleRings(o, kPosition, kDirection, kMaterial, 1.0f);
  EXPECT_EQ(ReadU32(o + 140), 1u);
  // An unlisted mode leaves the running flag as the previous call set it.
  effects::behaviours::kInitRippleRings(o, kPosition, kDirection, kMaterial, 7.0f);
  EXPECT_EQ(ReadU32(o + 140), 1u);
}

TEST_F(EffectsBehavioursRingsRippleTest, ForgedIndicesStayInsideTheFourRings) {
  const uint32_t handle = SpawnRings(1.0f);
  // Both words are far outside their ranges, 0 to 3 for the ring index and 0 to 2 for the axis.
  PlantU32(AddressOf(handle) + 112, 0xFFFFFFF1u);
  PlantU32(AddressOf(handle) + 108, 77);
  // Five frames cross the period's end at the fourth, so the restart also runs from the forged
  // index. Each frame still draws 4 rings on 2 sides, 40 quads in all.
  for (int frame = 0; frame < 5; ++frame)
    RunFrame(kView);
  EXPECT_EQ(DrawnBy(kOrientedQuad).size(), 40u);
  EXPECT_LT(ReadU32(AddressOf(handle) + 112), 4u);
}

}  // namespace
}  // namespace tavo::test
