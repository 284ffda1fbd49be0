// The fading sprite classes through the factory and the registry: the fade-in-out sprite (id 17),
// the delayed fade sprite (id 27) and the fading streak sprite (id 31): start, updates and draws
// with the recorded drawing calls, the finish in the draw and the release.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/sprites/sprites_api.h"
#include "effects_behaviours_sprites_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

class EffectsBehavioursSpritesFadeTest : public EffectsBehavioursSpritesFixture {};

TEST_F(EffectsBehavioursSpritesFadeTest, FadeInOutSpriteFadesInHoldsFadesOutAndEnds) {
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
  PlantVector(kSecond, 2.0f, 0.5f, 0.5f);  // size, hold, fade-out
  PlantFloat(kEffectClock, 7.0f);
  const uint32_t h = Spawn(17, kPosition, kSecond, kMaterial, 0.5f);  // fade-in 0.5
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadU32(o), kFadeInOutTable);
  EXPECT_EQ(ReadFloat(o + 4), 7.0f);
  EXPECT_EQ(ReadFloat(o + 8), 1.0f);
  EXPECT_EQ(ReadFloat(o + 20), 1.0f);
  EXPECT_EQ(ReadU32(o + 24), kMaterial);
  EXPECT_EQ(ReadFloat(o + 32), 2.0f);
  EXPECT_EQ(ReadFloat(o + 36), 1.0f);  // hold end = hold + fade-in
  EXPECT_EQ(ReadFloat(o + 40), 0.5f);
  EXPECT_EQ(ReadFloat(o + 44), 0.5f);
  EXPECT_EQ(ReadFloat(o + 48), 0.0f);
  EXPECT_EQ(ReadFloat(o + 52), 255.0f);
  EXPECT_EQ(ReadFloat(o + 60), 0.0f);
  EXPECT_EQ(ReadFloat(o + 64), 510.0f);
  EXPECT_EQ(ReadFloat(o + 68), 510.0f);

  // Frame 1: alpha 0 x 0 = 0: drawn as nothing and, its fade-out not begun, not ended.
  RunFrame(kView);
  EXPECT_EQ(AddressOf(h), o);
  EXPECT_EQ(ReadFloat(o + 52), 0.0f);
  EXPECT_TRUE(DrawnBy(kPlainBillboard).empty());
  // 2: 510 x 0.25; 3-5: hold; 6: (0.5 - 0.25) x 510; 7: alpha 0 after the fade-out: ended.
  EXPECT_EQ(RunUntilGone(h), 6);
  const std::vector<Drawn> draws = DrawnBy(kPlainBillboard);
  const std::vector<float> alphas = {127.5f, 255.0f, 255.0f, 255.0f, 127.5f};
  ASSERT_EQ(draws.size(), alphas.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].alpha, alphas[i]);
    EXPECT_EQ(draws[i].call.R(3), o + 8);
    EXPECT_EQ(draws[i].call.R(4), kMaterial);
    EXPECT_EQ(draws[i].call.F(1), 2.0f);
    EXPECT_EQ(draws[i].call.F(2), 2.0f);
    EXPECT_EQ(draws[i].call.R(7), kView);
    EXPECT_EQ(draws[i].call.R(8), 1u);
  }
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

TEST_F(EffectsBehavioursSpritesFadeTest, FadeInOutSpriteWithoutFadeInStartsAtFullAlpha) {
  PlantVector(kSecond, 3.0f, 0.0f, 0.0f);  // no hold, no fade-out
  const uint32_t h = Spawn(17, kPosition, kSecond, kMaterial, 0.0f);
  const uint32_t o = AddressOf(h);
  EXPECT_EQ(ReadFloat(o + 64), 0.0f);  // rates untouched
  EXPECT_EQ(ReadFloat(o + 68), 0.0f);
  // Frame 1: t = 0 is neither below the fade-in nor past the hold: full alpha. Frame 2: past
  // the hold, alpha (0 - 0.25) x 0: the first draw after the fade-in ends it.
  EXPECT_EQ(RunUntilGone(h), 2);
  const std::vector<Drawn> draws = DrawnBy(kPlainBillboard);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].alpha, 255.0f);
  EXPECT_EQ(draws[0].call.F(1), 3.0f);
}

TEST_F(EffectsBehavioursSpritesFadeTest, DelayedFadeSpriteHoldsThenFadesAndEndsInTheDraw) {
  PlantVector(kPosition, -1.0f, 0.5f, 2.0f);
  PlantVector(kSecond, 2.0f, 0.5f, 0.5f);  // size, delay, fade time
  const uint32_t h = Spawn(27, kPosition, kSecond, kMaterial, 9.75f);  // id 9: frame 3
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadU32(o), kDelayedFadeTable);
  EXPECT_EQ(ReadFloat(o + 32), 2.0f);
  EXPECT_EQ(ReadFloat(o + 36), 0.5f);
  EXPECT_EQ(ReadFloat(o + 40), 0.5f);
  EXPECT_EQ(ReadFloat(o + 44), 0.0f);
  EXPECT_EQ(ReadFloat(o + 48), 255.0f);
  EXPECT_EQ(ReadFloat(o + 52), 0.0f);
  EXPECT_EQ(ReadU32(o + 56), 3u);

  // Ages 0, 0.25, 0.5 are not past the delay; at 0.75 the fade: 255 x (0.25 / 0.5); then 0.
  EXPECT_EQ(RunUntilGone(h), 5);
  const std::vector<Drawn> draws = DrawnBy(kTexRectBillboard);
  const std::vector<float> alphas = {255.0f, 255.0f, 255.0f, 127.5f};
  ASSERT_EQ(draws.size(), alphas.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].alpha, alphas[i]);
    EXPECT_EQ(draws[i].call.R(3), o + 8);
    EXPECT_EQ(draws[i].call.R(4), kMaterial);
    EXPECT_EQ(draws[i].call.F(1), 2.0f);
    EXPECT_EQ(draws[i].call.F(2), 3.0f);    // 1.5 x size
    EXPECT_EQ(draws[i].call.F(3), 0.75f);   // frame 3's origin
    EXPECT_EQ(draws[i].call.F(4), 0.0f);
    EXPECT_EQ(draws[i].call.F(5), 1.25f);   // u + 0.5
    EXPECT_EQ(draws[i].call.F(6), 0.125f);  // v + 0.125
    EXPECT_EQ(draws[i].stack[0], kView);
    EXPECT_EQ(draws[i].stack[1], 1u);
  }
}

struct FrameCase {
  float value;
  uint32_t frame;
};

TEST_F(EffectsBehavioursSpritesFadeTest, DelayedFadeSpritePicksTheFirstMatchingFrame) {
  // Frame ids 0, 3, 6, 9, 12, 6, 18, ... 33 (word 5 repeats 6).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<FrameCase> cases = {
      {6.0f, 2},     // the first of two matches
      {33.9f, 11},   // truncated toward zero
      {-3.5f, 0},    // -3 matches none
      {1000.0f, 0},  // none
      {0.0f, 0},     // word 0
      {nan, 0},      // the most negative 64-bit value, low word 0: word 0
      {inf, 0},      // low word 0xFFFFFFFF: none
      {12.0f, 4},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.value);
    const uint32_t o = AddressOf(Spawn(27, kPosition, kSecond, kMaterial, c.value));
    ASSERT_NE(o, 0u);
    EXPECT_EQ(ReadU32(o + 56), c.frame);
  }
}

TEST_F(EffectsBehavioursSpritesFadeTest, DelayedFadeSpriteWithAFrameOutsideTheTableDrawsFrameZero) {
  PlantVector(kSecond, 1.0f, 5.0f, 1.0f);
  for (const uint32_t frame : {12u, 0xFFFFFFFFu, 0x40000000u}) {
    SCOPED_TRACE(frame);
    drawn_.clear();
    const uint32_t h = Spawn(27, kPosition, kSecond, kMaterial, 0.0f);
    PlantU32(AddressOf(h) + 56, frame);  // object data gone wrong
    RunFrame(kView);
    bh::kDestroyAllEffectBehaviours();
    const std::vector<Drawn> draws = DrawnBy(kTexRectBillboard);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].call.F(3), 0.0f);
    EXPECT_EQ(draws[0].call.F(4), 0.0f);
    EXPECT_EQ(draws[0].call.F(5), 0.5f);
    EXPECT_EQ(draws[0].call.F(6), 0.125f);
  }
}

TEST_F(EffectsBehavioursSpritesFadeTest, DelayedFadeSpriteWithAZeroDelayFadesFromTheSecondUpdate) {
  PlantVector(kSecond, 1.0f, 0.0f, 1.0f);
  const uint32_t o = AddressOf(Spawn(27, kPosition, kSecond, kMaterial, 0.0f));
  bh::kUpdateDelayedFadeSprite(o);  // age 0 is not past the delay 0
  EXPECT_EQ(ReadFloat(o + 48), 255.0f);
  EXPECT_EQ(ReadFloat(o + 44), 0.25f);
  bh::kUpdateDelayedFadeSprite(o);
  EXPECT_EQ(ReadFloat(o + 52), 0.25f);
  EXPECT_EQ(ReadFloat(o + 48), 255.0f * 0.75f);
  EXPECT_EQ(ReadFloat(o + 44), 0.5f);
}

TEST_F(EffectsBehavioursSpritesFadeTest, FadingSpriteDrawsAStreakDownToItsLowerEndAndFades) {
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
  PlantVector(kSecond, 2.0f, 0.5f, 0.5f);  // size, hold, fade time
  const uint32_t h = Spawn(31, kPosition, kSecond, kMaterial, 1.5f);  // drop
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadU32(o), kFadingTable);
  EXPECT_EQ(ReadFloat(o + 56), 1.0f);
  EXPECT_EQ(ReadFloat(o + 60), 2.0f);
  EXPECT_EQ(ReadFloat(o + 64), 1.5f);
  EXPECT_EQ(ReadFloat(o + 68), 1.0f);
  EXPECT_EQ(ReadFloat(o + 44), 0.0f);
  EXPECT_EQ(ReadFloat(o + 48), 255.0f);
  EXPECT_EQ(ReadFloat(o + 52), 0.0f);

  EXPECT_EQ(RunUntilGone(h), 5);
  const std::vector<Drawn> draws = DrawnBy(kStreak);
  const std::vector<float> alphas = {255.0f, 255.0f, 255.0f, 127.5f};
  ASSERT_EQ(draws.size(), alphas.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].call.R(3), o + 56);
    EXPECT_EQ(draws[i].call.R(4), o + 8);
    EXPECT_EQ(draws[i].call.R(5), kMaterial);
    EXPECT_EQ(draws[i].call.F(1), 2.0f);
    EXPECT_EQ(draws[i].call.F(2), 1.0f);
    EXPECT_EQ(draws[i].call.F(3), alphas[i]);
    EXPECT_EQ(draws[i].call.F(4), alphas[i]);
    EXPECT_EQ(draws[i].call.R(9), 0u);
  }
  const std::vector<Call> animated = CallsOf(kAnimateMaterial);
  ASSERT_EQ(animated.size(), 4u);
  EXPECT_EQ(animated[0].R(3), kMaterial);
}

TEST_F(EffectsBehavioursSpritesFadeTest, FadingSpriteRestartedByTheReuseModeStartsANewHold) {
  PlantVector(kSecond, 2.0f, 0.25f, 1.0f);
  const uint32_t h = Spawn(31, kPosition, kSecond, kMaterial, 0.0f);
  for (int i = 0; i < 3; ++i) RunFrame(kView);
  ASSERT_LT(ReadFloat(AddressOf(h) + 48), 255.0f);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, h);
  PlantVector(kSecond, 5.0f, 1.0f, 1.0f);
  Spawn(31, kPosition, kSecond, kMaterial, 0.0f);
  PlantU32(kReuseFlag, 0);
  const uint32_t o = AddressOf(h);
  EXPECT_EQ(ReadFloat(o + 32), 5.0f);
  EXPECT_EQ(ReadFloat(o + 44), 0.0f);
  EXPECT_EQ(ReadFloat(o + 48), 255.0f);
  EXPECT_EQ(ReadFloat(o + 52), 0.0f);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
}

}  // namespace
}  // namespace tavo::test
