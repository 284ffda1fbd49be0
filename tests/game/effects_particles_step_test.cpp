// The particle step: the motion of each type, the ground splash, the hand-over to the draw, and
// the bound on the record index.
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/particles_tuning.h"
#include "effects/particles/step/step_api.h"
#include "effects_particles_step_fixture.h"

namespace tavo::test {
namespace {

// The fall rate is taken from V.z first and the position then moves by the reduced velocity, so z
// gains vz x 0.5 and not 4 x 0.5. With the step of 0.5, x goes from 10 to 10.5 and y from 20 to
// 19. A fall of 0 marks the purely linear types.
TEST_F(EffectsParticlesStepTest, LinearAndFallingTypesMoveByTheirVelocity) {
  struct Case {
    uint32_t type;
    float fall;  // the rate V.z loses per unit of step
  };
  const std::vector<Case> cases = {
      {1, Tune(effects::particles::tuning::kGravityA)},
      {4, Tune(effects::particles::tuning::kGravityA)},
      {5, Tune(effects::particles::tuning::kSpinOffset)},
      {16, Tune(effects::particles::tuning::kGravityC)},
      {3, 0.0f},
      {7, 0.0f},
      {11, 0.0f},
  };
  for (const Case& c : cases) {
    PlantParticle(0, c.type);
    PlantVector(Particle(0) + 44, 1.0f, -2.0f, 4.0f);
    Step(0);
    const float vz = 4.0f - c.fall * 0.5f;
    EXPECT_EQ(ReadFloat(Particle(0) + 52), vz) << c.type;
    EXPECT_EQ(Vector(Particle(0) + 28), (std::vector<float>{10.5f, 19.0f, 30.0f + vz * 0.5f}))
        << c.type;
  }
  // One draw for each case: none of these types ends a particle by moving it.
  EXPECT_EQ(draws_.size(), cases.size());
}

TEST_F(EffectsParticlesStepTest, StillTypesAndUnknownTypesDoNotMove) {
  // The list mixes type numbers that have no motion with ones up to 255, the largest that fits the
  // low byte of the kind word. The velocity is planted as non-zero so that a stray move would show
  // in the position.
  for (uint32_t type : {0u, 2u, 13u, 15u, 17u, 20u, 21u, 22u, 23u, 25u, 255u}) {
    PlantParticle(3, type);
    PlantVector(Particle(3) + 44, 1.0f, 1.0f, 1.0f);
    Step(3);
    EXPECT_EQ(Vector(Particle(3) + 28), (std::vector<float>{10.0f, 20.0f, 30.0f})) << type;
    EXPECT_EQ(Vector(Particle(3) + 44), (std::vector<float>{1.0f, 1.0f, 1.0f})) << type;
  }
}

TEST_F(EffectsParticlesStepTest, RisingTypeAddsTheRateToEveryComponentFirst) {
  PlantParticle(0, 9);
  PlantVector(Particle(0) + 44, 1.0f, 2.0f, 3.0f);
  Step(0);
  // The same gain, rate x step, goes into x, y and z alike. The position then uses the raised
  // velocity, so swapping the two stages would leave each coordinate short by a x 0.5.
  const float a = Tune(effects::particles::tuning::kRiseRate) * 0.5f;
  const std::vector<float> v = {1.0f + a, 2.0f + a, 3.0f + a};
  EXPECT_EQ(Vector(Particle(0) + 44), v);
  EXPECT_EQ(Vector(Particle(0) + 28),
            (std::vector<float>{10.0f + v[0] * 0.5f, 20.0f + v[1] * 0.5f, 30.0f + v[2] * 0.5f}));
}

TEST_F(EffectsParticlesStepTest, DragTypeMovesThenScalesTheRiseByThePowerOfItsBase) {
  PlantParticle(0, 24);
  PlantVector(Particle(0) + 44, 2.0f, 0.0f, 3.0f);
  PlantFloat(Particle(0) + 60, 0.25f);  // the drag base: 0.25 ^ 0.5 = 0.5
  Step(0);
  // The move uses the old rise: z = 30 + 3 x 0.5 = 31.5. Only afterwards does V.z become 3 x 0.5 =
  // 1.5; scaling first would have given z = 30.75.
  EXPECT_EQ(Vector(Particle(0) + 28), (std::vector<float>{11.0f, 20.0f, 31.5f}));
  EXPECT_EQ(ReadFloat(Particle(0) + 52), 1.5f);
}

TEST_F(EffectsParticlesStepTest, OrbitAtZeroAnglesUsesTheSideAndUpWeights) {
  PlantParticle(0, 6);
  // The angles are these rates times the clock, so rates of 0 keep all three angles at 0 whatever
  // the clock reads.
  PlantVector(Particle(0) + 12, 0.0f, 0.0f, 0.0f);    // the angular rates
  PlantVector(Particle(0) + 44, 1.0f, 2.0f, 3.0f);    // the centre
  PlantFloat(Particle(0) + 104, 4.0f);                // the radius
  Step(0);
  const float w = Tune(effects::particles::tuning::kE7);
  const float u = Tune(effects::particles::tuning::kOrbitUpWeight);
  // cos = 1 and sin = 0: x gains r U, y and z gain r W.
  EXPECT_FLOAT_EQ(ReadFloat(Particle(0) + 28), 1.0f + 4.0f * u);
  EXPECT_FLOAT_EQ(ReadFloat(Particle(0) + 32), 2.0f + 4.0f * w);
  EXPECT_FLOAT_EQ(ReadFloat(Particle(0) + 36), 3.0f + 4.0f * w);
  // The position above was built from the full radius of 4; the shrink is applied to the stored
  // radius for the next frame.
  EXPECT_EQ(ReadFloat(Particle(0) + 104),
            4.0f - Tune(effects::particles::tuning::kOrbitShrinkRate) * 0.5f);
  EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(EffectsParticlesStepTest, OrbitFollowsTheSphereFormulaAndEndsAtTheRadiusLimit) {
  PlantParticle(0, 6);
  PlantVector(Particle(0) + 12, 0.3f, -0.7f, 1.1f);
  PlantVector(Particle(0) + 44, 0.0f, 0.0f, 0.0f);
  const float limit = Tune(effects::particles::tuning::kE21);
  const float shrink = Tune(effects::particles::tuning::kOrbitShrinkRate) * 0.5f;
  // One step's shrink above the limit, so a single call both places the particle at radius r and
  // brings the stored radius down to where it ends.
  const float r = limit + shrink;  // falls exactly to the limit
  PlantFloat(Particle(0) + 104, r);
  PlantFloat(kClock, 2.0f);
  Step(0);
  // The clock of 2 turns the three rates into angles of 0.6, -1.4 and 2.2 radians. The three
  // angles differ, in size and in sign, so that a swapped axis or a flipped sign in the formula
  // changes the result.
  const double a = 0.3 * 2.0, b = -0.7 * 2.0, c = 1.1 * 2.0;
  const double w = Tune(effects::particles::tuning::kE7);
  const double u = Tune(effects::particles::tuning::kOrbitUpWeight);
  const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  const double sc = std::sin(c), cc = std::cos(c);
  // This model works in double while the record holds singles, hence the tolerance of 1e-5 below.
  // With all angles at 0 it reduces to x = r U and y = z = r W, the case of the test before.
  const double z = r * (w * (sb * sa + cb * ca) + u * sb);
  const double x = r * (w * ((sc * sa - ca * cc * sb) - (sc * ca + ca * cc * sb)) + u * cc * cb);
  const double y = r * (w * ((cc * ca - sa * sc * sb) - (cc * sa + ca * sc * sb)) + u * sc * cb);
  EXPECT_NEAR(ReadFloat(Particle(0) + 28), x, 1e-5);
  EXPECT_NEAR(ReadFloat(Particle(0) + 32), y, 1e-5);
  EXPECT_NEAR(ReadFloat(Particle(0) + 36), z, 1e-5);
  EXPECT_TRUE(Expired(0));  // the step that reaches the limit still moves it
  EXPECT_TRUE(draws_.empty());
}

TEST_F(EffectsParticlesStepTest, PulseChangesBothRadiiOncePerFrameEvenWithoutAStep) {
  PlantFloat(kStep, 0.0f);
  const float low = Tune(effects::particles::tuning::kE38);
  const float high = Tune(effects::particles::tuning::kE7);
  // Half the smaller threshold and twice the larger one: the radius lies outside the band between
  // them on either side, whichever of the two constants is the greater.
  const float small = (low < high ? low : high) * 0.5f;
  const float large = (low > high ? low : high) * 2.0f;
  PlantParticle(0, 8);
  PlantVector(Particle(0) + 12, small, 3.0f, 0.0f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 12), small * Tune(effects::particles::tuning::kPulseFactorS1));
  // The second radius is 3 in both halves of the test, yet its expected factor differs: the choice
  // is made by the radius at +12 alone. The factors are not scaled by the step, which is 0 here.
  EXPECT_EQ(ReadFloat(Particle(0) + 16), 3.0f * Tune(effects::particles::tuning::kPulseFactorMid));
  PlantParticle(0, 8);
  PlantVector(Particle(0) + 12, large, 3.0f, 0.0f);
  Step(0);
  EXPECT_EQ(ReadFloat(Particle(0) + 12), large * Tune(effects::particles::tuning::kE37));
  EXPECT_EQ(ReadFloat(Particle(0) + 16), 3.0f * Tune(effects::particles::tuning::kPulseFactorU3));
  EXPECT_EQ(Vector(Particle(0) + 28), (std::vector<float>{10.0f, 20.0f, 30.0f}));
}

TEST_F(EffectsParticlesStepTest, ApproachStepsEachAxisAndKeepsTheOldCoordinate) {
  // Type 10 closes with gain E4, type 14 with the common gain.
  const std::pair<uint32_t, float> cases[] = {
      {10, Tune(effects::particles::tuning::kE4)},
      {14, Tune(effects::particles::tuning::kCommonGain)},
  };
  for (const auto& [type, gain] : cases) {
    PlantParticle(0, type);
    // Far targets and a short step keep every axis away from arrival, so this test sees only the
    // plain approach. The distances from (10, 20, 30) are 490, -620 and 1270.
    PlantVector(Particle(0) + 44, 500.0f, -600.0f, 1300.0f);  // the target
    PlantVector(Particle(0) + 12, 7.0f, 7.0f, 7.0f);
    PlantFloat(kStep, 0.125f);
    Step(0);
    // Each axis moves by distance x step x gain, multiplied in that order because the comparison
    // is exact. For x the first product is 490 x 0.125 = 61.25, which the gain then scales.
    EXPECT_EQ(Vector(Particle(0) + 28),
              (std::vector<float>{10.0f + (490.0f * 0.125f) * gain,
                                  20.0f + (-620.0f * 0.125f) * gain,
                                  30.0f + (1270.0f * 0.125f) * gain}))
        << type;
    // The sevens planted at +12 are replaced by the coordinates from before the move, not by the
    // new ones.
    EXPECT_EQ(Vector(Particle(0) + 12), (std::vector<float>{10.0f, 20.0f, 30.0f})) << type;
    EXPECT_FALSE(Expired(0)) << type;
  }
}

TEST_F(EffectsParticlesStepTest, ApproachEndsWhenAnyAxisArrivesOrSnaps) {
  // One axis already at the target: that axis does not move or record, the particle ends.
  PlantParticle(0, 14);
  // From (10, 20, 30) the distances are 40, 0 and 100: only y has arrived, and that one axis is
  // enough to end the particle.
  PlantVector(Particle(0) + 44, 50.0f, 20.0f, 130.0f);
  PlantVector(Particle(0) + 12, 7.0f, 7.0f, 7.0f);
  PlantFloat(kStep, 0.0f);
  Step(0);
  EXPECT_TRUE(Expired(0));
  // The old coordinate is kept only by an axis that still has a way to go, so the planted 7
  // survives for y.
  EXPECT_EQ(ReadFloat(Particle(0) + 16), 7.0f);
  EXPECT_TRUE(draws_.empty());
  // A step longer than the distance snaps to the target.
  PlantParticle(1, 14);
  // Only x has a distance to cover; y and z already match the particle's position. The snap
  // therefore has to show in x, where a step of 100 must not carry the particle past its target.
  PlantVector(Particle(1) + 44, 10.0f + 2.0f * Tune(effects::particles::tuning::kE6) + 1.0f,
              20.0f, 30.0f);
  PlantFloat(kStep, 100.0f);
  Step(1);
  EXPECT_EQ(ReadFloat(Particle(1) + 28), ReadFloat(Particle(1) + 44));
  EXPECT_TRUE(Expired(1));
}

TEST_F(EffectsParticlesStepTest, SpiralTurnsAboutItsAxisAndCountsDownItsRadius) {
  PlantParticle(0, 12);
  PlantFloat(Particle(0) + 4, 2.0f);    // the angular rate
  PlantFloat(Particle(0) + 88, 0.0f);   // the angle
  PlantFloat(Particle(0) + 104, 3.0f);  // the countdown and radius
  PlantVector(Particle(0) + 12, 1.0f, 2.0f, 3.0f);   // the centre
  PlantVector(Particle(0) + 44, 0.0f, 0.0f, 1.0f);   // the axis
  Step(0);
  const float e9 = Tune(effects::particles::tuning::kE9);
  // The angular rate grows by E9 x step, but the angle checked below still advances by the old
  // rate of 2.
  EXPECT_EQ(ReadFloat(Particle(0) + 4), 2.0f + e9 * 0.5f);
  // The countdown loses the step itself, 3 - 0.5, and the reduced value is the radius that places
  // the particle in this same call.
  EXPECT_EQ(ReadFloat(Particle(0) + 104), 2.5f);
  const float angle = (0.5f * 2.0f) * Tune(effects::particles::tuning::kCommonGain);
  EXPECT_EQ(ReadFloat(Particle(0) + 88), angle);
  // The helper is asked once for two directions perpendicular to the axis, and it receives the
  // address of the axis inside the record, not a copy.
  ASSERT_EQ(perpendicular_calls_, std::vector<uint32_t>{Particle(0) + 44});
  // The double gives A = (1, 0, 0) and B = (0, 1, 0).
  EXPECT_NEAR(ReadFloat(Particle(0) + 28), 1.0 + 2.5 * std::sin(angle), 1e-5);
  // The position is the centre plus radius x (A sin + B cos), with the new angle and the new
  // radius of 2.5. The axis points along z, so neither direction has a z part and z stays at the
  // centre's 3.
  EXPECT_NEAR(ReadFloat(Particle(0) + 32), 2.0 + 2.5 * std::cos(angle), 1e-5);
  EXPECT_EQ(ReadFloat(Particle(0) + 36), 3.0f);
  EXPECT_FALSE(Expired(0));
}

TEST_F(EffectsParticlesStepTest, SpiralStillPlacesItselfWithoutAStepAndEndsAtTheLimit) {
  PlantParticle(0, 12);
  PlantFloat(kStep, 0.0f);
  PlantFloat(Particle(0) + 4, 2.0f);
  PlantFloat(Particle(0) + 88, 0.0f);
  PlantFloat(Particle(0) + 104, Tune(effects::particles::tuning::kE21));
  PlantVector(Particle(0) + 12, 1.0f, 2.0f, 3.0f);
  PlantVector(Particle(0) + 44, 0.0f, 0.0f, 1.0f);
  Step(0);
  EXPECT_EQ(perpendicular_calls_.size(), 1u);
  // With no step the angle stays 0, so sin = 0 and cos = 1 and the whole radius appears in y. The
  // particle is placed before it ends, although its radius already stands at the limit.
  EXPECT_NEAR(ReadFloat(Particle(0) + 32), 2.0 + Tune(effects::particles::tuning::kE21), 1e-6);
  EXPECT_TRUE(Expired(0));
}

TEST_F(EffectsParticlesStepTest, StepperMovesByItsFixedStepAndCountsFrames) {
  // This vector is the whole move of one call and is not scaled by the step; that is why a step of
  // 0 does not hold the particle still.
  PlantFloat(kStep, 0.0f);
  PlantParticle(0, 18);
  PlantVector(Particle(0) + 12, 1.0f, 2.0f, -3.0f);
  PlantFloat(Particle(0) + 104, 0.0f);
  const float limit = Tune(effects::particles::tuning::kE10);
  int frames = 0;
  // The bound of 100 frames stops the loop if the particle never ends, so a failure shows as a
  // wrong count and not as a hang.
  while (!Expired(0) && frames < 100) {
    Step(0);
    ++frames;
  }
  // The count at +104 rises by 1 a call and the particle ends once it reaches the limit, hence the
  // rounding up: a limit of 2.5 would take three calls.
  EXPECT_EQ(frames, static_cast<int>(std::ceil(limit)));
  EXPECT_EQ(Vector(Particle(0) + 28),
            (std::vector<float>{10.0f + frames, 20.0f + 2.0f * frames, 30.0f - 3.0f * frames}));
  EXPECT_EQ(ReadFloat(Particle(0) + 104), static_cast<float>(frames));
}

TEST_F(EffectsParticlesStepTest, JitterDrawsFiveValuesInOrder) {
  PlantParticle(0, 19);
  // The sizes and the alpha are planted well above their defaults so that one frame of shrinking
  // and fading cannot end the particle.
  PlantFloat(Particle(0) + 80, 100.0f);
  PlantFloat(Particle(0) + 84, 50.0f);
  PlantFloat(Particle(0) + 112, 10.0f);
  vdk::crt::Srand(1234);
  RandModel lcg(1234);
  // A braced list is evaluated from left to right, so q[i] is the model's draw number i. The order
  // is x, y, z, shrink, fade.
  const float q[5] = {float(lcg.Next()), float(lcg.Next()), float(lcg.Next()), float(lcg.Next()),
                      float(lcg.Next())};
  Step(0);
  namespace t = effects::particles::tuning;
  const float e9 = Tune(t::kE9);
  // The product u x range is rounded to single first; the scaling and the base then follow as one
  // fused operation with a single rounding. Regrouping these steps can change the last bit and
  // break the exact comparisons.
  auto draw = [](float u, float range, float base) {
    return static_cast<float>(std::fma(double(u * range), double(kRandomScaleValue), base));
  };
  EXPECT_EQ(ReadFloat(Particle(0) + 28), 10.0f + draw(q[0], Tune(t::kE25), -e9));
  EXPECT_EQ(ReadFloat(Particle(0) + 32), 20.0f + draw(q[1], Tune(t::kE25), -e9));
  EXPECT_EQ(ReadFloat(Particle(0) + 36), 30.0f + draw(q[2], Tune(t::kE26), e9));
  const float shrink = draw(q[3], Tune(t::kE22), Tune(t::kS4));
  // The -0.5 is the negated step. Width and height lose the same drawn shrink, so the fourth draw
  // serves both sides.
  EXPECT_EQ(ReadFloat(Particle(0) + 80), static_cast<float>(std::fma(-0.5, shrink, 100.0)));
  EXPECT_EQ(ReadFloat(Particle(0) + 84), static_cast<float>(std::fma(-0.5, shrink, 50.0)));
  const float fade = draw(q[4], Tune(t::kE19), Tune(t::kE12));
  EXPECT_EQ(ReadFloat(Particle(0) + 112), static_cast<float>(std::fma(-0.5, fade, 10.0)));
  // Equal seeds after the call show that no sixth value was drawn.
  EXPECT_EQ(vdk::crt::RandSeed(), lcg.seed());
  EXPECT_FALSE(Expired(0));
}

TEST_F(EffectsParticlesStepTest, JitterEndsWhenItHasShrunkOrFadedAway) {
  PlantParticle(0, 19);
  PlantFloat(Particle(0) + 112, 0.0f);  // any fade takes the alpha below 0
  Step(0);
  EXPECT_TRUE(Expired(0));
  // The negative alpha is stored as 0, and both sides get E21 although they had not shrunk away
  // themselves: either cause of ending resets all three values.
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 0.0f);
  EXPECT_EQ(ReadFloat(Particle(0) + 80), Tune(effects::particles::tuning::kE21));
  EXPECT_EQ(ReadFloat(Particle(0) + 84), Tune(effects::particles::tuning::kE21));
}

TEST_F(EffectsParticlesStepTest, AFlaggedParticleBelowItsFloorLandsAsASplashInTheSameCall) {
  namespace t = effects::particles::tuning;
  // A step short enough for the splash's fade to leave it visible.
  const float dt = Tune(t::kS8) / (4.0f * Tune(t::kFadeRate3));
  // The fade over this step is kFadeRate3 x dt = S8 / 4, so the splash keeps about three quarters
  // of its starting alpha S8.
  PlantFloat(kStep, dt);
  PlantU32(kSplashMaterial, 0x82770000);
  PlantParticle(0, 1 | kSplashFlag | kExpired);  // an ended one becomes live again
  PlantVector(Particle(0) + 44, 0.0f, 0.0f, -10.0f);
  PlantFloat(Particle(0) + 104, 30.0f);  // the floor: the fall takes it below
  Step(0);
  // In the new kind word the low byte is type 0, the next four bits hold size program 1 and the
  // four above them alpha program 3. The old type 1 is gone.
  EXPECT_EQ(ReadU32(Particle(0)), 0x10003100u);
  // The landing puts z back on the floor height kept at +104, however far the fall went below it.
  EXPECT_EQ(ReadFloat(Particle(0) + 36), 30.0f);
  EXPECT_EQ(ReadU32(Particle(0) + 108), 0x82770000u);
  EXPECT_EQ(ReadFloat(Particle(0) + 8), 5.0f);  // the frame's clock
  // Size program 1 and alpha program 3 ran on the splash.
  EXPECT_EQ(ReadFloat(Particle(0) + 80),
            static_cast<float>(std::fma(double(Tune(t::kS17)), dt, Tune(t::kE6))));
  EXPECT_EQ(ReadFloat(Particle(0) + 112),
            static_cast<float>(std::fma(-double(Tune(t::kFadeRate3)), dt, Tune(t::kS8))));
  // The splash is drawn by the very call that made it, even though the particle was planted as
  // ended.
  EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(EffectsParticlesStepTest, NoSplashWithoutAMaterialForACappedParticleOrAboveTheFloor) {
  struct Case {
    uint32_t material;
    uint32_t extra_flag;
    float floor;
  };
  // Each case removes one condition for landing. The velocity alone takes z from 30 to 25, under
  // the floor of 28 in the first two; the third has a material and no cap, but its floor lies far
  // below.
  for (const Case& c : {Case{0, 0, 28.0f}, Case{0x82770000, kCapped, 28.0f},
                        Case{0x82770000, 0, 0.0f}}) {
    PlantU32(kSplashMaterial, c.material);
    PlantParticle(0, 1 | kSplashFlag | c.extra_flag);
    PlantVector(Particle(0) + 44, 0.0f, 0.0f, -10.0f);
    PlantFloat(Particle(0) + 104, c.floor);
    Step(0);
    // A landing would have changed the type to 0, lifted z to the floor and replaced the material,
    // so the three checks together rule it out.
    EXPECT_EQ(ReadU32(Particle(0)) & 0xFF, 1u);
    EXPECT_LT(ReadFloat(Particle(0) + 36), 30.0f);
    EXPECT_EQ(ReadU32(Particle(0) + 108), kMaterial);
  }
}

TEST_F(EffectsParticlesStepTest, TheDrawGetsTheIndexAndViewOnlyWhileNotExpired) {
  PlantParticle(7, 3);
  Step(7);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0], (std::pair<uint32_t, uint32_t>{7u, kView}));
  PlantParticle(8, 3 | kExpired);
  Step(8);
  EXPECT_EQ(draws_.size(), 1u);
  // The ended flag holds back only the draw; the motion is still worked out, here 10 + 1 x 0.5.
  EXPECT_EQ(ReadFloat(Particle(8) + 28), 10.5f);  // an ended particle still moves
}

TEST_F(EffectsParticlesStepTest, AnIndexPastThePoolTouchesNothing) {
  // The pool has 800 records of 132 bytes, so this is the first stretch of memory behind record
  // 799.
  const std::vector<uint8_t> before = ReadBytes(kPool + 800 * 132, 132);
  // The last index tests wrap-around: multiplied by 132 in 32-bit arithmetic, 0xFFFFFFFF would
  // land 132 bytes before the pool.
  for (uint32_t index : {800u, 801u, 0xFFFFFFFFu}) Step(index);
  EXPECT_TRUE(draws_.empty());
  EXPECT_EQ(ReadBytes(kPool + 800 * 132, 132), before);
}

TEST_F(EffectsParticlesStepTest, TheStepNameReachesTheSameFunction) {
  static_assert(effects::particles::kStepParticle.kAddress == 0x8218D408);
  // One shared type means that both names carry the same address and signature, so a call through
  // either reaches one function.
  static_assert(std::is_same_v<decltype(effects::particles::kStepParticle),
                               decltype(effects::particles::kDrawParticleRecord)>);
  PlantParticle(2, 3);
  effects::particles::kStepParticle(2, kView);
  EXPECT_EQ(ReadFloat(Particle(2) + 28), 10.5f);
  EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(EffectsParticlesStepTest, WithoutAStepMovingTypesStandStillButTheJitterStillWalks) {
  PlantFloat(kStep, 0.0f);
  for (uint32_t type : {1u, 3u, 4u, 5u, 7u, 9u, 11u, 16u, 24u}) {
    PlantParticle(0, type);
    PlantVector(Particle(0) + 44, 1.0f, 2.0f, 3.0f);
    // The base matters to type 24 only: 0.5 to the power of a zero step is 1.
    PlantFloat(Particle(0) + 60, 0.5f);
    Step(0);
    EXPECT_EQ(Vector(Particle(0) + 28), (std::vector<float>{10.0f, 20.0f, 30.0f})) << type;
  }
  PlantParticle(0, 19);
  Step(0);
  // The three position offsets of type 19 are not multiplied by the step, unlike its shrink and
  // fade, so only the position changes here.
  EXPECT_NE(Vector(Particle(0) + 28), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(ReadFloat(Particle(0) + 80), 2.0f);
  EXPECT_EQ(ReadFloat(Particle(0) + 112), 1.0f);
}

TEST_F(EffectsParticlesStepTest, AParticleExactlyOnItsFloorLandsAsASplash) {
  PlantFloat(kStep, 0.0f);
  PlantU32(kSplashMaterial, 0x82770000);
  PlantParticle(0, 3 | kSplashFlag);
  PlantFloat(Particle(0) + 104, 30.0f);  // z is 30: not above the floor
  Step(0);
  EXPECT_EQ(ReadU32(Particle(0)), 0x10003100u);
  // The splash's starting size and alpha appear unaltered, because its two programs add rate x 0
  // in the same call.
  EXPECT_EQ(ReadFloat(Particle(0) + 80), Tune(effects::particles::tuning::kE6));
  EXPECT_EQ(ReadFloat(Particle(0) + 112), Tune(effects::particles::tuning::kS8));
}

TEST_F(EffectsParticlesStepTest, JitterEndsAtAnAlphaOfExactlyZero) {
  // Without a step nothing fades: an alpha planted at 0.0 is not above it, so the walk ends.
  PlantFloat(kStep, 0.0f);
  PlantParticle(0, 19);
  PlantFloat(Particle(0) + 112, 0.0f);
  Step(0);
  EXPECT_TRUE(Expired(0));
  EXPECT_EQ(ReadFloat(Particle(0) + 80), Tune(effects::particles::tuning::kE21));
  PlantParticle(0, 19);
  // The height alone is at 0 this time, with width and alpha at their planted defaults: any one of
  // the three is enough to end the walk.
  PlantFloat(Particle(0) + 84, 0.0f);
  Step(0);
  EXPECT_TRUE(Expired(0));
  EXPECT_TRUE(draws_.empty());
}

}  // namespace
}  // namespace tavo::test
