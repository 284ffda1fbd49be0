// The scaling sprite (id 18) and the material scroll (id 19) through the factory and the
// registry, with the scroll's easing curves.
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

class EffectsBehavioursSpritesScalingTest : public EffectsBehavioursSpritesFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursSpritesFixture::SetUp();
    // The material's stage-0 motion values: 0.75 and -0.5, mode 2.
    RegisterRawDouble(kGetUvMotion, [this](vdk::PPCContext& c, uint8_t*) {
      get_calls_.push_back({c.r3.u32, c.r4.u32, c.r5.u32, c.r6.u32, c.r7.u32});
      PlantU32(c.r5.u32, 2);
      PlantFloat(c.r6.u32, 0.75f);
      PlantFloat(c.r7.u32, -0.5f);
    });
  }
  // The values each motion write carried.
  std::vector<std::array<float, 2>> Written() const {
    std::vector<std::array<float, 2>> out;
    for (const Drawn& d : DrawnBy(kSetUvMotion)) {
      EXPECT_EQ(d.call.R(3), kMaterial);
      EXPECT_EQ(d.call.R(4), 0u);
      EXPECT_EQ(d.call.R(5), 2u);
      out.push_back({d.call.F(1), d.call.F(2)});
    }
    return out;
  }
  std::vector<std::array<uint32_t, 5>> get_calls_;
};

TEST_F(EffectsBehavioursSpritesScalingTest, ScalingSpriteGrowsToItsEndFactorAndEnds) {
  PlantVector(kPosition, 4.0f, 5.0f, 6.0f);
  PlantVector(kSecond, 2.0f, 1.0f, 3.0f);  // start size, duration, end factor
  const uint32_t h = Spawn(18, kPosition, kSecond, kMaterial, 9.0f);
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadU32(o), kScalingTable);
  EXPECT_EQ(ReadFloat(o + 32), 2.0f);
  EXPECT_EQ(ReadFloat(o + 36), 1.0f);
  EXPECT_EQ(ReadFloat(o + 40), 3.0f);
  EXPECT_EQ(ReadFloat(o + 44), 0.0f);
  EXPECT_EQ(ReadFloat(o + 48), 1.0f);
  EXPECT_EQ(ReadFloat(o + 52), 2.0f);

  // Elapsed 0: start size; then factor 1 + (e / 1) x 2 at e = 0.25 .. 1.25; 1.25 is past the
  // duration: elapsed back to 1, ended, that frame still drawn.
  EXPECT_EQ(RunUntilGone(h), 6);
  const std::vector<Drawn> draws = DrawnBy(kPlainBillboard);
  const std::vector<float> sizes = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  ASSERT_EQ(draws.size(), sizes.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].alpha, 255.0f);
    EXPECT_EQ(draws[i].call.R(3), o + 8);
    EXPECT_EQ(draws[i].call.R(4), kMaterial);
    EXPECT_EQ(draws[i].call.F(1), sizes[i]);
    EXPECT_EQ(draws[i].call.F(2), sizes[i]);
    EXPECT_EQ(draws[i].call.R(7), kView);
    EXPECT_EQ(draws[i].call.R(8), 1u);
  }
}

TEST_F(EffectsBehavioursSpritesScalingTest, ScalingSpriteUpdatesStepByStep) {
  struct Case {
    float end_factor;
    float factor_at_quarter;  // 1 + 0.25 x (end - 1)
  };
  for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.875f}, Case{-1.0f, 0.5f}}) {
    SCOPED_TRACE(c.end_factor);
    PlantVector(kSecond, 4.0f, 1.0f, c.end_factor);
    const uint32_t o = AddressOf(Spawn(18, kPosition, kSecond, kMaterial, 0.0f));
    bh::kUpdateScalingSprite(o);
    EXPECT_EQ(ReadFloat(o + 48), 1.0f);
    EXPECT_EQ(ReadFloat(o + 52), 4.0f);
    EXPECT_EQ(ReadFloat(o + 44), 0.25f);
    bh::kUpdateScalingSprite(o);
    EXPECT_EQ(ReadFloat(o + 48), c.factor_at_quarter);
    EXPECT_EQ(ReadFloat(o + 52), 4.0f * c.factor_at_quarter);
    EXPECT_EQ(ReadFloat(o + 44), 0.5f);
    EXPECT_EQ(ReadU8(o + 28), 0u);
  }
}

TEST_F(EffectsBehavioursSpritesScalingTest, ScalingSpriteHoldsItsElapsedAtTheDurationWhenItEnds) {
  PlantVector(kSecond, 4.0f, 1.0f, 2.0f);  // start size 4, duration 1, end factor 2
  const uint32_t o = AddressOf(Spawn(18, kPosition, kSecond, kMaterial, 0.0f));
  ASSERT_NE(o, 0u);
  // Elapsed 0 (skipped), 0.25, 0.5, 0.75, 1.0 (not above the duration): not ended.
  const std::vector<float> sizes = {4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(i);
    bh::kUpdateScalingSprite(o);
    EXPECT_EQ(ReadFloat(o + 52), sizes[i]);
    EXPECT_EQ(ReadU8(o + 28), 0u);
  }
  // Elapsed 1.25 is above it: factor 2.25, size 9, ended, elapsed back to 1.0 then + 0.25.
  bh::kUpdateScalingSprite(o);
  EXPECT_EQ(ReadFloat(o + 48), 2.25f);
  EXPECT_EQ(ReadFloat(o + 52), 9.0f);
  EXPECT_EQ(ReadU8(o + 28), 1u);
  EXPECT_EQ(ReadFloat(o + 44), 1.25f);
}

TEST_F(EffectsBehavioursSpritesScalingTest, MaterialScrollEasesBothChannelsAndEnds) {
  PlantVector(kPosition, 1.0f, 3.0f, 1.0f);  // channel 0: 1 -> 3, linear
  PlantVector(kSecond, 0.0f, 8.0f, 3.5f);    // channel 1: 0 -> 8, t to the third
  const uint32_t h = Spawn(19, kPosition, kSecond, kMaterial, 1.0f);  // duration 1
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadU32(o), kScrollTable);
  EXPECT_EQ(ReadFloat(o + 8), 1.0f);  // the position is channel 0's vector
  EXPECT_EQ(ReadFloat(o + 16), 1.0f);
  EXPECT_EQ(ReadFloat(o + 32), 0.0f);
  EXPECT_EQ(ReadFloat(o + 36), 1.0f);
  EXPECT_EQ(ReadFloat(o + 40), 1.0f);
  EXPECT_EQ(ReadFloat(o + 44), 0.75f);
  EXPECT_EQ(ReadFloat(o + 48), 1.0f);
  EXPECT_EQ(ReadFloat(o + 52), 3.0f);
  EXPECT_EQ(ReadU32(o + 60), 2u);
  EXPECT_EQ(ReadFloat(o + 64), -0.5f);
  EXPECT_EQ(ReadFloat(o + 68), 0.0f);
  EXPECT_EQ(ReadFloat(o + 72), 8.0f);
  EXPECT_EQ(ReadFloat(o + 76), 2.5f);
  EXPECT_EQ(ReadU32(o + 80), 3u);
  ASSERT_EQ(get_calls_.size(), 1u);
  EXPECT_EQ(get_calls_[0][0], kMaterial);
  EXPECT_EQ(get_calls_[0][1], 0u);
  EXPECT_NE(get_calls_[0][2], 0u);
  EXPECT_EQ(get_calls_[0][3], o + 44);
  EXPECT_EQ(get_calls_[0][4], o + 64);

  // First update: the start values; then t = 0.5, 0.75, 1.0 (the last one ends it).
  EXPECT_EQ(RunUntilGone(h), 4);
  const std::vector<std::array<float, 2>> expected = {
      {1.0f, 0.0f}, {2.0f, 1.0f}, {2.5f, 8.0f * 0.421875f}, {3.0f, 8.0f}};
  EXPECT_EQ(Written(), expected);
  EXPECT_TRUE(DrawnBy(kPlainBillboard).empty());
}

TEST_F(EffectsBehavioursSpritesScalingTest, MaterialScrollOfZeroDurationEndsWithoutWriting) {
  PlantVector(kPosition, 1.0f, 2.0f, 0.0f);
  PlantVector(kSecond, 1.0f, 2.0f, 0.5f);
  const uint32_t h = Spawn(19, kPosition, kSecond, kMaterial, 0.0f);
  const uint32_t o = AddressOf(h);
  EXPECT_EQ(ReadU8(o + 28), 1u);
  EXPECT_EQ(ReadFloat(o + 40), 1.0f);
  EXPECT_EQ(ReadU32(o + 60), 0u);  // easing 0.0: the saved value
  EXPECT_EQ(ReadU32(o + 80), 1u);  // easing 0.5: square root
  EXPECT_EQ(get_calls_.size(), 1u);
  EXPECT_EQ(RunUntilGone(h), 1);
  EXPECT_TRUE(Written().empty());
}

TEST_F(EffectsBehavioursSpritesScalingTest, MaterialScrollStopPutsTheSavedValuesBack) {
  PlantVector(kPosition, 0.0f, 1.0f, 1.0f);
  PlantVector(kSecond, 0.0f, 1.0f, 1.0f);
  const uint32_t h = Spawn(19, kPosition, kSecond, kMaterial, 2.0f);
  RunFrame(kView);
  RunFrame(kView);
  const uint32_t o = AddressOf(h);
  bh::kStopMaterialScroll(o);
  bh::kStopMaterialScroll(o);  // twice: the same values again
  EXPECT_EQ(ReadU8(o + 28), 1u);
  const std::vector<std::array<float, 2>> written = Written();
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[2], (std::array<float, 2>{0.75f, -0.5f}));
  EXPECT_EQ(written[3], (std::array<float, 2>{0.75f, -0.5f}));
  RunFrame(kView);  // finished: no update write, reaped
  EXPECT_EQ(AddressOf(h), 0u);
  EXPECT_EQ(Written().size(), 4u);
}

TEST_F(EffectsBehavioursSpritesScalingTest, MaterialScrollWithAHostilePowerOffsetEndsItsUpdate) {
  PlantVector(kPosition, 0.0f, 1.0f, 2.0f);  // channel 0: power easing, offset 1
  PlantVector(kSecond, 0.0f, 1.0f, 2.0f);
  const uint32_t h = Spawn(19, kPosition, kSecond, kMaterial, 4.0f);
  RunFrame(kView);
  const uint32_t o = AddressOf(h);
  PlantFloat(o + 56, -1.0f);      // taken as unsigned: about four billion multiplications
  PlantFloat(o + 76, 3e9f);       // low word 0xB2D05E00: some three billion multiplications
  PlantU32(o + 80, 0xFFFFFFFFu);  // an easing word beyond the four
  RunFrame(kView);  // t = 0.25 x 0.5: e = t for channel 0; t to a huge power is 0 for channel 1
  const std::vector<std::array<float, 2>> written = Written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1], (std::array<float, 2>{0.125f, 0.0f}));
}

TEST_F(EffectsBehavioursSpritesScalingTest, ScalingSpriteFromAVectorNamingNoMemoryReadsZeros) {
  const uint32_t o = AddressOf(Spawn(18, kPosition, 0xFFFFFFF8u, kMaterial, 0.0f));
  ASSERT_NE(o, 0u);
  EXPECT_EQ(ReadFloat(o + 32), 0.0f);
  EXPECT_EQ(ReadFloat(o + 36), 0.0f);
  EXPECT_EQ(ReadFloat(o + 40), 0.0f);
  EXPECT_EQ(ReadFloat(o + 48), 1.0f);
}

struct EaseCase {
  uint32_t easing;
  float power_offset;
  float t;
  float expected;
};

TEST_F(EffectsBehavioursSpritesScalingTest, MaterialScrollEasings) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<EaseCase> cases = {
      {0, 0.0f, 0.5f, 0.3f},        // the saved value
      {1, 0.0f, 0.25f, 0.5f},       // square root
      {2, 0.0f, 0.75f, 0.75f},      // t
      {3, 0.0f, 0.5f, 0.5f},        // n = 0
      {3, 0.99f, 0.5f, 0.5f},       // n = 0
      {3, 2.5f, 0.5f, 0.125f},      // n = 2: t cubed
      {3, 1.0f, 1.5f, 2.25f},       // n = 1
      {3, -1.0f, 0.5f, 0.5f},       // negative: counted as 0
      {3, -3e9f, 0.5f, 0.5f},       // negative: counted as 0
      {3, 1e30f, 0.5f, 0.0f},       // low word 0xFFFFFFFF: far below the smallest float
      {3, 3e9f, 1.0f, 1.0f},        // low word 0xB2D05E00: t = 1 stays 1
      {3, 4294967296.0f, 0.5f, 0.5f},  // low word 0
      {3, nan, 0.5f, 0.5f},         // low word 0
      {3, 5000.0f, 1.0f, 1.0f},     // t = 1 stays 1
      {3, 5000.0f, 0.5f, 0.0f},     // far below the smallest float
      {3, 200.0f, 2.0f, std::numeric_limits<float>::infinity()},  // 2 to the 201st
      {3, 2000.0f, -1.0f, -1.0f},   // -1 to the 2001st
      {3, 2001.0f, -1.0f, 1.0f},    // -1 to the 2002nd
      {3, 70000.0f, 0.0f, 0.0f},    // settled at once
      {3, 3e9f, -1.0f, -1.0f},      // never settles: bounded (an even count keeps -1)
      {7, 2.5f, 0.5f, 0.125f},      // a word beyond the four: the power rule
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.easing << " " << c.power_offset << " " << c.t);
    EXPECT_EQ(bh::EaseScrollChannel(c.easing, 0.3f, c.power_offset, c.t), c.expected);
  }
}

TEST_F(EffectsBehavioursSpritesScalingTest, MaterialScrollValueIsOneFusedMultiplyAdd) {
  PlantVector(kPosition, -1.0f, 0.000244140625f, 1.0f);  // channel 0: -1 -> 2^-12, linear
  PlantVector(kSecond, 0.0f, 1.0f, 1.0f);
  const uint32_t h = Spawn(19, kPosition, kSecond, kMaterial, 1.0f);
  const uint32_t o = AddressOf(h);
  ASSERT_NE(o, 0u);
  PlantFloat(o + 32, 0.75f + 0.000244140625f);  // elapsed: 1 + 2^-12 after this frame's 0.25
  PlantFloat(o + 36, 8.0f);                     // duration
  bh::kUpdateMaterialScroll(o);
  // t = 1 + 2^-12; (1 + 2^-12) x t - 1 = 2^-11 + 2^-24 held exactly by one rounding (two
  // roundings would lose the 2^-24).
  const std::vector<std::array<float, 2>> written = Written();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0][0], 0.00048828125f + 5.9604644775390625e-08f);
  EXPECT_EQ(written[0][1], 1.0f + 0.000244140625f);
}

}  // namespace
}  // namespace tavo::test
