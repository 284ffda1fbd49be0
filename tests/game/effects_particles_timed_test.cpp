// The timed emitters (effect ids 28 and 1204): one particle per interval of the effect clock, the
// particles they write, and their schedules across a level reset.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>

#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/reset/reset_api.h"
#include "effects_particles_direct_fixture.h"

namespace tavo::test {
namespace {

namespace tuning = effects::particles::tuning;
using vdk::ppc::Fmadd;

// Each emitter keeps the clock value of its next particle in a word of its own, so a request to
// one never delays the other.
constexpr uint32_t kDirectedNextAt = 0x82B89C00;
constexpr uint32_t kScatterNextAt = 0x82B89C04;

class EffectsParticlesTimedTest : public DirectEmitterFixture {
 protected:
  // The scatter emitter is reached through its effect id's entry here; the last test calls the
  // same function by its other name.
  void Scatter(float scale = 1.0f) { particles::kEmitEffect1204(kP, kD, kMaterial, scale); }
  void Directed(float scale) { particles::EmitTimedDirectedParticle(kP, kD, kMaterial, scale); }
};

TEST_F(EffectsParticlesTimedTest, TheScatterParticleStandsAtThePositionWithARandomHeight) {
  PlantVector(kP, 1, 2, 3);
  // Planted before the call because the emitter reads it back from the new record at +88 and
  // stores it at +60.
  PlantFloat(kRecords + 88, 1.75f);           // the size scale the spawn copied in
  PlantU32(kOverrideMaterialAt, 0xDEADBEEF);  // the parameter block's word
  Scatter();
  ASSERT_EQ(written_.size(), 1u);
  // The model starts from the fixture's seed and must be asked in the emitter's own order: height,
  // the three vector components, then width. One swapped line would shift every later value.
  RandModel m(kSeed);
  const Written& w = written_[0];
  // Type 20 in the low byte, size program 0 and alpha program 3. The particle step does not move
  // type 20.
  EXPECT_EQ(w.kind, 0x00003014u);
  EXPECT_EQ(w.position[0], 1.0f);
  EXPECT_EQ(w.position[1], 2.0f);
  EXPECT_EQ(w.position[2], m.Span(3.0f));  // E26 is the image's 0x82009990
  EXPECT_EQ(w.vector[0], m.Span(3.0f));
  EXPECT_EQ(w.vector[1], m.Draw(tuning::Value(tuning::kE10), tuning::Value(tuning::kE30)));
  EXPECT_EQ(w.vector[2], m.Draw(tuning::Value(tuning::kE47), tuning::Value(tuning::kE7)));
  const float width = m.Draw(tuning::Value(tuning::kE46), tuning::Value(tuning::kE25));
  EXPECT_EQ(w.width, width);
  // The height is derived from the drawn width and takes no draw of its own, which keeps the total
  // at five.
  EXPECT_EQ(w.height, width * tuning::Value(tuning::kE7));
  EXPECT_EQ(w.param, tuning::Value(tuning::kE7));
  EXPECT_EQ(RecordFloat(0, 92), tuning::Value(tuning::kE7));
  EXPECT_EQ(RecordFloat(0, 60), 1.75f);
  EXPECT_EQ(ReadU32(w.record + 76), 0xDEADBEEFu);
  EXPECT_EQ(RecordFloat(0, 64), tuning::Value(tuning::kE27));
  EXPECT_EQ(ReadFloat(kScatterNextAt), tuning::Value(tuning::kE7) + 100.0f);
  EXPECT_EQ(ReadFloat(kEffectTimeAt), 100.0f);
  EXPECT_EQ(RandCalls(), 5);
}

TEST_F(EffectsParticlesTimedTest, TheScatterParticleIgnoresDirectionAndScale) {
  PlantVector(kD, 9, 9, 9);
  Scatter(7.0f);
  // The first call set the next time beyond the clock. Without clearing it the second request
  // would be held back, and without the new seed below its draws would differ for a reason
  // unrelated to direction and scale.
  PlantFloat(kScatterNextAt, 0.0f);
  PlantVector(kD, -1, 0, 5);
  vdk::crt::Srand(kSeed);
  Scatter(0.5f);
  ASSERT_EQ(written_.size(), 2u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(written_[0].position[k], written_[1].position[k]);
    EXPECT_EQ(written_[0].vector[k], written_[1].vector[k]);
  }
  EXPECT_EQ(written_[0].width, written_[1].width);
}

TEST_F(EffectsParticlesTimedTest, ASecondRequestAtTheSameClockEmitsNothingAndDrawsNothing) {
  Scatter();
  // Taken after the first scatter particle, so its five draws are not part of the count at the
  // end.
  const uint32_t seed = vdk::crt::RandSeed();
  Scatter();
  Directed(1.0f);
  Directed(1.0f);
  EXPECT_EQ(written_.size(), 2u);  // one of each
  // The clock is read on every request, including the two that emit nothing.
  EXPECT_EQ(clock_reads_, 4);
  // All seven draws belong to the first directed particle; the repeated requests stop before
  // drawing.
  EXPECT_EQ(RandCallsBetween(seed, vdk::crt::RandSeed()), 7);
}

TEST_F(EffectsParticlesTimedTest, ARefusedScatterParticleIsNotRetriedBeforeTheNextInterval) {
  // The next time is stored even when the spawn is refused, so the second request, at the same
  // clock, is already too early.
  refuse_ = true;
  Scatter();
  refuse_ = false;
  Scatter();
  // The one entry is the refused attempt itself, logged with record 0; the later request never got
  // as far as a spawn.
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].record, 0u);
  EXPECT_EQ(ReadFloat(kRecords + 92), 0.0f);  // no after-writes
}

TEST_F(EffectsParticlesTimedTest, ANextTimeFarAheadBlocksUntilTheClockCatchesUp) {
  PlantFloat(kScatterNextAt, 5000.0f);
  PlantFloat(kDirectedNextAt, 5000.0f);
  Scatter();
  Directed(1.0f);
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(RandCalls(), 0);
  // Clock and next time are now equal, which counts as due: a request waits only while the next
  // time is still ahead.
  clock_ = 5000.0f;
  Scatter();
  Directed(1.0f);
  EXPECT_EQ(written_.size(), 2u);
  EXPECT_EQ(ReadFloat(kScatterNextAt), tuning::Value(tuning::kE7) + 5000.0f);
  EXPECT_EQ(ReadFloat(kDirectedNextAt), tuning::Value(tuning::kE23) + 5000.0f);
}

TEST_F(EffectsParticlesTimedTest,
       AcrossALevelResetEveryRequestEmitsUntilAnEffectPassClearsTheWord) {
  Scatter();  // at 100: the next time is 100 + E7
  // Half an interval after the first particle, so an ordinary request is still too early.
  clock_ = 100.0f + tuning::Value(tuning::kE7) / 2;
  Scatter();
  EXPECT_EQ(written_.size(), 1u);
  particles::ResetEffectGlobals();  // the level reset's stores
  EXPECT_EQ(ReadU32(kResetWordAt), 1u);
  EXPECT_EQ(ReadFloat(kScatterNextAt), tuning::Value(tuning::kE7) + 100.0f);  // kept by the reset
  // While the reset word is set the next time is ignored: two scatter and two directed particles
  // join the first one, which makes five.
  Scatter();
  Scatter();
  Directed(1.0f);
  Directed(1.0f);
  EXPECT_EQ(written_.size(), 5u);
  // Particles emitted under the reset word still move the schedule on, counted from the current
  // clock. That is why requests are held back again as soon as the word is cleared.
  EXPECT_EQ(ReadFloat(kScatterNextAt), tuning::Value(tuning::kE7) + clock_);
  PlantU32(kResetWordAt, 0);  // an effect pass with particles cleared it
  Scatter();
  Directed(1.0f);
  EXPECT_EQ(written_.size(), 5u);
  // Exactly one interval later, the sum that was stored as the next time, so the scatter emitter
  // is due again.
  clock_ = clock_ + tuning::Value(tuning::kE7);
  Scatter();
  EXPECT_EQ(written_.size(), 6u);
}

TEST_F(EffectsParticlesTimedTest, ANanNextTimeIsNotZeroSoTheRequestComparesAndEmits) {
  // A NaN compares false with every number, so the test for a time still ahead cannot hold the
  // request back. The emission then replaces it with an ordinary time.
  PlantFloat(kScatterNextAt, std::nanf(""));
  Scatter();
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadFloat(kScatterNextAt), tuning::Value(tuning::kE7) + 100.0f);
}

TEST_F(EffectsParticlesTimedTest, TheDirectedParticleIsThrownAlongTheDirection) {
  PlantVector(kP, 1, 2, 3);
  PlantVector(kD, 0.5f, -1, 2);
  Directed(2.0f);
  ASSERT_EQ(written_.size(), 1u);
  RandModel m(kSeed);
  const float e9 = 0.25f;  // the image's 0x82005D9C
  const Written& w = written_[0];
  // The offset is direction x E10 plus a drawn spread, fused into one rounding, and only then
  // added to the position. Adding the position earlier could change the last bit.
  EXPECT_EQ(w.position[0],
            1.0f + Fmadd(0.5f, tuning::Value(tuning::kE10),
                         m.Draw(tuning::Value(tuning::kE10), -tuning::Value(tuning::kE22))));
  EXPECT_EQ(w.position[1],
            2.0f + Fmadd(-1.0f, tuning::Value(tuning::kE10),
                         m.Draw(tuning::Value(tuning::kE10), -tuning::Value(tuning::kE22))));
  EXPECT_EQ(w.position[2], 3.0f + Fmadd(2.0f, tuning::Value(tuning::kE10),
                                        m.Draw(-tuning::Value(tuning::kE13))));
  // The scale stretches both ends of the size range. For a scale of 2 the low end is 0.25 x 2 =
  // 0.5 and the width of the range is E38 x 2 - 0.5.
  const float low = e9 * 2.0f;
  const float size = m.Draw(tuning::Value(tuning::kE38) * 2.0f - low, low);
  EXPECT_EQ(w.width, size);
  EXPECT_EQ(w.height, size);
  EXPECT_EQ(w.vector[0], m.Draw(tuning::Value(tuning::kE25), -e9));
  EXPECT_EQ(w.vector[1], m.Draw(tuning::Value(tuning::kE25), -e9));
  EXPECT_EQ(w.vector[2], m.Draw(tuning::Value(tuning::kE2), tuning::Value(tuning::kE40)));
  // Type 11 in the low byte, one of the types that move in a straight line, with alpha program 7,
  // which fades in.
  EXPECT_EQ(w.kind, 0x0008700Bu);
  EXPECT_EQ(w.param, tuning::Value(tuning::kE8));
  EXPECT_EQ(w.material, kMaterial);
  EXPECT_EQ(ReadFloat(kDirectedNextAt), tuning::Value(tuning::kE23) + 100.0f);
  EXPECT_EQ(RandCalls(), 7);
}

TEST_F(EffectsParticlesTimedTest, TheDirectedParticleOfScaleZeroHasSizeZero) {
  // Both ends of the size range are multiplied by 0, so any draw gives 0. The particle is still
  // emitted.
  Directed(0.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].width, 0.0f);
  EXPECT_EQ(written_[0].height, 0.0f);
}

TEST_F(EffectsParticlesTimedTest, AHostileClockOrNextTimeGivesAtMostOneParticleARequest) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f};
  for (const float clock : values)
    for (const float next : values)
      for (const float scale : values) {
        // Clock, next time and scale each run through all six values, 216 combinations, and both
        // next times are planted afresh so that no combination inherits a schedule from the one
        // before.
        clock_ = clock;
        PlantFloat(kScatterNextAt, next);
        PlantFloat(kDirectedNextAt, next);
        written_.clear();
        const uint32_t seed = vdk::crt::RandSeed();
        Scatter(scale);
        Directed(scale);
        // One from each emitter at the most: a late or meaningless clock must not start a loop
        // that catches up on missed intervals.
        EXPECT_LE(written_.size(), 2u);
        // At most the 5 + 7 draws of one particle each (-1 beyond that).
        EXPECT_GE(RandCallsBetween(seed, vdk::crt::RandSeed(), 12), 0);
      }
}

static_assert(particles::kEmitTimedScatterParticle.kAddress == 0x82190010);

TEST_F(EffectsParticlesTimedTest, TheOtherNameReachesTheScatterEmitter) {
  particles::kEmitTimedScatterParticle(kP, kD, kMaterial, 1.0f);
  ASSERT_EQ(written_.size(), 1u);
  // This kind word is the scatter particle's; the directed one would carry 0x0008700B.
  EXPECT_EQ(written_[0].kind, 0x00003014u);
}

}  // namespace
}  // namespace tavo::test
