// The emitters the effect dispatcher and the shared emitter run for one effect id each: the
// particles they write, the fields set after a successful write, the rand() calls they make, the
// rate limits and the bounded count of the override burst.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/emitters/direct/direct_emitters_api.h"
#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "effects_particles_direct_fixture.h"

namespace tavo::test {
namespace {

using vdk::ppc::Fmadd;

// Adds nothing to the fixture. It names the suite and serves as the base of the link and hostile
// fixtures below.
class EffectsParticlesDirectTest : public DirectEmitterFixture {};

TEST_F(EffectsParticlesDirectTest, TheConfiguredParticleTakesItsShapeFromTheSecondVector) {
  PlantVector(kP, 1, 2, 3);
  // The components of this vector are parameters, not a direction: x = 3 becomes width and height,
  // y = 0.5 goes to +92 and +96 of the record, and z = 1.25 becomes the animation speed.
  PlantVector(kD, 3, 0.5f, 1.25f);
  particles::kEmitConfiguredParticle(kP, kD, kMaterial, 9.0f);
  ASSERT_EQ(written_.size(), 1u);
  const Written& w = written_[0];
  EXPECT_EQ(w.kind, 0x00100705u);
  EXPECT_EQ(w.position[2], 3.0f);
  EXPECT_EQ(w.vector[0], 0.0f);
  EXPECT_EQ(w.vector[2], 0.0f);
  EXPECT_EQ(w.param, 9.0f);  // the scale passes through as the life
  EXPECT_EQ(w.width, 3.0f);
  EXPECT_EQ(w.height, 3.0f);
  EXPECT_EQ(w.material, kMaterial);
  EXPECT_EQ(w.anim_speed, 1.25f);
  // These two fields are not arguments of the writer. The emitter stores them in the record the
  // writer returned, so they depend on a successful write.
  EXPECT_EQ(RecordFloat(0, 92), 0.5f);
  EXPECT_EQ(RecordFloat(0, 96), 0.5f);
  EXPECT_EQ(RandCalls(), 0);
}

TEST_F(EffectsParticlesDirectTest, TheConfiguredParticleSetsTheAnimationSpeedEvenWhenRefused) {
  // The writer double now returns 0 in place of a record address. The animation speed is a global
  // set apart from the record, so it changes even though no particle results.
  refuse_ = true;
  PlantVector(kD, 3, 0.5f, 1.25f);
  particles::kEmitConfiguredParticle(kP, kD, kMaterial, 9.0f);
  EXPECT_EQ(ReadFloat(kAnimSpeedAt), 1.25f);
  EXPECT_EQ(ReadFloat(kRecords + 92), 0.0f);
}

// A direction and the sideways offset expected for each of the two particles. The offsets do not
// depend on the length of the direction.
struct SidePairCase {
  float dx, dy;
  float first_x_offset, first_y_offset;  // beside the random shift along D
  float second_x_offset, second_y_offset;
};

TEST_F(EffectsParticlesDirectTest, TheSidePairPutsTwoParticlesEitherSideAcrossTheDirection) {
  // D = (1, 0, 0): 3 to either side along y; D = (0, 2, 0): 3 to either side along x.
  for (const SidePairCase& c : {SidePairCase{1, 0, 0, -3, 0, 3}, SidePairCase{0, 2, 3, 0, -3, 0}}) {
    written_.clear();
    // Seeding again gives both cases the same random sequence, and RandCalls() counts from kSeed,
    // so without it the second case would also count the draws of the first.
    vdk::crt::Srand(kSeed);
    PlantVector(kP, 10, 20, 30);
    PlantVector(kD, c.dx, c.dy, 0.75f);
    particles::kEmitSidePair(kP, kD, kMaterial, 5.0f);
    ASSERT_EQ(written_.size(), 2u);
    // The model replays the sequence from the same seed, so its draws must be made in the order in
    // which the emitter makes them.
    RandModel m(kSeed);
    const float t1 = m.Draw(0.375f, -0.375f);
    const float t2 = m.Draw(0.375f, -0.375f);
    // The brackets differ between the two particles: the first adds the offset before the
    // position, the second the position before the offset. Float addition is not associative, so
    // regrouping could change the last bit and fail the exact comparison.
    EXPECT_EQ(written_[0].position[0], (t1 * c.dx + c.first_x_offset) + 10.0f);
    EXPECT_EQ(written_[0].position[1], (t1 * c.dy + c.first_y_offset) + 20.0f);
    EXPECT_EQ(written_[1].position[0], (t2 * c.dx + 10.0f) + c.second_x_offset);
    EXPECT_EQ(written_[1].position[1], (t2 * c.dy + 20.0f) + c.second_y_offset);
    for (const Written& w : written_) {
      EXPECT_EQ(w.kind, 0x30005100u);  // draw mode 3
      // The height is the 30 of P plus a planted 0.25. Neither the random shift nor the z of D
      // moves it.
      EXPECT_EQ(w.position[2], 30.25f);
      EXPECT_EQ(w.vector[0], c.dx);
      EXPECT_EQ(w.vector[1], c.dy);
      EXPECT_EQ(w.vector[2], 0.75f);
      // This is a planted constant; the scale of 5.0 given in the call does not reach the writer
      // as the life.
      EXPECT_EQ(w.param, 7.0f);
      EXPECT_EQ(w.width, 0.25f);
      EXPECT_EQ(w.height, 1.5f);
    }
    EXPECT_EQ(RandCalls(), 2);
  }
}

TEST_F(EffectsParticlesDirectTest, TheSidePairEmitsNothingWithoutAHorizontalDirection) {
  // The second direction is short but not zero: its horizontal part has a squared length of 0.0625
  // + 0.0625 = 0.125. It is refused like the vertical one, and before a random number is drawn.
  for (const auto& d : {std::array<float, 3>{0, 0, 1}, std::array<float, 3>{0.25f, 0.25f, 0}}) {
    PlantVector(kD, d[0], d[1], d[2]);
    particles::kEmitSidePair(kP, kD, kMaterial, 1.0f);
  }
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(RandCalls(), 0);
}

TEST_F(EffectsParticlesDirectTest, TheDirectionalSprayDrawsFourValuesForEachOfEightParticles) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 0, 0, 1);
  particles::kEmitDirectionalSpray(kP, kD, kMaterial, 2.0f);
  ASSERT_EQ(written_.size(), 8u);
  RandModel m(kSeed);
  for (const Written& w : written_) {
    // The four draws must stay in this order for the model to match: speed, height shift, vertical
    // velocity, size. Eight particles at four draws give the 32 calls checked below.
    const float speed = m.Draw(0.75f, 0.25f);
    const float u = m.Draw(4.0f, -0.5f);
    const float v = m.Draw(2.0f, 0.5f) * 2.0f;
    const float size = m.Draw(0.125f, 1.5f);  // the fourth draw, used for the size
    // The animation speed is a global that changes per particle, so the double records it at the
    // moment of the call. Reading it after the burst would show the last value alone.
    EXPECT_EQ(w.anim_speed, speed);
    EXPECT_EQ(w.kind, 0x00003009u);
    EXPECT_EQ(w.position[0], 1.0f);
    EXPECT_EQ(w.position[1], 2.0f);
    EXPECT_EQ(w.position[2], u + 3.0f);
    // The same value v goes to the writer twice, as the z of the vector and as the life parameter.
    EXPECT_EQ(w.vector[2], v);
    EXPECT_EQ(w.vector[0], 0.0f);
    EXPECT_EQ(w.param, v);
    EXPECT_EQ(w.width, size);
    EXPECT_EQ(w.height, size);
  }
  EXPECT_EQ(RandCalls(), 32);
}

TEST_F(EffectsParticlesDirectTest,
       TheOverrideBurstStoresItsDefaultsAndWritesTheWholePartOfTheScale) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 4, 6, 9);
  // The scale is a particle count here and its fraction is dropped: 3.9 gives 3 particles. The
  // override flag is not set, so the emitter first stores its default values in the block at
  // kOverrideAt.
  particles::kEmitOverrideBurst(kP, kD, kMaterial, 3.9f);
  EXPECT_EQ(ReadFloat(kOverrideAt + 20), 255.0f);
  EXPECT_EQ(ReadFloat(kOverrideAt + 0), 5.0f);
  EXPECT_EQ(ReadFloat(kOverrideAt + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kOverrideAt + 8), 0.25f);
  EXPECT_EQ(ReadFloat(kOverrideAt + 16), 64.0f);
  ASSERT_EQ(written_.size(), 3u);
  RandModel m(kSeed);
  for (size_t n = 0; n < 3; ++n) {
    const Written& w = written_[n];
    // Each particle takes five draws, three for the vector and then two for the position, which
    // makes 15 for three particles. The vector is drawn first although it follows the position in
    // the writer's arguments.
    EXPECT_EQ(w.vector[0], m.Spread(5.0f));
    EXPECT_EQ(w.vector[1], m.Spread(5.0f));
    // The range runs between the block's word at +4, here 1, and the z of D, here 9, so the span
    // is 9 - 1 = 8.
    EXPECT_EQ(w.vector[2], m.Draw(9.0f - 1.0f, 1.0f));
    EXPECT_EQ(w.position[0], m.Spread(0.25f) + 1.0f);
    EXPECT_EQ(w.position[1], m.Spread(0.25f) + 2.0f);
    EXPECT_EQ(w.position[2], 3.0f);
    EXPECT_EQ(w.kind, 0x0401C010u);
    EXPECT_EQ(w.param, 6.0f);
    EXPECT_EQ(w.width, 4.0f);
    EXPECT_EQ(w.height, 4.0f);
    EXPECT_EQ(RecordFloat(n, 112), 255.0f);
    // 255 is divided by the block's word at +16, so the default 64 gives 3.984375.
    EXPECT_EQ(RecordFloat(n, 100), 255.0f / 64.0f);
  }
  EXPECT_EQ(RandCalls(), 15);
}

TEST_F(EffectsParticlesDirectTest, TheOverrideBurstUsesAnArmedRecordUnchanged) {
  // With the flag set the emitter must leave the block alone and use what the caller put there, so
  // the expected values below differ from those of the default case.
  PlantU8(kOverrideFlagAt, 1);
  // By index: 0 is the spread of the vector's x and y, 1 the lower end of its z, 2 the spread of
  // the position, 4 the divisor of 255 for record +100, and 5 the value copied to record +112.
  const float armed[6] = {2.0f, 0.5f, 1.0f, 0.0f, 4.0f, 0.75f};
  for (int k = 0; k < 6; ++k)
    PlantFloat(kOverrideAt + 4 * k, armed[k]);
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 4, 6, 9);
  particles::kEmitOverrideBurst(kP, kD, kMaterial, 1.0f);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(ReadFloat(kOverrideAt + 4 * k), armed[k]);
  ASSERT_EQ(written_.size(), 1u);
  RandModel m(kSeed);
  EXPECT_EQ(written_[0].vector[0], m.Spread(2.0f));
  EXPECT_EQ(written_[0].vector[1], m.Spread(2.0f));
  EXPECT_EQ(written_[0].vector[2], m.Draw(9.0f - 0.5f, 0.5f));
  EXPECT_EQ(written_[0].position[0], m.Spread(1.0f) + 1.0f);
  EXPECT_EQ(RecordFloat(0, 112), 0.75f);
  EXPECT_EQ(RecordFloat(0, 100), 255.0f / 4.0f);
}

TEST_F(EffectsParticlesDirectTest, TheOverrideBurstGoesOnAfterARefusalWithoutItsAfterWrites) {
  refuse_ = true;
  particles::kEmitOverrideBurst(kP, kD, kMaterial, 2.0f);
  EXPECT_EQ(written_.size(), 2u);
  // A refusal does not end the loop, so two particles still use 2 * 5 = 10 random numbers and the
  // sequence after the burst is the same whether or not the writer had room.
  EXPECT_EQ(RandCalls(), 10);
  EXPECT_EQ(ReadFloat(kRecords + 112), 0.0f);
}

TEST_F(EffectsParticlesDirectTest, AHugeScaleWritesNoMoreThanThePoolHolds) {
  particles::kEmitOverrideBurst(kP, kD, kMaterial, 1.0e9f);
  // The count is held to 800, the number of records in the pool, so neither a huge nor an infinite
  // scale can run the loop longer.
  EXPECT_EQ(written_.size(), 800u);
  written_.clear();
  particles::kEmitOverrideBurst(kP, kD, kMaterial, std::numeric_limits<float>::infinity());
  EXPECT_EQ(written_.size(), 800u);
  written_.clear();
  // Negative values and NaN give a count of zero, and 0.5 loses its fraction and becomes zero as
  // well.
  for (const float scale : {-1.0f, -std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f})
    particles::kEmitOverrideBurst(kP, kD, kMaterial, scale);
  EXPECT_TRUE(written_.empty());
  // The two full bursts account for all 8000 calls, so the four empty requests drew nothing.
  EXPECT_EQ(RandCalls(), 2 * 800 * 5);
}

// Replaces the perpendicular vector routine with one that returns axes of a chosen length along x
// and y. That makes the scatter predictable and lets the tests reach both ways of scaling it.
class EffectsParticlesDirectLinkTest : public EffectsParticlesDirectTest {
 protected:
  void SetUp() override {
    EffectsParticlesDirectTest::SetUp();
    RegisterDouble(particles::kPerpendicularVector, [this](uint32_t v, uint32_t a, uint32_t b) {
      // Keeps the vector the emitter passed in, so that a test can check how the line was
      // normalised.
      for (int k = 0; k < 3; ++k)
        unit_[k] = ReadFloat(v + 4 * k);
      PlantVector(a, across_, 0, 0);
      PlantVector(b, 0, across_, 0);
    });
    // The line runs from the origin up to (0, 0, 10), so its unit vector is (0, 0, 1) and the
    // planted x and y axes really are perpendicular to it.
    PlantVector(kP, 0, 0, 10);
    PlantVector(kD, 0, 0, 0);
  }
  float unit_[3] = {};
  float across_ = 1.0f;
};

TEST_F(EffectsParticlesDirectLinkTest,
       TheParticleRunsFromAPointScatteredAcrossTheLineToThePosition) {
  // Parity, length of the vectors across, and whether the factor is q instead of 1 / sqrt(q).
  const struct {
    uint32_t parity;
    float across;
    bool factor_is_q;
  } cases[] = {{0, 0.5f, false}, {1, 0.5f, false}, {0, 2.0f, false}, {1, 2.0f, true}};
  // The factor q is expected in the last case alone, with parity 1 and long axes. Parity 1 with
  // axes of 0.5 still gives the normalising factor, so both conditions are needed.
  for (const auto& c : cases) {
    written_.clear();
    vdk::crt::Srand(kSeed);
    PlantU32(kPassParityAt, c.parity);
    across_ = c.across;
    particles::kEmitJitteredLink(kP, kD, kMaterial, 2.0f);
    EXPECT_EQ(unit_[0], 0.0f);
    EXPECT_EQ(unit_[2], 1.0f);
    RandModel m(kSeed);
    const float angle = m.Draw(2.0f, -1.0f);
    const float wx = c.across * vdk::crt::Cosf(angle);
    const float wy = c.across * vdk::crt::Sinf(angle);
    // A fused multiply-add rounds once where a separate product and sum round twice. The expected
    // value therefore repeats the fused steps, even the one that adds zero, to match bit for bit.
    const float q = Fmadd(0.0f, 0.0f, Fmadd(wy, wy, wx * wx));
    // q is the squared length of the scatter. For axes of 2.0, q is about 4: normalising gives f =
    // 0.5 * 2 = 1 and a radius of 2, while the q branch gives f = 4 * 2 = 8 and a radius of 16.
    const float f = (c.factor_is_q ? q : 1.0f / std::sqrt(q)) * 2.0f;
    ASSERT_EQ(written_.size(), 1u);
    const Written& w = written_[0];
    EXPECT_EQ(w.kind, 0x4000000Au);  // draw mode 4
    EXPECT_EQ(w.position[0], f * wx);
    EXPECT_EQ(w.position[1], f * wy);
    EXPECT_EQ(w.position[2], 0.0f);
    // The caller's own address is handed on as the end point, not a copy of the vector.
    EXPECT_EQ(w.vector_address, kP);
    EXPECT_EQ(w.param, 2.0f);
    EXPECT_EQ(w.width, 0.375f);
    EXPECT_EQ(w.height, 0.375f);
    EXPECT_EQ(RandCalls(), 1);
  }
}

TEST_F(EffectsParticlesDirectLinkTest, TheLineIsNormalisedWithItsSquaresSummedYThenZThenX) {
  // Values whose rounded sum of squares depends on the order of the fused steps.
  const float dx = 0.113000005f, dy = 0.377099991f, dz = 8.99310017f;
  PlantVector(kP, dx, dy, dz);
  particles::kEmitJitteredLink(kP, kD, kMaterial, 1.0f);
  // The square of y is rounded by itself, then z and x are added with fused steps. kD is zero, so
  // the differences are exactly dx, dy and dz and the order of summing is what decides the last
  // bit.
  const float k = 1.0f / std::sqrt(Fmadd(dx, dx, Fmadd(dz, dz, dy * dy)));
  EXPECT_EQ(unit_[0], dx * k);
  EXPECT_EQ(unit_[1], dy * k);
  EXPECT_EQ(unit_[2], dz * k);
}

TEST_F(EffectsParticlesDirectTest, TheRateLimitedPuffEmitsOncePerInterval) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 0.5f, -1, 2);
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 4.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadFloat(kEffectTimeAt), 100.0f);
  // The next permitted time is the clock plus the planted interval: 100 + 10 = 110.
  EXPECT_EQ(ReadFloat(kRateNextAt), 110.0f);
  RandModel m(kSeed);
  const Written& w = written_[0];
  // The third arguments 4, -8 and 16 are D = (0.5, -1, 2) times 8, which pushes the puff along D
  // before P is added. The draws run x, y, z, then size, then the vector, seven in all.
  EXPECT_EQ(w.position[0], Fmadd(m.Draw(8, -4), 2, 4) + 1.0f);
  EXPECT_EQ(w.position[1], Fmadd(m.Draw(8, -4), 2, -8) + 2.0f);
  EXPECT_EQ(w.position[2], Fmadd(m.Draw(-16), 2, 16) + 3.0f);
  // The size starts at 2 and its upper end grows with the scale: 4 * 1.5 = 6, hence a span of 4.
  const float size = m.Draw(4.0f * 1.5f - 2.0f, 2.0f);
  EXPECT_EQ(w.width, size);
  EXPECT_EQ(w.height, size);
  EXPECT_EQ(w.vector[0], m.Draw(3, -0.25f));
  EXPECT_EQ(w.vector[1], m.Draw(3, -0.25f));
  EXPECT_EQ(w.vector[2], m.Draw(2, 6));
  EXPECT_EQ(w.kind, 0x000A700Bu);
  EXPECT_EQ(w.param, 0.5f);
  EXPECT_EQ(RandCalls(), 7);

  // The seed is kept to show that a request inside the interval leaves the random sequence as it
  // was.
  const uint32_t seed = vdk::crt::RandSeed();
  clock_ = 109.5f;  // within the interval: nothing, no draw
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 4.0f);
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 4.0f);
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  // The effect time is stored even when the limit stops the puff, so the global follows the clock
  // on refused requests too.
  EXPECT_EQ(ReadFloat(kEffectTimeAt), 109.5f);
  // The new limit is 125 + 10 = 135, not 110 + 10 = 120, so intervals that passed without a
  // request are not made up.
  clock_ = 125.0f;  // past it: emits, the next interval counted from the present clock
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 4.0f);
  EXPECT_EQ(written_.size(), 2u);
  EXPECT_EQ(ReadFloat(kRateNextAt), 135.0f);
}

TEST_F(EffectsParticlesDirectTest, TheResetWordRestartsTheRateLimit) {
  // A limit far ahead of the clock of 100 would hold the puff back for a long time, as after the
  // clock has started again from a low value.
  PlantFloat(kRateNextAt, 1000.0f);
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 1.0f);
  EXPECT_TRUE(written_.empty());
  // A non-zero reset word makes the emitter disregard the stored limit. It emits at once and sets
  // the limit from the present clock.
  PlantU32(kResetWordAt, 1);
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadFloat(kRateNextAt), 110.0f);
}

TEST_F(EffectsParticlesDirectTest, TheTwoPuffsKeepIndependentIntervals) {
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 1.0f);
  particles::kEmitRateLimitedPuffAlt(kP, kD, kMaterial, 1.0f);
  // Both limits now stand at 110 and the clock is still 100, so the second round emits nothing.
  // The 13 random calls are the 7 of the first puff and the 6 of the other.
  particles::kEmitRateLimitedPuff(kP, kD, kMaterial, 1.0f);
  particles::kEmitRateLimitedPuffAlt(kP, kD, kMaterial, 1.0f);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[0].kind, 0x000A700Bu);
  EXPECT_EQ(written_[1].kind, 0x00087007u);
  EXPECT_EQ(ReadFloat(kRateNextAltAt), 110.0f);
  EXPECT_EQ(RandCalls(), 13);
}

TEST_F(EffectsParticlesDirectTest, TheSecondPuffHasAFixedHeightAndItsOwnSizeRange) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 0.5f, -1, 2);
  particles::kEmitRateLimitedPuffAlt(kP, kD, kMaterial, 4.0f);
  ASSERT_EQ(written_.size(), 1u);
  RandModel m(kSeed);
  const Written& w = written_[0];
  EXPECT_EQ(w.position[0], Fmadd(m.Draw(4, -2), 2, 8) + 1.0f);
  EXPECT_EQ(w.position[1], Fmadd(m.Draw(4, -2), 2, -16) + 2.0f);
  // The height takes no random number: 2 * 16 + 3 - 4 = 31. That is why this puff makes six draws
  // instead of seven, and the size is its third draw.
  EXPECT_EQ(w.position[2], (2.0f * 16.0f + 3.0f) - 4.0f);
  // The size starts at 1 and reaches up to 4 * 2.5 = 10, so the span is 9.
  const float size = m.Draw(4.0f * 2.5f - 1.0f, 1.0f);
  EXPECT_EQ(w.width, size);
  EXPECT_EQ(w.vector[0], m.Draw(3, -0.25f));
  EXPECT_EQ(w.vector[1], m.Draw(3, -0.25f));
  EXPECT_EQ(w.vector[2], m.Draw(2, 6));
  EXPECT_EQ(w.param, 0.5f);
  EXPECT_EQ(RandCalls(), 6);
}

TEST_F(EffectsParticlesDirectTest, TheSegmentEmitterPutsThreeParticlesOnTheSegment) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 5, 2, -1);
  particles::kEmitAlongSegment(kP, kD, kMaterial, 1.5f);
  ASSERT_EQ(written_.size(), 3u);
  RandModel m(kSeed);
  for (const Written& w : written_) {
    const float u = m.Draw(0.375f, 10.0f);
    // The position is P + u * (D - P). Here D - P is (4, 0, -4), so y stays at 2 whatever u is,
    // while x and z move by equal and opposite amounts.
    EXPECT_EQ(w.position[0], Fmadd(4.0f, u, 1.0f));
    EXPECT_EQ(w.position[1], 2.0f);
    EXPECT_EQ(w.position[2], Fmadd(-4.0f, u, 3.0f));
    const float size = m.Draw(1.5f, 0.25f);
    EXPECT_EQ(w.width, size);
    EXPECT_EQ(w.height, size);
    // The vector handed to the writer is D itself, not the difference D - P used for the position.
    EXPECT_EQ(w.vector[0], 5.0f);
    EXPECT_EQ(w.vector[2], -1.0f);
    EXPECT_EQ(w.kind, 0x00005400u);
    EXPECT_EQ(w.param, 1.5f);
  }
  EXPECT_EQ(RandCalls(), 6);
}

TEST_F(EffectsParticlesDirectTest, TheSegmentEmitterWithBothEndsEqualPutsAllAtThePosition) {
  PlantVector(kP, 1, 2, 3);
  // The same address serves as both ends. The difference is zero, so u has no effect, and no
  // division by the length turns the result into NaN.
  particles::kEmitAlongSegment(kP, kP, kMaterial, 1.0f);
  ASSERT_EQ(written_.size(), 3u);
  for (const Written& w : written_) {
    EXPECT_EQ(w.position[0], 1.0f);
    EXPECT_EQ(w.position[1], 2.0f);
    EXPECT_EQ(w.position[2], 3.0f);
  }
}

TEST_F(EffectsParticlesDirectTest, TheSegmentParticleDrawsNoRandomNumber) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 4, 5, 6);
  particles::kEmitSegmentParticle(kP, kD, kMaterial, 3.0f);
  ASSERT_EQ(written_.size(), 1u);
  const Written& w = written_[0];
  EXPECT_EQ(w.kind, 0x7000F000u);
  EXPECT_EQ(w.position[0], 1.0f);
  EXPECT_EQ(w.vector[2], 6.0f);
  // The emitter passes the address of its own copy, unlike the jittered link, which hands on the
  // caller's address.
  EXPECT_NE(w.vector_address, kD);  // copies
  // The life is a constant; the scale of 3.0 in the call is not used for it.
  EXPECT_EQ(w.param, 2.0f);
  EXPECT_EQ(w.width, 0.125f);
  EXPECT_EQ(w.height, 0.125f);
  EXPECT_EQ(RecordFloat(0, 112), 0.875f);
  EXPECT_EQ(RandCalls(), 0);
}

TEST_F(EffectsParticlesDirectTest, TheDefaultOverrideParticleStoresTheDefaultsAndReadsThemBack) {
  // +28 + K(0x82009BD0) below zero gives zero; above it the sum.
  for (const float lift : {-2.0f, 3.0f}) {
    written_.clear();
    vdk::crt::Srand(kSeed);
    // Replaces the value planted by the fixture. The block's word at +28 is stored as 0, so the
    // sum is the lift itself: -2 is raised to 0 and 3 stays 3, as the check of record +64 shows.
    PlantFloat(0x82009BD0, lift);
    // A value other than 0 or 1 makes a write to the flag visible. It also shows that this emitter
    // stores its defaults with the flag set, where the override burst would keep the block.
    PlantU8(kOverrideFlagAt, 0x5A);
    PlantVector(kP, 1, 2, 3);
    particles::kEmitWithDefaultOverrides(kP, kMaterial);
    for (const uint32_t k : {0u, 4u, 8u, 16u, 24u})
      EXPECT_EQ(ReadFloat(kOverrideAt + k), 1.0f);
    EXPECT_EQ(ReadFloat(kOverrideAt + 20), 255.0f);
    EXPECT_EQ(ReadFloat(kOverrideAt + 28), 0.0f);
    EXPECT_EQ(ReadU32(kOverrideMaterialAt), kMaterial);
    EXPECT_EQ(ReadU8(kOverrideFlagAt), 0x5A);  // the flag is not touched
    ASSERT_EQ(written_.size(), 1u);
    RandModel m(kSeed);
    const Written& w = written_[0];
    EXPECT_EQ(w.position[0], 1.0f);
    // The five draws run height, vector x, y, z and then width, and the model must follow that
    // order.
    EXPECT_EQ(w.position[2], m.Draw(3, -0.25f) + 3.0f);
    EXPECT_EQ(w.vector[0], m.Span(3.0f));
    EXPECT_EQ(w.vector[1], m.Draw(4, 1));
    EXPECT_EQ(w.vector[2], m.Draw(0.5f, 3) * 4.0f);
    EXPECT_EQ(w.width, m.Draw(0.5f, 3) * 4.0f);
    EXPECT_EQ(w.height, 3.0f);
    EXPECT_EQ(w.param, 0.5f);
    EXPECT_EQ(w.kind, 0x0000C014u);
    EXPECT_EQ(RecordFloat(0, 92), 1.0f);
    EXPECT_EQ(RecordFloat(0, 112), 255.0f);
    // 255 divided by the block's word at +16, which is 1 here, so the result is 255.
    EXPECT_EQ(RecordFloat(0, 100), 255.0f);
    EXPECT_EQ(ReadU32(w.record + 76), kMaterial);
    EXPECT_EQ(RecordFloat(0, 60), w.vector[0]);
    EXPECT_EQ(RecordFloat(0, 64), lift < 0 ? 0.0f : lift);
    EXPECT_EQ(RandCalls(), 5);
  }
}

// The other names of these emitters reach the same functions.
static_assert(particles::kEmitSingleParticle.kAddress == 0x821904C8);
static_assert(particles::kEmitOrientedPair.kAddress == 0x8218E640);
static_assert(particles::kEmitSparkBurst.kAddress == 0x8218EEE0);
static_assert(particles::kEmitScatteredOverlay.kAddress == 0x82190D78);
static_assert(particles::kEmitAngledParticle.kAddress == 0x8218ED20);
static_assert(particles::kEmitTimedBurst.kAddress == 0x8218F688);

TEST_F(EffectsParticlesDirectTest, TheOtherNamesReachTheSameEmitters) {
  PlantVector(kP, 1, 2, 3);
  // The direction needs a horizontal part, or the pair emitter would write nothing and two entries
  // would be missing from the list.
  PlantVector(kD, 1, 0, 1);
  // This double writes no axes, so the scatter of the link is not meaningful here. The test
  // compares kinds alone.
  RegisterDouble(particles::kPerpendicularVector, [](uint32_t, uint32_t, uint32_t) {});
  particles::kEmitSingleParticle(kP, kD, kMaterial, 1.0f);
  particles::kEmitOrientedPair(kP, kD, kMaterial, 1.0f);
  particles::kEmitSparkBurst(kP, kD, kMaterial, 1.0f);
  particles::kEmitScatteredOverlay(kP, kD, kMaterial, 1.0f);
  particles::kEmitAngledParticle(kP, kD, kMaterial, 1.0f);
  particles::kEmitTimedBurst(kP, kD, kMaterial, 1.0f);
  std::vector<uint32_t> kinds;
  for (const Written& w : written_)
    kinds.push_back(w.kind);
  // The kinds follow the order of the calls: one configured particle, two for the pair, eight for
  // the spray, then one each from the burst at scale 1, the link and the puff.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{0x00100705, 0x30005100, 0x30005100, 0x3009, 0x3009,
                                          0x3009, 0x3009, 0x3009, 0x3009, 0x3009, 0x3009,
                                          0x0401C010, 0x4000000A, 0x000A700B}));
}

// Hostile requests through the pool writer itself: scales NaN, infinite, huge and negative,
// vectors NaN, zero, huge or equal, a pool count above the pool and wrapped counts. Every emitter
// writes a bounded number of particles, the pool count ends within the pool, and the words
// around the pool are untouched.
class EffectsParticlesDirectHostileTest : public EffectsParticlesDirectTest {
 protected:
  static constexpr uint32_t kPoolAt = 0x82C21D80;
  // 800 records of 132 bytes, so this is the first address past the pool.
  static constexpr uint32_t kPoolEnd = kPoolAt + 800 * 132;
  static constexpr uint32_t kCountAt = 0x8288B3DC;
  static constexpr uint32_t kMarkedAt = 0x8288B41C;

  void SetUp() override {
    // Goes straight to the base set-up because the fixture's own SetUp would install the writer
    // double. The constants, the clock double and the seed therefore have to be set again here.
    GuestTest::SetUp();  // the real writer: no double of it
    InstallRegisteredFunctions();
    for (const auto& [address, value] : kConstants)
      PlantFloat(address, value);
    RegisterDouble(particles::kComputeEffectTime, [this]() -> float {
      // The clock moves 100 per read while the rate limits add 10, so a limit set by one request
      // has passed by the next.
      clock_ = clock_ + 100.0f;  // every timed and rate-limited request is due
      return clock_;
    });
    vdk::crt::Srand(kSeed);
  }
};

TEST_F(EffectsParticlesDirectHostileTest, HostileRequestsWriteABoundedNumberOfParticlesInThePool) {
  using Emitter = void (*)(uint32_t, uint32_t, uint32_t, float);
  // Plain function pointers are enough because the lambdas capture nothing. They give the emitters
  // one common signature, and the one without a direction and scale ignores those arguments.
  const struct {
    Emitter emit;
    uint32_t most;  // particles one request may write
  } emitters[] = {
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitConfiguredParticle(p, d, m, s);
       },
       1},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) { particles::kEmitSidePair(p, d, m, s); },
       2},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitDirectionalSpray(p, d, m, s);
       },
       8},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitOverrideBurst(p, d, m, s);
       },
       800},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitJitteredLink(p, d, m, s);
       },
       1},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitRateLimitedPuff(p, d, m, s);
       },
       1},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitRateLimitedPuffAlt(p, d, m, s);
       },
       1},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitAlongSegment(p, d, m, s);
       },
       3},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::kEmitSegmentParticle(p, d, m, s);
       },
       1},
      {[](uint32_t p, uint32_t, uint32_t m, float) { particles::kEmitWithDefaultOverrides(p, m); },
       1},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) { particles::kEmitEffect1204(p, d, m, s); },
       1},
      {[](uint32_t p, uint32_t d, uint32_t m, float s) {
         particles::EmitTimedDirectedParticle(p, d, m, s);
       },
       1},
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  // 3.9 is the ordinary case among them. The others would overflow or have no defined result in a
  // plain conversion to an integer, or ask for no particles.
  const float scales[] = {nan, inf, -inf, 1e30f, -1e30f, -1.0f, 0.0f, 3.9f};
  const struct {
    float p[3], d[3];
  } vectors[] = {{{1, 2, 3}, {0, 0, 0}},
                 {{1, 2, 3}, {1, 2, 3}},
                 {{nan, nan, nan}, {nan, nan, nan}},
                 {{1e30f, -1e30f, 1e30f}, {inf, -inf, inf}},
                 {{0, 0, 0}, {0, 0, 1}}};
  // The counts cover an empty pool, an exactly full one, one past full, and two values that turn
  // negative if read as signed.
  const struct {
    uint32_t count, marked;
    uint8_t armed;
  } pools[] = {{0, 0, 0},
               {800, 35, 1},
               {801, 36, 0},
               {0xFFFFFFFF, 0xFFFFFFFF, 1},
               {0x80000000, 0x80000000, 0}};
  uint32_t grown = 0;  // particles taken from a pool with room, over all requests
  for (const auto& pool : pools) {
    PlantU32(kCountAt, pool.count);
    PlantU32(kMarkedAt, pool.marked);
    PlantU8(kOverrideFlagAt, pool.armed);
    // By the block's layout this sets the vector spread to NaN, the lower end of its z to 1e30,
    // the position spread to minus infinity and the divisor of 255 to zero.
    if (pool.armed != 0)  // a hostile armed block: spreads NaN and huge, a zero divisor
      for (uint32_t k = 0; k < 8; ++k)
        PlantFloat(kOverrideAt + 4 * k,
                   std::array<float, 8>{nan, 1e30f, -inf, 0, 0, nan, 0, inf}[k]);
    // The marker sits 8 bytes before the pool because the word 4 bytes before it is the animation
    // speed at 0x82C21D7C, which the emitters change as part of their work.
    PlantU32(kPoolAt - 8, 0xA5A5A5A5);
    PlantU32(kPoolEnd, 0x5A5A5A5A);
    for (size_t e = 0; e < std::size(emitters); ++e)
      for (const auto& v : vectors)
        for (const float s : scales) {
          PlantVector(kP, v.p[0], v.p[1], v.p[2]);
          PlantVector(kD, v.d[0], v.d[1], v.d[2]);
          const uint32_t before = ReadU32(kCountAt);
          emitters[e].emit(kP, kD, 0, s);
          const uint32_t after = ReadU32(kCountAt);
          // A count that was already above 800 may stay where it is but must not grow; a count
          // within the pool must end within it.
          EXPECT_LE(after, std::max<uint32_t>(before, 800)) << "emitter " << e << " scale " << s;
          // Taking the smaller value first keeps the unsigned difference at zero when the count
          // falls. From 801 to 800 it gives 0, where a plain subtraction would wrap to a huge
          // number.
          EXPECT_LE(after - std::min(after, before), emitters[e].most) << "emitter " << e;
          // These requests start from a count of zero, so the count afterwards is the number of
          // particles written.
          if (pool.count == 0) grown += after;
          // Both counts are put back so that the next request starts from the pool state under
          // test and not from what this one left.
          PlantU32(kCountAt, pool.count);
          PlantU32(kMarkedAt, pool.marked);
        }
    EXPECT_EQ(ReadU32(kPoolAt - 8), 0xA5A5A5A5u);
    EXPECT_EQ(ReadU32(kPoolEnd), 0x5A5A5A5Au);
  }
  // From an empty pool the bursts of scale 1e30 and infinity fill it, for each of the vectors.
  EXPECT_GT(grown, 2u * 5u * 800u);
}

}  // namespace
}  // namespace tavo::test
