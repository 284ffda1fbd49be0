// The combo display through the overlay entry: the digits of both numbers (exact and rolling,
// the 9 that turns into 0 as two sprites), the label, the level-3 backdrop under everything, the
// panel over everything, and what is not drawn. Window at (100, 50); layout as the fixture's:
// number 1's digits 16 x 32, number 0's 32 x 64, slot k at (32k, 32), row hidden at y -64.
#include <cstdint>

#include <gtest/gtest.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects_behaviours_combo_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

class EffectsBehavioursComboDisplayTest : public EffectsBehavioursComboFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursComboFixture::SetUp();
    Command(28, kNoAction, 0.0f, 0.0f);
    Command(29, kNoAction, 0.0f, 0.0f);
    PlantU32(kFlags, 1);
    PlantScore(1, 54321);  // digits 1, 2, 3, 4, 5 from the units
    PlantScore(0, 98760);  // 0, 6, 7, 8, 9
  }

  void Draw() {
    sprites_.clear();
    bh::kDrawComboOverlay(kTarget);
  }

  static void ExpectSprite(const Sprite& s, float l, float t, float r, float b, float u0, float u1,
                           float v0, float v1) {
    EXPECT_EQ(s.target, kTarget);
    EXPECT_EQ(s.material, kMaterial);
    EXPECT_FLOAT_EQ(s.left, l);
    EXPECT_FLOAT_EQ(s.top, t);
    EXPECT_FLOAT_EQ(s.right, r);
    EXPECT_FLOAT_EQ(s.bottom, b);
    EXPECT_FLOAT_EQ(s.u_start, u0);
    EXPECT_FLOAT_EQ(s.u_end, u1);
    EXPECT_FLOAT_EQ(s.v_start, v0);
    EXPECT_FLOAT_EQ(s.v_end, v1);
  }
  // Number 1's exact digit d in slot 5 + i (row -14: bounce 0 + (-64 + 50)).
  static void ExpectNumberOneDigit(const Sprite& s, uint32_t i, uint32_t d) {
    const float left = 100.0f + 32.0f * static_cast<float>(5 + i);
    const float u = 0.0625f * static_cast<float>(d);
    ExpectSprite(s, left, 18.0f, 100.0f + (32.0f * static_cast<float>(5 + i) + 16.0f), 50.0f, u,
                 u + 0.0625f, 0.5f, 0.625f);
  }
  // Number 0's exact digit d in slot i (row 50).
  static void ExpectNumberZeroDigit(const Sprite& s, uint32_t i, uint32_t d) {
    const float left = 100.0f + 32.0f * static_cast<float>(i);
    const float u = 0.0625f * static_cast<float>(d);
    ExpectSprite(s, left, 82.0f, 100.0f + (32.0f * static_cast<float>(i) + 32.0f), 146.0f, u,
                 u + 0.0625f, 0.5f, 0.625f);
  }
  static void ExpectLabel(const Sprite& s, float u0, float u1) {
    ExpectSprite(s, 356.0f, -14.0f, 484.0f, 50.0f, u0, u1, 0.25f, 0.5f);
  }
  static void ExpectPanel(const Sprite& s) {
    ExpectSprite(s, 100.0f, 50.0f, 356.0f, 114.0f, 0.0f, 0.5f, 0.0f, 0.25f);
  }
};

TEST_F(EffectsBehavioursComboDisplayTest, WithoutCombosBothNumbersShowTheirDigits) {
  Draw();
  ASSERT_EQ(sprites_.size(), 12u);
  EXPECT_FLOAT_EQ(render_alpha_, kAlpha);
  for (uint32_t i = 0; i < 5; ++i)
    ExpectNumberOneDigit(sprites_[i], i, i + 1);
  ExpectLabel(sprites_[5], 0.5f, 0.75f);
  const uint32_t zero_digits[] = {0, 6, 7, 8, 9};
  for (uint32_t i = 0; i < 5; ++i)
    ExpectNumberZeroDigit(sprites_[6 + i], i, zero_digits[i]);
  ExpectPanel(sprites_[11]);
}

TEST_F(EffectsBehavioursComboDisplayTest, TheBouncesAndTheRowMoveTheirSprites) {
  PlantFloat(kBounce, 3.0f);
  PlantFloat(kBounce + 4, -2.0f);
  PlantFloat(kRows + 20, 64.0f);
  PlantU32(kLabelIndex, 2);
  Draw();
  ASSERT_EQ(sprites_.size(), 12u);
  // Number 1's row: -2 + (64 + 50) = 112.
  EXPECT_FLOAT_EQ(sprites_[0].top, 144.0f);
  EXPECT_FLOAT_EQ(sprites_[0].bottom, 176.0f);
  // The label: 50 + (-2 + 64).
  ExpectSprite(sprites_[5], 356.0f, 112.0f, 484.0f, 176.0f, 0.75f, 1.0f, 0.25f, 0.5f);
  EXPECT_FLOAT_EQ(sprites_[6].top, 85.0f);  // 3 + 50 + 32
  EXPECT_FLOAT_EQ(sprites_[11].top, 53.0f);
  EXPECT_FLOAT_EQ(sprites_[11].bottom, 117.0f);
}

TEST_F(EffectsBehavioursComboDisplayTest, LevelThreeDrawsTheBackdropFirst) {
  const struct {
    uint32_t level;
    size_t sprites;
  } cases[] = {{0, 12}, {1, 12}, {2, 12}, {3, 13}, {0xFFFFFFFF, 13}};
  PlantRect(kBackdropRect, 1.0f, 2.0f, 3.0f, 4.0f);
  for (const auto& c : cases) {
    PlantU32(Window(1) + 0x48, c.level);
    Draw();
    ASSERT_EQ(sprites_.size(), c.sprites) << c.level;
    if (c.sprites == 13) {
      ExpectSprite(sprites_[0], 1.0f, 2.0f, 3.0f, 4.0f, 0.125f, 0.25f, 0.625f, 0.75f);
    }
    ExpectPanel(sprites_.back());
  }
}

TEST_F(EffectsBehavioursComboDisplayTest, RollingWheelsShiftAndSplitTheirCells) {
  PlantFloat(kMeter + 4, 0.5f);
  const float values[] = {8.25f, 9.5f, 9.0f, -0.5f, 12.0f};
  for (uint32_t i = 0; i < 5; ++i)
    PlantFloat(kShown + 20 + 4 * i, values[i]);
  Draw();
  ASSERT_EQ(sprites_.size(), 14u);  // 1 + 2 + 2 + 2 + none for 12.0, label, 5, panel
  const float l5 = 100.0f + 160.0f, r5 = 100.0f + (160.0f + 16.0f);
  // 8.25: digit 8, shifted by a quarter pitch (0.0625).
  ExpectSprite(sprites_[0], l5, 18.0f, r5, 50.0f, 0.5f, 0.5625f, 0.4375f, 0.5625f);
  // 9.5: split at half the height (row -14 + (32 + 16)); c = 0.5.
  const float l6 = 100.0f + 192.0f, r6 = 100.0f + (192.0f + 16.0f);
  ExpectSprite(sprites_[1], l6, 18.0f, r6, 34.0f, 0.0f, 1.0f, 0.5f + 0.5f * kPitch,
               (0.5f + 0.125f) - kSeam);
  ExpectSprite(sprites_[2], l6, 34.0f, r6, 50.0f, 0.5625f, 0.625f, 0.5f,
               (0.5f + kSeam) + 0.5f * kPitch);
  // 9.0: an empty first sprite; c = 1.
  const float l7 = 100.0f + 224.0f, r7 = 100.0f + (224.0f + 16.0f);
  ExpectSprite(sprites_[3], l7, 18.0f, r7, 18.0f, 0.0f, 1.0f, 0.5f + kPitch,
               (0.5f + 0.125f) - kSeam);
  ExpectSprite(sprites_[4], l7, 18.0f, r7, 50.0f, 0.5625f, 0.625f, 0.5f, (0.5f + kSeam) + kPitch);
  // -0.5 wraps once to 9.5.
  const float l8 = 100.0f + 256.0f, r8 = 100.0f + (256.0f + 16.0f);
  ExpectSprite(sprites_[5], l8, 18.0f, r8, 34.0f, 0.0f, 1.0f, 0.5f + 0.5f * kPitch,
               (0.5f + 0.125f) - kSeam);
  ExpectLabel(sprites_[7], 0.5f, 0.75f);
  ExpectNumberZeroDigit(sprites_[8], 0, 0);  // number 0 has no combo
  ExpectPanel(sprites_[13]);
}

TEST_F(EffectsBehavioursComboDisplayTest, OutOfRangeDataDrawsNoSpriteForIt) {
  PlantU32(kDigits + 20, 12);              // number 1's units digit
  PlantU32(kDigits + 20 + 4, 0xFFFFFFFF);  // its tens digit
  PlantU32(kLabelIndex, 7);
  PlantU32(0x8200F978, 1000);  // number 0's slot count
  PlantU32(0x8200F97C, 2);     // number 1's
  Draw();
  // Number 1: none of its two slots; no label; number 0: five digits; the panel.
  ASSERT_EQ(sprites_.size(), 6u);
  ExpectNumberZeroDigit(sprites_[0], 0, 0);
  ExpectPanel(sprites_[5]);
}

TEST_F(EffectsBehavioursComboDisplayTest, NothingIsDrawnWithTheSwitchOffOrForSelectorZero) {
  PlantU32(Window(1) + 0x48, 3);
  PlantU32(kFlags, 0);
  Draw();
  EXPECT_TRUE(sprites_.empty());
  PlantU32(kFlags, 1);
  sprites_.clear();
  bh::kDrawComboDisplay(Window(0), kTarget);
  EXPECT_TRUE(sprites_.empty());
}

TEST_F(EffectsBehavioursComboDisplayTest, TheOverlayDrawsOnlyAWindowItsHandleResolves) {
  const uint32_t handle = ReadU32(kHandles + 4);
  PlantU32(kHandles + 4, 0);
  Draw();
  EXPECT_TRUE(sprites_.empty());
  PlantU32(kHandles + 4, 0x4321);  // no such object
  Draw();
  EXPECT_TRUE(sprites_.empty());
  PlantU32(kHandles + 4, handle);
  bh::kResetComboWindow(AddressOf(handle));
  Draw();  // the old window is still alive, but its handle word is clear
  EXPECT_TRUE(sprites_.empty());
  EXPECT_NE(AddressOf(handle), 0u);
}

// A whole life through the registry: built, started, two frames with a rolling units wheel drawn
// after each, the end of the combo, the release.
TEST_F(EffectsBehavioursComboDisplayTest, ALifeThroughTheRegistryDrawsTheRollingWheel) {
  PlantScore(1, 0);
  PlantFloat(kThreshold, 100.0f);  // the level stays 1
  PlantFloat(kThreshold + 4, 200.0f);
  Command(28, kZero, 0.0f, 0.0f);      // the display on
  Command(29, kZero, -1.0f, 0.0f);     // number 1 shown at once: row 64, wobble 1
  Command(29, kNoAction, 0.0f, 2.0f);  // meter 0.5, roll rate 4: 1.0 per frame
  ASSERT_EQ(ReadU32(kState), 2u);

  RunFrame();
  EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4), 0.25f);
  EXPECT_FLOAT_EQ(ReadFloat(kShown + 20), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kPending + 20), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kBounce + 4), 1.0f);  // no bounce amplitude, the wobble's 1.0
  Draw();
  ASSERT_EQ(sprites_.size(), 12u);
  // Row 1 + (64 + 50) = 115: the units wheel at 1.0 shows digit 1 unshifted.
  ExpectSprite(sprites_[0], 260.0f, 147.0f, 276.0f, 179.0f, 0.0625f, 0.125f, 0.5f, 0.625f);

  RunFrame();  // the meter runs out: the wheels show the score, 2
  EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kShown + 20), 2.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kBounce + 4), -0.5f);
  Draw();
  ASSERT_EQ(sprites_.size(), 12u);
  ExpectSprite(sprites_[0], 260.0f, 145.5f, 276.0f, 177.5f, 0.125f, 0.1875f, 0.5f, 0.625f);

  bh::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  Draw();
  EXPECT_TRUE(sprites_.empty());
}

}  // namespace
}  // namespace tavo::test
