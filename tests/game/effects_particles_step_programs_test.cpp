// The size and alpha programs of the particle step: each program's change per frame, the
// program switches, the size and alpha floors, and the rand() draws they make.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/particles_tuning.h"
#include "effects_particles_step_fixture.h"

namespace tavo::test {
namespace {

namespace t = effects::particles::tuning;

// value + rate x 0.5 as one fused multiply-add rounded to single.
float After(float value, float rate) {
  return static_cast<float>(std::fma(double(rate), 0.5, double(value)));
}

uint32_t Kind(uint32_t size_program, uint32_t alpha_program) {
  return (size_program << 8) | (alpha_program << 12);
}

TEST_F(EffectsParticlesStepTest, SizeProgramsGrowBothSidesByTheirRates) {
  struct Case {
    uint32_t program;
    float width_rate;
    float height_rate;
  };
  const std::vector<Case> cases = {
      {0, 0.0f, 0.0f},
      {12, 0.0f, 0.0f},
      {1, Tune(t::kS17), Tune(t::kS17)},
      {2, Tune(t::kSizeRate2), Tune(t::kSizeRate2)},
      {3, Tune(t::kCommonGain), Tune(t::kCommonGain)},
      {4, Tune(t::kSizeRate4), Tune(t::kSizeRate4)},
      {5, Tune(t::kE36), Tune(t::kE36)},
      {6, Tune(t::kS16), Tune(t::kS16)},
      {7, 1.0f, -2.0f},  // the record's own rates
      {8, Tune(t::kE23), Tune(t::kE23)},
      {9, Tune(t::kWidthRate9), Tune(t::kHeightRate9)},
  };
  for (const Case& c : cases) {
    PlantParticle(0, Kind(c.program, 0));
    PlantFloat(Particle(0) + 92, 1.0f);
    PlantFloat(Particle(0) + 96, -2.0f);
    Step(0);
    EXPECT_EQ(ReadFloat(Particle(0) + 80), After(2.0f, c.width_rate)) << c.program;
    EXPECT_EQ(ReadFloat(Particle(0) + 84), After(2.0f, c.height_rate)) << c.program;
    EXPECT_EQ(ReadU32(Particle(0)), Kind(c.program, 0)) << c.program;
  }
}

TEST_F(EffectsParticlesStepTest, TheStretchChainPassesTenToElevenToThirteenAndEnds) {
  // 10: wider and flatter; at E13 it passes to 11, keeping every other bit.
  const uint32_t others = 0x20000005;
  PlantParticle(0, others | Kind(10, 0));
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 80), After(2.0f, Tune(t::kE33)));
  EXPECT_EQ(ReadFloat(Particle(0) + 84), After(2.0f, -Tune(t::kHeightLoss)));
  PlantParticle(0, others | Kind(10, 0));
  PlantFloat(Particle(0) + 80, Tune(t::kE13));
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), others | Kind(11, 0));
  // 11: narrows; at 1.0 or below the width becomes E2 and the program 13.
  PlantParticle(0, Kind(11, 0));
  PlantFloat(Particle(0) + 80, 1.0f + Tune(t::kE33) * 0.5f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 80), Tune(t::kE2));
  EXPECT_EQ(ReadU32(Particle(0)), Kind(13, 0));
  PlantParticle(0, Kind(11, 0));
  PlantFloat(Particle(0) + 80, 1.0f + Tune(t::kE33));
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), Kind(11, 0));
  // 13: rises thin; at E18 it ends.
  PlantParticle(0, Kind(13, 0));
  PlantFloat(Particle(0) + 84, Tune(t::kE18));
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 84), After(Tune(t::kE18), Tune(t::kHeightRate13)));
  EXPECT_EQ(ReadFloat(Particle(0) + 80), After(2.0f, -Tune(t::kHeightLoss)));
  EXPECT_TRUE(Expired(0));
  PlantFloat(kStep, 0.0f);
  PlantParticle(0, Kind(13, 0));
  PlantFloat(Particle(0) + 84, Tune(t::kE18) * 0.5f);
  Step(0);
  EXPECT_FALSE(Expired(0));
}

TEST_F(EffectsParticlesStepTest, RandomSizeProgramsDrawOnceForBothSidesEvenWithoutAStep) {
  PlantFloat(kStep, 0.0f);
  vdk::crt::Srand(99);
  RandModel lcg(99);
  PlantParticle(0, Kind(14, 0));
  Step(0);
  const float u14 = float(lcg.Next());
  EXPECT_EQ(ReadFloat(Particle(0) + 80), u14 * kRandomScaleValue);
  EXPECT_EQ(ReadFloat(Particle(0) + 84), u14 * kRandomScaleValue);
  PlantParticle(0, Kind(15, 0));
  Step(0);
  const float u15 = float(lcg.Next());
  const float size = static_cast<float>(std::fma(double(u15 * Tune(t::kRandomSizeSpread)),
                                                 double(kRandomScaleValue), Tune(t::kE9)));
  EXPECT_EQ(ReadFloat(Particle(0) + 80), size);
  EXPECT_EQ(ReadFloat(Particle(0) + 84), size);
  EXPECT_EQ(vdk::crt::RandSeed(), lcg.seed());
}

TEST_F(EffectsParticlesStepTest, TheSizeFloorEndsAtZeroWidthOrHeight) {
  PlantParticle(0, 0);
  PlantFloat(Particle(0) + 80, 0.0f);  // exactly zero: not greater, so it ends
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 80), Tune(t::kE21));
  EXPECT_EQ(ReadFloat(Particle(0) + 84), 2.0f);
  EXPECT_TRUE(Expired(0));
  PlantParticle(0, 0);
  PlantFloat(Particle(0) + 84, -3.0f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 84), Tune(t::kE21));
  EXPECT_TRUE(Expired(0));
  PlantParticle(0, 0);
  PlantFloat(Particle(0) + 80, NAN);
  Step(0);
  EXPECT_TRUE(Expired(0));
  EXPECT_TRUE(draws_.empty());
}

TEST_F(EffectsParticlesStepTest, FadingAlphaProgramsLoseTheirRate) {
  struct Case {
    uint32_t program;
    float rate;
  };
  const std::vector<Case> cases = {
      {0, 0.0f},
      {13, 0.0f},
      {14, 0.0f},
      {1, Tune(t::kE12)},
      {2, Tune(t::kE34)},
      {3, Tune(t::kFadeRate3)},
      {4, Tune(t::kFadeInRate)},
      {5, Tune(t::kFadeRate5)},
      {6, Tune(t::kFadeRate6)},
      {10, -Tune(t::kE12)},  // fades in, with no limit
      {12, 0.375f},          // the record's own rate
  };
  for (const Case& c : cases) {
    PlantParticle(0, Kind(0, c.program));
    PlantFloat(Particle(0) + 112, 8.0f);
    PlantFloat(Particle(0) + 100, 0.375f);
    Step(0);
    EXPECT_EQ(ReadFloat(Particle(0) + 112), After(8.0f, -c.rate)) << c.program;
    EXPECT_FALSE(Expired(0)) << c.program;
  }
}

TEST_F(EffectsParticlesStepTest, FadeInHoldAndFadeOutChain) {
  // 7: fades in; at E11 it holds there, restamps the birth time and passes to 8.
  PlantParticle(0, Kind(0, 7) | 3);
  PlantFloat(Particle(0) + 112, Tune(t::kE11));
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 112), Tune(t::kE11));
  EXPECT_EQ(ReadFloat(Particle(0) + 8), 5.0f);
  EXPECT_EQ(ReadU32(Particle(0)), Kind(0, 8) | 3);
  // Below the floor program 7 does not end.
  PlantParticle(0, Kind(0, 7));
  PlantFloat(Particle(0) + 112, -100.0f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 112), After(-100.0f, Tune(t::kFadeInRate)));
  EXPECT_FALSE(Expired(0));
  // 8: holds while the age does not exceed +104, then passes to 3 with the alpha unchanged.
  PlantParticle(0, Kind(0, 8));
  PlantFloat(Particle(0) + 104, 4.0f);  // age 5 - 1 = 4: not beyond
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), Kind(0, 8));
  PlantFloat(Particle(0) + 104, 3.5f);
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), Kind(0, 3));
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 1.0f);
  // A hold of 0 passes on as soon as any time has gone by since the stamp.
  PlantParticle(0, Kind(0, 8));
  PlantFloat(Particle(0) + 8, 5.0f);
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), Kind(0, 8));
  PlantFloat(kClock, 5.25f);
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), Kind(0, 3));
}

TEST_F(EffectsParticlesStepTest, FlickerAndLinearFadeSetTheAlphaOutright) {
  vdk::crt::Srand(7);
  RandModel lcg(7);
  PlantParticle(0, Kind(0, 9));
  Step(0);
  const float u = float(lcg.Next());
  EXPECT_EQ(ReadFloat(Particle(0) + 112),
            static_cast<float>(std::fma(double(u * Tune(t::kFlickerSpread)),
                                        double(kRandomScaleValue), Tune(t::kE12))));
  EXPECT_EQ(vdk::crt::RandSeed(), lcg.seed());
  // 11: E11 x (1 - age / life), age 5 - 1 = 4 of a life of 16.
  PlantParticle(0, Kind(0, 11));
  PlantFloat(Particle(0) + 104, 16.0f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 112), Tune(t::kE11) * 0.75f);
  // A life of 0 divides to infinity: the alpha falls below the floor and the particle ends.
  PlantParticle(0, Kind(0, 11));
  PlantFloat(Particle(0) + 104, 0.0f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 0.0f);
  EXPECT_TRUE(Expired(0));
}

TEST_F(EffectsParticlesStepTest, AGenerationParticleEndsOnceTheClockHasMovedOn) {
  PlantU32(kPreviousTicks, 41);
  PlantParticle(0, Kind(0, 15));
  PlantU32(Particle(0) + 116, 41);
  Step(0);
  EXPECT_FALSE(Expired(0));
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 1.0f);
  PlantU32(kPreviousTicks, 42);
  Step(0);
  EXPECT_TRUE(Expired(0));
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 0.0f);
  EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(EffectsParticlesStepTest, TheAlphaFloorEndsBelowZeroButNotAtZero) {
  PlantParticle(0, Kind(0, 0));
  PlantFloat(Particle(0) + 112, 0.0f);
  Step(0);
  EXPECT_FALSE(Expired(0));
  PlantParticle(0, Kind(0, 0));
  PlantFloat(Particle(0) + 112, -0.125f);
  Step(0);
  EXPECT_TRUE(Expired(0));
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 0.0f);
  EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(EffectsParticlesStepTest, WithoutAStepOnlyTheRandomAndClockProgramsChangeAnything) {
  PlantFloat(kStep, 0.0f);
  PlantU32(kPreviousTicks, 1);  // the records carry generation 0
  for (uint32_t size = 0; size < 16; ++size) {
    PlantParticle(0, Kind(size, 0));
    PlantFloat(Particle(0) + 84, Tune(t::kE18) * 0.5f);  // below program 13's limit
    Step(0);
    const bool random = size == 14 || size == 15;
    EXPECT_EQ(ReadFloat(Particle(0) + 80) != 2.0f, random) << size;
    EXPECT_EQ(ReadU32(Particle(0)), Kind(size, 0)) << size;
  }
  for (uint32_t alpha = 0; alpha < 16; ++alpha) {
    PlantParticle(0, Kind(0, alpha));
    PlantFloat(Particle(0) + 112, 0.25f * Tune(t::kE11));
    PlantFloat(Particle(0) + 104, 8.0f);  // hold and life span
    Step(0);
    const bool changes = alpha == 8 || alpha == 9 || alpha == 11 || alpha == 15;
    const bool same = ReadFloat(Particle(0) + 112) == 0.25f * Tune(t::kE11) &&
                      ReadU32(Particle(0)) == Kind(0, alpha);
    // 8 holds here (age 4 of 8): it changes nothing either.
    EXPECT_EQ(!same, changes && alpha != 8) << alpha;
  }
}

TEST_F(EffectsParticlesStepTest, TheStretchChainSwitchesAtItsLimitsExactly) {
  // Without a step the sizes stay where they are planted: the limits themselves count.
  PlantFloat(kStep, 0.0f);
  struct Case {
    uint32_t program;
    uint32_t field;  // +80 width or +84 height
    float value;
    uint32_t kind_after;
  };
  const std::vector<Case> cases = {
      {10, 80, Tune(t::kE13), Kind(11, 0)},           // width at E13: on to 11
      {11, 80, 1.0f, Kind(13, 0)},                    // width at 1.0: on to 13
      {13, 84, Tune(t::kE18), Kind(13, 0) | kExpired}, // height at E18: ends
  };
  for (const Case& c : cases) {
    PlantParticle(0, Kind(c.program, 0));
    PlantFloat(Particle(0) + c.field, c.value);
    Step(0);
    EXPECT_EQ(ReadU32(Particle(0)), c.kind_after) << c.program;
  }
}

}  // namespace
}  // namespace tavo::test
