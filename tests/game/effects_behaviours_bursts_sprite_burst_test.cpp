// The sprite burst (id 26): construction and start through the factory (puff directions from the
// clock, spark directions from rand()), the updates' reach curves, growth, spin, spark flight and
// fades, the draws of visible puffs and sparks with their texture rectangles, the end at age 1.0
// with the reap; the curve sampler; forged frame and variant words and a NaN age.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/bursts/bursts_api.h"
#include "effects_behaviours_class_fixture.h"
#include "engine/game/engine_state_records.h"

namespace tavo::test {
namespace {

// Follows a sprite burst of twelve puffs and twenty sparks from its creation by the factory to the
// reap, comparing its floats exactly with values worked out here. The set-up plants the guest
// constants, the sine table, the reach curves and the texture rectangles, then replaces both
// billboard routines with doubles that record each draw. Spawn fills the sprites, each Update
// moves the engine frame on and runs the registry's update, and the draw reads what the update
// left. The object's address is looked up again after updates. Later tests plant damaged frame,
// variant and age words to check the limits.
constexpr uint32_t kVtable = 0x8200FB8C;
constexpr uint32_t kSineTable = 0x82CA0000;
constexpr uint32_t kCentre = 0x82CA1000, kAim = 0x82CA1010;
constexpr uint32_t kMaterial = 0x4D415400, kView = 0x7777;
constexpr uint32_t kEvenCurve = 0x8200F6A4, kOddCurve = 0x8200F6CC;
constexpr uint32_t kPuffRects = 0x8200F6F8, kSparkRects = 0x8200F7B8;
constexpr uint32_t kRotatedBillboard = 0x821EB488, kBillboard = 0x821E9618;
// Offsets within the object: 12 puffs of 36 bytes run from 64 to 496, 20 sparks from 496 to 1216,
// and one variant word per spark follows. A sprite holds its size at 0, alpha at 4, angle at 8,
// centre at 12 and direction at 24.
constexpr uint32_t kPuffs = 64, kSparks = 496, kVariants = 1216, kSprite = 36;
constexpr float kScale = 2.0f, kDelta = 0.125f;

// Multiplies and adds without rounding the product first, then narrows to float. The plain a * b +
// c can differ in the last bit, and the tests compare floats for exact equality.
float Fused(float a, float b, float c) {
  return static_cast<float>(std::fma(static_cast<double>(a), static_cast<double>(b),
                                     static_cast<double>(c)));
}
// Cuts toward zero, so 2.75 gives 0.75 and -2.75 gives -0.75. The value must fit in a 32-bit
// integer.
float Fraction(float x) { return x - static_cast<float>(static_cast<int32_t>(x)); }

class EffectsBehavioursBurstsSpriteBurstTest : public EffectsBehavioursClassFixture {
 protected:
  // One record serves both routines. A puff leaves view at 0 and a spark leaves angle at 0, as
  // their routines lack that argument. The alpha is the render alpha at the moment of the call.
  struct Draw {
    bool puff;
    uint32_t centre, material;
    float w, h, u0, v0, u1, v1, angle;
    uint32_t view, word;
    float alpha;
  };

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    // Must be planted before a burst is spawned, as construction, updates and draws read them from
    // guest memory. Two tests below replace single entries to move a limit.
    const std::pair<uint32_t, float> constants[] = {
        {0x82005390, 0.0f},  {0x82005388, 1.0f},  {0x8200538C, 2.0f},   {0x820056A8, 0.5f},
        {0x8200F41C, 0.25f}, {0x82005DB8, 1.0f},  {0x82009F18, 1.0f / 32768.0f},
        {0x8200FB7C, 0.5f},  {0x8200FB78, 0.25f}, {0x8200938C, 1.0f},   {0x8200FA90, 512.0f},
        {0x8200FA98, 128.0f}, {0x820056A4, 0.125f}, {0x8200FBA4, 0.3f},  {0x8200FBA0, 0.5f},
        {0x820091D4, 9.0f},  {0x82009D88, 9.0f},  {0x82005DD0, 1.0f},   {0x8200FBB4, 0.5f},
        {0x8200FBB0, 2.0f},  {0x8200FBB8, 1.0f},  {0x82005D9C, 2.0f},   {0x82005DBC, -1.0f},
        {0x8200F470, 0.25f}, {0x8200FBAC, 0.5f},  {0x8200FBA8, 2.0f},   {0x8200F464, 1.0f},
        {0x8200F4F8, 0.5f},  {0x82009A80, 12.0f},
    };
    for (const auto& [address, value] : constants) PlantFloat(address, value);
    // This word points to the sine table; the table itself lies elsewhere.
    PlantU32(0x82837E90, kSineTable);
    // One full turn in 512 steps, so entry 128 is a quarter turn and holds 1.0.
    for (uint32_t i = 0; i < 512; ++i) {
      PlantFloat(kSineTable + 4 * i,
                 static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / 512.0)));
    }
    // Straight lines that are easy to check: the even curve gives i at entry i and the odd curve
    // 2i, so position 1.125 gives 1.125 and 2.25.
    for (uint32_t i = 0; i < 10; ++i) {
      PlantFloat(kEvenCurve + 4 * i, static_cast<float>(i));
      PlantFloat(kOddCurve + 4 * i, 2.0f * static_cast<float>(i));
    }
    for (uint32_t f = 0; f < 12; ++f) {
      // Every frame gets its own numbers: frame 3 holds 3.0, 3.5, 4.0 and 4.5, so a draw's
      // rectangle tells which frame was used.
      for (uint32_t c = 0; c < 4; ++c) PlantFloat(kPuffRects + 16 * f + 4 * c, f + 0.5f * c);
    }
    for (uint32_t v = 0; v < 4; ++v) {
      // Spark variants are told apart by tens: variant 2 holds 20 to 23.
      for (uint32_t c = 0; c < 4; ++c) PlantFloat(kSparkRects + 16 * v + 4 * c, 10.0f * v + c);
    }
    // An eighth is exact in binary, so ages add up without rounding and reach 1.0 exactly.
    PlantFloat(kEffectFrameDelta, kDelta);
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, float,
                            uint32_t)>(
        kRotatedBillboard, [this](uint32_t c, uint32_t m, float w, float h, float u0, float v0,
                                  float u1, float v1, float angle, uint32_t word) {
          draws_.push_back({true, c, m, w, h, u0, v0, u1, v1, angle, 0, word, render_alpha_});
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, float, float, float, float,
                            uint32_t, uint32_t)>(
        kBillboard, [this](uint32_t c, uint32_t m, float w, float h, float u0, float v0, float u1,
                           float v1, uint32_t view, uint32_t word) {
          draws_.push_back({false, c, m, w, h, u0, v0, u1, v1, 0.0f, view, word, render_alpha_});
          return 0u;
        });
  }

  // The aim (1, 0, 0.5) is repeated in ExpectedDirection, so the two must be changed together.
  uint32_t SpawnBurst() {
    PlantFloat(kCentre, 10.0f);
    PlantFloat(kCentre + 4, 20.0f);
    PlantFloat(kCentre + 8, 30.0f);
    PlantFloat(kAim, 1.0f);
    PlantFloat(kAim + 4, 0.0f);
    PlantFloat(kAim + 8, 0.5f);
    return Spawn(26, kCentre, kAim, kMaterial, kScale);
  }
  // The mask wraps the index both ways, so -1 reads entry 511.
  float Sine(int32_t k) const { return ReadFloat(kSineTable + 4 * (static_cast<uint32_t>(k) & 511)); }
  // Uses cos(k) = sin(quarter turn - k): k = 0 reads entry 128, which is 1.0.
  float Cosine(int32_t k) const {
    return ReadFloat(kSineTable + 4 * ((128u - static_cast<uint32_t>(k)) & 511));
  }
  // A sprite's direction from its seed, worked out here from the start's formula.
  void ExpectedDirection(float seed, bool spark, float out[3]) const {
    // Turns the seed into two fractions and then into table indices. The first puff's seed of 0.3
    // gives about 0.15 and 0.075, hence indices 76 and 19 from the first and 38 and 9 from the
    // second.
    const float g1 = Fraction(seed * 0.5f) * 1.0f, g2 = Fraction(seed * 0.25f) * 1.0f;
    const int32_t m1 = static_cast<int32_t>(512.0f * g1), n1 = static_cast<int32_t>(128.0f * g1);
    const int32_t m2 = static_cast<int32_t>(g2 * 512.0f), n2 = static_cast<int32_t>(128.0f * g2);
    const float sa = Sine(m1), x = Cosine(n1), sb = Sine(m2);
    // The one difference in the angles: a spark takes the sine of the negated index where a puff
    // takes the cosine.
    const float cb = spark ? Sine(-n2) : Cosine(n2);
    const float v[3] = {Fused(sa + x, sb, cb), Fused(-x, cb, Fused(-sa, cb, sb)), sa - x};
    // The squared length of the scatter vector, summed in this order of fused steps so that the
    // rounding agrees.
    const float l = Fused(v[0], v[0], Fused(v[2], v[2], v[1] * v[1]));
    const float aim[3] = {1.0f, 0.0f, 0.5f};
    float factor = 1.0f / std::sqrt(l);
    // Scatters sparks around the aim twice as widely as puffs.
    if (spark) factor = factor * 2.0f;
    // A zero length makes the factor infinite, so that case returns the bare vector, without the
    // aim.
    for (int c = 0; c < 3; ++c) out[c] = l != 0.0f ? aim[c] + v[c] * factor : v[c];
  }
  void ExpectVector(uint32_t address, const float v[3]) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadFloat(address + 4 * c), v[c]) << c;
  }
  // The counter has to move first: the registry updates once per engine frame and would skip a
  // second call with the same number.
  void Update() {
    PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
    effects::behaviours::kUpdateEffectBehaviours();
  }

  std::vector<Draw> draws_;
};

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, ConstructionAndStart) {
  const uint32_t handle = SpawnBurst();
  ASSERT_NE(handle, 0u);
  const uint32_t b = AddressOf(handle);
  EXPECT_EQ(ReadU32(b), kVtable);
  EXPECT_EQ(ReadU8(b + 28), 0u);
  EXPECT_EQ(ReadFloat(b + 8), 10.0f);
  EXPECT_EQ(ReadFloat(b + 20), 1.0f);
  EXPECT_EQ(ReadU32(b + 24), kMaterial);
  EXPECT_EQ(ReadFloat(b + 4), 10.0f);
  EXPECT_EQ(ReadU32(b + 32), 0u);  // no spawn override armed
  EXPECT_EQ(ReadFloat(b + 44), 0.5f);
  EXPECT_EQ(ReadFloat(b + 48), kScale);
  EXPECT_EQ(ReadFloat(b + 52), 0.0f);
  // Marks that no update has run yet. The first update clears it and starts the age at 0.
  EXPECT_EQ(ReadU32(b + 56), 1u);
  EXPECT_EQ(ReadU32(b + 60), 0u);

  // Puffs: seed = fma(frac(10.0), 0.125, 0.3), then +1 per puff; angle 0.5 per puff.
  float seed = Fused(0.0f, 0.125f, 0.3f);
  // The seed grows by repeated addition and not as 0.3 + k, because rounding at each step could
  // make the two differ in the last bit.
  for (uint32_t k = 0; k < 12; ++k, seed = seed + 1.0f) {
    const uint32_t p = b + kPuffs + kSprite * k;
    EXPECT_EQ(ReadFloat(p), kScale);
    EXPECT_EQ(ReadFloat(p + 4), 1.0f);
    EXPECT_EQ(ReadFloat(p + 8), 0.5f * k);
    EXPECT_EQ(ReadFloat(p + 16), 20.0f);
    float d[3];
    ExpectedDirection(seed, false, d);
    ExpectVector(p + 24, d);
  }
  // Sparks: seed = rand() * scale (the first draw after Srand(1): 41), then +1 per spark.
  seed = 41.0f * (1.0f / 32768.0f);
  // Sparks start at a quarter of the scale, 0.5, and with alpha 0, so they are not drawn until an
  // update raises it.
  for (uint32_t k = 0; k < 20; ++k, seed = seed + 1.0f) {
    const uint32_t s = b + kSparks + kSprite * k;
    EXPECT_EQ(ReadFloat(s), kScale * 0.25f);
    EXPECT_EQ(ReadFloat(s + 4), 0.0f);
    EXPECT_EQ(ReadFloat(s + 8), 0.0f);
    EXPECT_EQ(ReadFloat(s + 12), 10.0f);
    // Variants repeat in fours: spark 7 gets 3 and spark 8 gets 0.
    EXPECT_EQ(ReadU32(b + kVariants + 4 * k), k & 3);
    float d[3];
    ExpectedDirection(seed, true, d);
    ExpectVector(s + 24, d);
  }
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, SpawnOverrideWordIsCopied) {
  // This byte arms the override and the word planted next is the one copied to offset 32. Without
  // it that field is 0, as the construction test checks.
  PlantU8(0x8288B3E4, 1);
  PlantU32(0x8288B3EC, 0xABCD0123);
  const uint32_t b = AddressOf(SpawnBurst());
  EXPECT_EQ(ReadU32(b + 32), 0xABCD0123u);
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, ZeroScatterKeepsTheBareVector) {
  // With all sines 0 the scatter vector has length 0. The directions must then be 0 too; the aim
  // (1, 0, 0.5) would show if it were added anyway.
  for (uint32_t i = 0; i < 512; ++i) PlantFloat(kSineTable + 4 * i, 0.0f);
  const uint32_t b = AddressOf(SpawnBurst());
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(ReadFloat(b + kPuffs + 24 + 4 * c), 0.0f);
    EXPECT_EQ(ReadFloat(b + kSparks + 24 + 4 * c), 0.0f);
  }
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, UpdatesPlaceSpinAndFlyThenTheBurstEnds) {
  const uint32_t handle = SpawnBurst();
  uint32_t b = AddressOf(handle);
  // Copied out before the first update, to work out the later positions from the directions given
  // at the start.
  const float dir0[3] = {ReadFloat(b + kPuffs + 24), ReadFloat(b + kPuffs + 28),
                         ReadFloat(b + kPuffs + 32)};
  const uint32_t spark0 = kSparks;
  const float sdir[3] = {ReadFloat(b + spark0 + 24), ReadFloat(b + spark0 + 28),
                         ReadFloat(b + spark0 + 32)};

  // First update: age 0 whatever the step; reach 0, growth 1.
  Update();
  // Resolved again after each update instead of keeping the old address.
  b = AddressOf(handle);
  EXPECT_EQ(ReadFloat(b + 52), 0.0f);
  EXPECT_EQ(ReadU32(b + 56), 0u);
  EXPECT_EQ(ReadFloat(b + kPuffs + 12), 10.0f);
  EXPECT_EQ(ReadFloat(b + kPuffs), kScale);
  EXPECT_EQ(ReadFloat(b + kPuffs + kSprite), kScale * 0.5f);  // odd puff
  // Each puff turns by 0.125 * 0.25 = 0.03125 per update and the sign depends on the puff: puff 0
  // goes to 0.03125, puff 1 from 0.5 to 0.53125, puff 2 from 1.0 back to 0.96875.
  EXPECT_EQ(ReadFloat(b + kPuffs + 8), Fused(kDelta, 0.25f, 0.0f));
  EXPECT_EQ(ReadFloat(b + kPuffs + 2 * kSprite + 8), Fused(kDelta, -0.25f, 1.0f));
  EXPECT_EQ(ReadFloat(b + kPuffs + kSprite + 8), Fused(kDelta, 0.25f, 0.5f));  // w0 * (-1)^6
  // The full spark step, 2.0 * 0.125 = 0.25, as nothing has slowed it at age 0.
  const float step = 1.0f * (kScale * kDelta) * 1.0f;
  EXPECT_EQ(ReadFloat(b + spark0 + 12), Fused(sdir[0], step, 10.0f));
  // The third axis also gets a lift of 0.5 * step * 0.5, here 0.0625, less a drop that is 0 at age
  // 0.
  EXPECT_EQ(ReadFloat(b + spark0 + 20),
            Fused(0.5f * step, 0.5f, Fused(sdir[2], step, -0.0f)) + 30.0f);
  EXPECT_EQ(ReadFloat(b + spark0 + 4), 0.0f);

  // Second update: age 0.125, reach from the curves at 1.125.
  Update();
  b = AddressOf(handle);
  EXPECT_EQ(ReadFloat(b + 52), kDelta);
  // Age 0.125 times 9 is curve position 1.125, which the even curve maps to 1.125. Times the scale
  // of 2 the reach is 2.25; the odd puffs below get 4.5.
  const float reach = kScale * Fused(1.0f, 0.125f, 1.0f);
  EXPECT_EQ(ReadFloat(b + kPuffs + 12), Fused(dir0[0], reach, 10.0f));
  // Growth is 1 + 0.125 * 2 = 1.25, so an even puff is now 2.5 wide.
  const float growth = Fused(kDelta, 2.0f, 1.0f);
  EXPECT_EQ(ReadFloat(b + kPuffs), kScale * growth);
  const float odd_reach = Fused(2.0f, 0.125f, 2.0f) * kScale;
  const float dir1 = ReadFloat(b + kPuffs + kSprite + 24);
  EXPECT_EQ(ReadFloat(b + kPuffs + kSprite + 12), Fused(dir1, odd_reach, 10.0f));
  // Frame 12 * 0.125 = 1.5, cut to 1.
  EXPECT_EQ(ReadU32(b + 60), 1u);

  // Third update: age 0.25; sparks now visible at full alpha, frame 3; the spark's step slows
  // with the age (0.75 of the full step) and it drops by 0.5 * (0.25 * dt).
  const float before[3] = {ReadFloat(b + spark0 + 12), ReadFloat(b + spark0 + 16),
                           ReadFloat(b + spark0 + 20)};
  Update();
  b = AddressOf(handle);
  // The step is now 0.1875, which lifts the spark by 0.046875, while the drop takes away 0.015625.
  const float step3 = 0.75f * (kScale * kDelta) * 1.0f;
  const float drop3 = 0.5f * (0.25f * kDelta);
  EXPECT_EQ(ReadFloat(b + spark0 + 12), Fused(sdir[0], step3, before[0]));
  EXPECT_EQ(ReadFloat(b + spark0 + 16), Fused(sdir[1], step3, before[1]));
  EXPECT_EQ(ReadFloat(b + spark0 + 20),
            Fused(0.5f * step3, 0.5f, Fused(sdir[2], step3, -drop3)) + before[2]);
  EXPECT_EQ(ReadFloat(b + spark0 + 4), 1.0f);
  EXPECT_EQ(ReadU32(b + 60), 3u);
  draws_.clear();
  effects::behaviours::kDrawEffectBehaviours(kView);
  // All 12 puffs come first and then the 20 sparks, which is why spark k is found at 12 + k below.
  ASSERT_EQ(draws_.size(), 32u);
  for (uint32_t k = 0; k < 12; ++k) {
    const Draw& d = draws_[k];
    EXPECT_TRUE(d.puff);
    // The draw gets the address of the centre inside the sprite, not a copy, so it must lie in the
    // object's current block.
    EXPECT_EQ(d.centre, b + kPuffs + kSprite * k + 12);
    EXPECT_EQ(d.material, kMaterial);
    EXPECT_EQ(d.u0, 3.0f);
    EXPECT_EQ(d.v1, 4.5f);
    EXPECT_EQ(d.angle, ReadFloat(b + kPuffs + kSprite * k + 8));
    EXPECT_EQ(d.word, 1u);
    EXPECT_EQ(d.alpha, 1.0f);
  }
  for (uint32_t k = 0; k < 20; ++k) {
    const Draw& d = draws_[12 + k];
    EXPECT_FALSE(d.puff);
    EXPECT_EQ(d.centre, b + kSparks + kSprite * k + 12);
    EXPECT_EQ(d.w, kScale * 0.25f);
    EXPECT_EQ(d.u0, 10.0f * (k & 3));
    EXPECT_EQ(d.v1, 10.0f * (k & 3) + 3.0f);
    EXPECT_EQ(d.view, kView);
    EXPECT_EQ(d.word, 1u);
  }

  // Ages 0.375 .. 0.875, then 1.0 finishes; the reap calls Finish and frees the block.
  for (int i = 0; i < 5; ++i) Update();
  b = AddressOf(handle);
  EXPECT_EQ(ReadU8(b + 28), 0u);
  EXPECT_EQ(ReadFloat(b + 52), 0.875f);
  // 12 * 0.875 = 10.5, cut to 10.
  EXPECT_EQ(ReadU32(b + 60), 10u);
  // In the last half of its life the alpha falls in a straight line: 0.125 left, times 2, is 0.25.
  const float puff_alpha = (1.0f - 0.875f) * 2.0f;
  EXPECT_EQ(ReadFloat(b + kPuffs + 4), puff_alpha);
  EXPECT_EQ(ReadFloat(b + spark0 + 4), (1.0f - 0.875f) * 2.0f);
  Update();
  b = AddressOf(handle);
  EXPECT_EQ(ReadU8(b + 28), 1u);
  // The update only raised the flag. The block stays allocated until this pass, after which the
  // handle resolves to nothing.
  effects::behaviours::kReapFinishedEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  EXPECT_EQ(AddressOf(handle), 0u);
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, FirstDrawShowsPuffsAtTheCentreAndSkipsSparks) {
  SpawnBurst();
  effects::behaviours::kDrawEffectBehaviours(kView);
  // No update has run, so the puffs still have their starting alpha of 1 and the sparks theirs of
  // 0. Hence 12 draws and not 32.
  ASSERT_EQ(draws_.size(), 12u);
  for (const Draw& d : draws_) EXPECT_TRUE(d.puff);
  EXPECT_EQ(draws_[0].u0, 0.0f);  // frame 0
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, FinishSlotOnlySetsFinished) {
  const uint32_t b = AddressOf(SpawnBurst());
  // Neither frees the object nor changes its method table; the memory is left to the reap.
  EXPECT_EQ(effects::behaviours::kFinishSpriteBurst(b), b);
  EXPECT_EQ(ReadU8(b + 28), 1u);
  EXPECT_EQ(ReadU32(b), kVtable);
}

// The sampler at several ages: clamped to the curve, interpolated, NaN and forged clamp bounds
// kept inside the ten entries.
struct CurveCase {
  float age;
  // Planted as the upper bound of the curve position, normally 9, the index of the last entry.
  float clamp_top;
  float expected;
};
// Takes over the burst's set-up, so the curves are planted and a real object exists to hold the
// age.
class EffectsBehavioursBurstsCurveTest : public EffectsBehavioursBurstsSpriteBurstTest,
                                         public ::testing::WithParamInterface<CurveCase> {};

TEST_P(EffectsBehavioursBurstsCurveTest, SamplesTheEvenCurve) {
  const uint32_t b = AddressOf(SpawnBurst());
  // Writes the age straight into the object, so no update is needed and values an update would not
  // produce can be tried.
  PlantFloat(b + 52, GetParam().age);
  PlantFloat(0x82009D88, GetParam().clamp_top);
  const float got = effects::behaviours::kSampleBurstCurve(b, kEvenCurve, 1.0f);
  // A NaN is unequal to itself, so this case needs its own check.
  if (std::isnan(GetParam().expected)) {
    EXPECT_TRUE(std::isnan(got));
  } else {
    EXPECT_EQ(got, GetParam().expected);
  }
}

// The position is age * 9: 0.125 lands at 1.125, -1 is raised to 0 and 5 gives 45, lowered to 9.
// At age 50 the position 450 is lowered only to the planted bound of 100, so the result of 9 shows
// a second limit at the last entry.
INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursBurstsCurve, EffectsBehavioursBurstsCurveTest,
    ::testing::Values(CurveCase{0.0f, 9.0f, 0.0f}, CurveCase{0.125f, 9.0f, 1.125f},
                      CurveCase{-1.0f, 9.0f, 0.0f}, CurveCase{5.0f, 9.0f, 9.0f},
                      CurveCase{50.0f, 100.0f, 9.0f},
                      CurveCase{std::numeric_limits<float>::quiet_NaN(), 9.0f,
                                std::numeric_limits<float>::quiet_NaN()}));

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, ForgedFrameAndVariantsStayInTheTables) {
  const uint32_t b = AddressOf(SpawnBurst());
  // Sparks start with alpha 0 and would be skipped, so they are made visible to let the planted
  // variant reach a draw.
  for (uint32_t k = 0; k < 20; ++k) PlantFloat(b + kSparks + kSprite * k + 4, 1.0f);
  PlantU32(b + 60, 1000);
  PlantU32(b + kVariants, 7);
  effects::behaviours::kDrawEffectBehaviours(kView);
  ASSERT_EQ(draws_.size(), 32u);
  // Frame 1000 is drawn as frame 11, the last of twelve, whose first value is 11.0. The first
  // spark's variant 7 is drawn as variant 3, which starts at 30.
  EXPECT_EQ(draws_[0].u0, 11.0f);
  EXPECT_EQ(draws_[12].u0, 30.0f);
}

// A frame number of 12 or more (here from a larger frame scale) is held at the last frame, 11.
TEST_F(EffectsBehavioursBurstsSpriteBurstTest, FrameAtTwelveIsHeldAtEleven) {
  // Twice the usual 12 frames per unit of age, so the frames run out halfway through the burst's
  // life.
  PlantFloat(0x82009A80, 24.0f);
  const uint32_t handle = SpawnBurst();
  Update();  // age 0
  // Ages 0.125, 0.25 and 0.375; the last gives 24 * 0.375 = 9, still below the limit.
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(ReadFloat(AddressOf(handle) + 52), 0.375f);
  EXPECT_EQ(ReadU32(AddressOf(handle) + 60), 9u);
  Update();  // age 0.5: 24 * 0.5 = 12
  EXPECT_EQ(ReadU32(AddressOf(handle) + 60), 11u);
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, NanAgeFinishes) {
  const uint32_t handle = SpawnBurst();
  // The first update sets the age to 0 whatever it held, so a NaN planted before it would be lost.
  Update();
  PlantFloat(AddressOf(handle) + 52, std::numeric_limits<float>::quiet_NaN());
  Update();
  // The burst ends on a NaN age, unlike the timed flash, which goes on forever with one. Otherwise
  // it would hold its slot for good.
  EXPECT_EQ(ReadU8(AddressOf(handle) + 28), 1u);
}

TEST_F(EffectsBehavioursBurstsSpriteBurstTest, ReuseModeStartsWithoutConstructing) {
  const uint32_t handle = SpawnBurst();
  const uint32_t b = AddressOf(handle);
  PlantU32(b + 60, 5);  // the constructor would clear it
  // Turns reuse on, and the next word names the object to start again. It is turned off after the
  // spawn so that later spawns build new objects.
  PlantU32(0x8288D5B8, 1);
  PlantU32(0x8288D5BC, handle);
  Spawn(26, kCentre, kAim, kMaterial, 3.0f);
  PlantU32(0x8288D5B8, 0);
  // The planted 5 survives, which shows that no constructor ran, while the new scale and the
  // first-update mark show that the start did.
  EXPECT_EQ(ReadU32(AddressOf(handle) + 60), 5u);
  EXPECT_EQ(ReadFloat(AddressOf(handle) + 48), 3.0f);
  EXPECT_EQ(ReadU32(AddressOf(handle) + 56), 1u);
}

}  // namespace
}  // namespace tavo::test
