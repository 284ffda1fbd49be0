// The shared emitter's bursts and moving emitters: counts, draws in their order, rings, puffs and
// the angle-driven pair, with the planted constants and a seed stepped on the test's side.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects_particles_shared_fixture.h"

namespace shared_test {
namespace {

// Checks the effect ids that write a group of particles in one call. Each test sets its inputs,
// calls Emit with an id and a scale, then compares the captured written_ records with values
// worked out from rand_, the test's own model of the random generator. A Draw moves that model on,
// so expected values must be drawn in the same order as the emitter draws them. Where a test
// compares the two seeds at its end, it also proves that no draw was added or left out. Tests that
// emit repeatedly either clear written_ or go on indexing into the longer list.
constexpr uint32_t kSpiralAngles = 0x8288B464;
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kEffectTime = 0x8288B40C;

class EffectsParticlesSharedBurstTest : public SharedEmitterTest {
 protected:
  // A zero address means no velocity vector was handed over, so the components are compared only
  // after that check. The assertion returns from this helper alone; the calling test carries on.
  // The comparisons are exact, so expected values must be computed with the same float grouping.
  void ExpectVelocity(const Written& w, float x, float y, float z) {
    ASSERT_NE(w.velocity_address, 0u);
    EXPECT_EQ(w.velocity[0], x);
    EXPECT_EQ(w.velocity[1], y);
    EXPECT_EQ(w.velocity[2], z);
  }
};

// The counts match six divided by the number of views, truncated: 6 / 4 gives 1. Zero views has no
// quotient and is expected to give one particle.
TEST_F(EffectsParticlesSharedBurstTest, Id68CountsByTheViewCount) {
  struct Row {
    uint8_t views;
    size_t particles;
  };
  for (const Row row : {Row{1, 6}, Row{2, 3}, Row{4, 1}, Row{0, 1}}) {
    written_.clear();
    view_count_ = row.views;
    Emit(68, 4.0f);
    EXPECT_EQ(written_.size(), row.particles) << int(row.views);
  }
  written_.clear();
  // The calls in the loop above drew numbers that rand_ did not follow. Both generators go back to
  // kSeed here, before the emission whose draws are checked.
  vdk::crt::Srand(kSeed);
  rand_ = RandModel{kSeed};
  view_count_ = 2;
  Emit(68, 4.0f);
  ASSERT_EQ(written_.size(), 3u);
  for (const Written& w : written_) {
    // Separate statements fix the draw order as x, y, z, size. Drawing inside a call's argument
    // list would leave the order unspecified. Width and length share the one size draw.
    const float x = rand_.Draw(2.0f, -1.0f);
    const float y = rand_.Draw(2.0f, -1.0f);
    const float z = rand_.Draw(48.0f, -0.25f);
    const float s = rand_.Draw(56.0f, 0.625f);
    EXPECT_EQ(w.kind, 0x00003005u);
    ExpectVelocity(w, x, y, z);
    EXPECT_EQ(w.life, 4.0f);
    EXPECT_EQ(w.width, s);
    EXPECT_EQ(w.length, s);
  }
  // Three particles with four draws each must leave both generators twelve steps past kSeed.
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedBurstTest, Id99WritesACoreThenTheBurst) {
  Emit(99, 1.0f);  // n = int(4 * (1 + 1)) = 8
  ASSERT_EQ(written_.size(), 9u);
  // The core takes its size draw before any burst particle draws, so this line must stay ahead of
  // the loop.
  const float s0 = rand_.Draw(2.5f, 0.5f);
  EXPECT_EQ(written_[0].kind, 0x00004500u);
  EXPECT_EQ(written_[0].velocity_address, 0u);
  EXPECT_EQ(written_[0].life, 1.0f);
  EXPECT_EQ(written_[0].width, s0);
  for (size_t n = 1; n < 9; ++n) {
    const float x = rand_.Draw(4.0f, -2.0f);
    const float y = rand_.Draw(4.0f, -2.0f);
    const float z = rand_.Draw(40.0f, -0.25f);
    const float s = rand_.Draw(20.0f, 0.875f);
    EXPECT_EQ(written_[n].kind, 0x00003001u);
    ExpectVelocity(written_[n], x, y, z);
    EXPECT_EQ(written_[n].width, s);
    EXPECT_EQ(written_[n].length, s);
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

// The burst has int(4 * (1 + scale)) particles, held between 0 and 800, plus the core. A scale of
// -0.875 gives int(0.5) = 0, so only the core is written; -0.75 gives 1 and so two records.
// Infinity and 1.0e9 stop at 800 + 1, while NaN and negative results leave the core alone.
TEST_F(EffectsParticlesSharedBurstTest, BurstCountsFromTheScaleAreBounded) {
  struct Row {
    float scale;
    size_t particles;  // the core included
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Row row : {Row{-0.875f, 1}, Row{-3.0f, 1}, Row{-0.75f, 2}, Row{nan, 1},
                        Row{inf, 801}, Row{1.0e9f, 801}, Row{-inf, 1}}) {
    written_.clear();
    // The particle count lives in guest memory apart from written_, so both are cleared for each
    // row; otherwise a row would start with the particles of the rows before it.
    PlantU32(kCount, 0);
    Emit(99, row.scale);
    EXPECT_EQ(written_.size(), row.particles) << row.scale;
  }
}

TEST_F(EffectsParticlesSharedBurstTest, Id155CountsFromTheDirection) {
  struct Row {
    float y;
    size_t particles;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // int(D.y) + 1 particles: the conversion truncates; the largest conversion wraps to none.
  for (const Row row : {Row{-0.5f, 1}, Row{-1.0f, 0}, Row{2.7f, 3}, Row{1.0e6f, 800},
                        Row{1.0e10f, 0}, Row{nan, 0}, Row{-5.0f, 0}}) {
    written_.clear();
    PlantU32(kCount, 0);
    SetD(1.5f, row.y, 0.0f);
    Emit(155, 2.0f);
    EXPECT_EQ(written_.size(), row.particles) << row.y;
  }
  written_.clear();
  vdk::crt::Srand(kSeed);
  rand_ = RandModel{kSeed};
  // D.x reappears below as width and length, and D.y = 1.0 gives 1 + 1 = 2 particles. Only the
  // velocity is random, at three draws per particle.
  SetD(1.5f, 1.0f, 0.0f);
  Emit(155, 2.0f);
  ASSERT_EQ(written_.size(), 2u);
  for (const Written& w : written_) {
    const float x = rand_.Draw(4.0f, -2.0f);
    const float y = rand_.Draw(4.0f, -2.0f);
    const float z = rand_.Draw(4.0f, -2.0f);
    EXPECT_EQ(w.kind, 0x00005003u);
    ExpectVelocity(w, x, y, z);
    EXPECT_EQ(w.life, 1.0f);
    EXPECT_EQ(w.width, 1.5f);
    EXPECT_EQ(w.length, 1.5f);
  }
}

TEST_F(EffectsParticlesSharedBurstTest, Id4605DrawsFromTheDirectionsHeight) {
  Emit(4605, 1.0f);
  ASSERT_EQ(written_.size(), 3u);
  for (const Written& w : written_) {
    const float x = rand_.Draw(6.0f, -3.0f);
    const float y = rand_.Draw(6.0f, -3.0f);
    // The draw takes a span and a lower end. With a height of 3, low is 0.9375 and the span is 36
    // - 0.9375 = 35.0625, so z runs from 0.9375 up towards 36.
    const float low = 3.0f * 0.3125f;
    const float z = rand_.Draw(3.0f * 12.0f - low, low);
    EXPECT_EQ(w.kind, 0x00003001u);
    ExpectVelocity(w, x, y, z);
    EXPECT_EQ(w.life, 1.0f);
    EXPECT_EQ(w.width, 0.5f);
    EXPECT_EQ(w.length, 1.0f);
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedBurstTest, Id69MarksEachParticlesSecondPoint) {
  Emit(69, 1.0f);
  // One offset request serves all three particles; it moves the start from x = 10 to x = 110.
  ASSERT_EQ(offsets_.size(), 1u);
  ASSERT_EQ(written_.size(), 3u);
  const float lp[3] = {110.0f, 20.0f, 30.0f};
  for (size_t n = 0; n < 3; ++n) {
    float second[3];
    for (int i = 0; i < 3; ++i) second[i] = lp[i] + rand_.Draw(8.0f, -0.75f);
    EXPECT_EQ(written_[n].kind, 0x50006000u);
    EXPECT_EQ(written_[n].position[0], 110.0f);
    EXPECT_EQ(written_[n].velocity_address, 0u);
    EXPECT_EQ(written_[n].life, 3.0f);
    EXPECT_EQ(written_[n].width, 0.375f);
    // The second point is not passed as a velocity, whose address is zero. It is read back from
    // the record itself, as three floats at byte offsets 12, 16 and 20.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFloat(RecordOf(n) + 12 + 4 * i), second[i]);
  }
}

TEST_F(EffectsParticlesSharedBurstTest, Id4607ScattersInTheRectangle) {
  // P (10, 20) and D (14, 28) are opposite corners, which gives the spans 4 and 8 used below. D.z
  // is 0, yet the particles stay at P's height of 30.
  SetD(14.0f, 28.0f, 0.0f);
  Emit(4607, 1.0f);
  ASSERT_EQ(written_.size(), 5u);
  for (const Written& w : written_) {
    const float x = 10.0f + (static_cast<float>(rand_.Next()) * kRs) * 4.0f;
    const float y = 20.0f + (static_cast<float>(rand_.Next()) * kRs) * 8.0f;
    EXPECT_EQ(w.kind, 0x10005100u);
    EXPECT_EQ(w.position[0], x);
    EXPECT_EQ(w.position[1], y);
    EXPECT_EQ(w.position[2], 30.0f);
    EXPECT_EQ(w.life, 1.0f);
    EXPECT_EQ(w.width, 0.25f);
  }
  written_.clear();
  // With both corners equal the spans are zero, so whatever is drawn, all five particles land on
  // the corner. The count does not shrink.
  SetD(10.0f, 20.0f, 30.0f);
  Emit(4607, 1.0f);
  ASSERT_EQ(written_.size(), 5u);
  for (const Written& w : written_) {
    EXPECT_EQ(w.position[0], 10.0f);
    EXPECT_EQ(w.position[1], 20.0f);
  }
}

TEST_F(EffectsParticlesSharedBurstTest, Id2031WritesTwelveDirectionsAndOneMore) {
  // A stale speed is planted so that the last particle's 1.0 can only come from the emitter's
  // reset.
  PlantFloat(kAnimSpeed, 9.0f);
  PlantFloat(0x8200F4B0, 0.4375f);  // the angle step, apart from the draws' 0.5
  Emit(2031, 1.0f);
  ASSERT_EQ(written_.size(), 13u);
  // Declared outside the loop because the thirteenth particle reuses the z drawn for the twelfth.
  float z = 0.0f;
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 0.4375f;
    z = rand_.Draw(0.1875f, 0.1875f);
    const float s = rand_.Draw(0.5f, 0.5f);
    const float speed = rand_.Draw(0.75f, 0.5f);
    const Written& w = written_[i];
    EXPECT_EQ(w.kind, 0x80003803u);
    // Sine and cosine results may differ in their last bits, so these two allow a few units of
    // rounding. The purely drawn values are compared exactly.
    EXPECT_FLOAT_EQ(w.velocity[0], std::cos(a) * 2.0f);
    EXPECT_FLOAT_EQ(w.velocity[1], std::sin(a) * 2.0f);
    EXPECT_EQ(w.velocity[2], z);
    EXPECT_EQ(w.width, s);
    EXPECT_EQ(w.anim_speed, speed);
    EXPECT_EQ(w.life, 2.0f);
  }
  const Written& last = written_[12];
  EXPECT_EQ(last.kind, 0x80003800u);
  EXPECT_EQ(last.anim_speed, 1.0f);
  // The extra particle repeats the twelfth velocity and draws nothing: the seed check below allows
  // for just 12 * 3 = 36 draws.
  EXPECT_EQ(last.velocity[0], written_[11].velocity[0]);
  EXPECT_EQ(last.velocity[2], z);
  EXPECT_EQ(last.width, 1.0f);
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

// Either a zero scale or a line of no length must stop the effect early. A line without length has
// no direction to build a ring around, so no perpendiculars are requested and the generator stays
// at kSeed.
TEST_F(EffectsParticlesSharedBurstTest, Id175NeedsAScaleAndALine) {
  Emit(175, 0.0f);
  EXPECT_TRUE(written_.empty());
  SetD(10.0f, 20.0f, 30.0f);  // P equal to D
  Emit(175, 1.0f);
  EXPECT_TRUE(written_.empty());
  EXPECT_TRUE(perpendiculars_.empty());
  EXPECT_EQ(vdk::crt::RandSeed(), kSeed);
}

TEST_F(EffectsParticlesSharedBurstTest, Id175RingsTheEndOfTheLine) {
  SetD(10.0f, 20.0f, 34.0f);  // unit line (0, 0, 1)
  Emit(175, 4.0f);
  ASSERT_EQ(perpendiculars_.size(), 1u);
  ASSERT_EQ(written_.size(), 12u);
  // The ring has radius 2 and is centred on D, the far end of the line.
  const float radius = 0.5f * 4.0f;
  const float centre[3] = {10.0f, 20.0f, 34.0f};
  for (const Written& w : written_) {
    float v[3];
    float q = 0.0f;
    for (int i = 0; i < 3; ++i) {
      // Each axis draws its own pair of weights for kU and kW, so a particle uses six draws for
      // its point and a seventh for its size.
      const float a = rand_.Draw(4.5f, -1.5f) * kU[i];
      const float b = rand_.Draw(4.5f, -1.5f);
      v[i] = b * kW[i] + a;
      q = v[i] * v[i] + q;
    }
    // The offset is scaled to the radius by dividing by its length; a zero length skips that
    // division and leaves v as it is.
    if (q != 0.0f) {
      const float f = (1.0f / std::sqrt(q)) * radius;
      for (int i = 0; i < 3; ++i) v[i] = centre[i] + v[i] * f;
    }
    const float s = rand_.Draw(0.1875f, 0.625f);
    EXPECT_EQ(w.kind, 0x00000012u);
    EXPECT_EQ(w.position[0], v[0]);
    EXPECT_EQ(w.position[1], v[1]);
    EXPECT_EQ(w.position[2], v[2]);
    ExpectVelocity(w, 10.0f, 20.0f, 30.0f);  // the velocity argument is lp
    EXPECT_EQ(w.life, 2.0f);
    EXPECT_EQ(w.width, s);
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedBurstTest, Id176WritesFivePuffsAlongTheClock) {
  PlantFloat(kEffectTime, 2.0f);
  Emit(176, 4.0f);
  ASSERT_EQ(written_.size(), 5u);
  const float w = 1.25f * 2.0f;
  float sizes[5];
  sizes[0] = (4.0f * 2.0f) * 0.1875f;
  // The first puff has a fixed size of 4 * 2 * 0.1875 = 1.5. Only the other four draw, once each
  // and in puff order.
  for (int n = 1; n < 5; ++n) sizes[n] = (rand_.Draw(0.75f, 0.5f) * 4.0f) * 0.1875f;
  // With the clock at 2, w is 2.5, a is 5 and b is 5.5.
  const float a = w * 2.0f, b = 0.5f + a;
  const float expected[5][3] = {
      {10.0f, 20.0f, 60.0f},
      {10.0f, 21.0f, 1.0f + (std::sin(w * 0.125f + 0.25f) + 30.0f)},
      {10.0f + std::sin(b), 20.0f + std::cos(b), 26.0f + (std::cos(a) * std::sin(a) + 30.0f)},
      {10.0f - std::cos(w + 1.25f), 20.0f + std::sin(w + 1.25f),
       21.0f + (std::sin(0.75f * w) + 30.0f)},
      {10.0f + std::sin(0.25f * w), 20.0f + std::cos(0.25f * w),
       (std::cos(0.5f * w) + 30.0f) + 2.0f},
  };
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(written_[n].kind, 0x00006000u);
    EXPECT_EQ(written_[n].anim_speed, 0.5f);
    EXPECT_EQ(written_[n].life, 1.0f);
    EXPECT_EQ(written_[n].width, sizes[n]);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(written_[n].position[i], expected[n][i]);
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedBurstTest, Id132TurnsThePairWithItsAngles) {
  PlantFloat(kFrameDelta, 0.5f);
  Emit(132, 2.0f);
  const float size = rand_.Draw(2.0f * 3.5f - 1.75f * 2.0f, 1.75f * 2.0f);
  // The three angles are consecutive floats that advance by 1, 0.25 and 0.5 times the frame delta.
  // The velocities below still match angles of 0, so they are computed before the advance is
  // stored.
  EXPECT_EQ(ReadFloat(kSpiralAngles), 0.5f);
  EXPECT_EQ(ReadFloat(kSpiralAngles + 4), 0.125f);
  EXPECT_EQ(ReadFloat(kSpiralAngles + 8), 0.25f);
  ASSERT_EQ(written_.size(), 2u);
  // All angles 0: v = (3 - 0, 3 + 3, (3 - 3) + 0 - 3).
  const float k = 1.0f / std::sqrt(54.0f);
  EXPECT_EQ(written_[0].kind, 0x20004000u);
  ExpectVelocity(written_[0], k * 3.0f, k * 6.0f, k * -3.0f);
  EXPECT_EQ(written_[0].life, 3.0f);
  EXPECT_EQ(written_[0].width, size);
  EXPECT_EQ(written_[1].position[0], 11.0f);
  EXPECT_EQ(written_[1].position[2], 33.0f);
  // The second particle has the first one's velocity with x and z exchanged.
  ExpectVelocity(written_[1], k * -3.0f, k * 6.0f, k * 3.0f);

  // written_ is not cleared, so this call's pair starts at index 2. It continues from the stored
  // angles, taking the first from 0.5 to 1.0.
  Emit(132, 2.0f);
  ASSERT_EQ(written_.size(), 4u);
  EXPECT_NE(written_[2].velocity[0], written_[0].velocity[0]);
  EXPECT_EQ(ReadFloat(kSpiralAngles), 1.0f);
}

// Puff and angle constants at values no other constant of these handlers has, so that each
// lands in its own place.
TEST_F(EffectsParticlesSharedBurstTest, Id176UsesEachPuffConstantInItsPlace) {
  const struct {
    uint32_t address;
    float value;
  } planted[] = {{0x8200F4B8, 0.4375f}, {0x8200F4BC, 0.6875f}, {0x8200F4C0, 0.8125f},
                 {0x8200F4C4, 27.0f},   {0x8200F4C8, 0.9375f}, {0x8200F4CC, 1.0625f},
                 {0x8200F4D0, 1.1875f}, {0x8200F464, 28.0f}};
  // The constants must be in guest memory before Emit reads them. A swapped pair would then shift
  // a puff visibly.
  for (const auto& c : planted) PlantFloat(c.address, c.value);
  PlantFloat(kEffectTime, 2.0f);
  Emit(176, 1.0f);
  ASSERT_EQ(written_.size(), 5u);
  const float w = 1.25f * 2.0f;
  const float a = w * 2.0f, b = 0.9375f + a;
  const float expected[5][3] = {
      {10.0f, 20.0f, 60.0f},
      {10.0f, 21.0f, 1.0f + (std::sin(w * 1.1875f + 1.0625f) + 30.0f)},
      {10.0f + std::sin(b), 20.0f + std::cos(b), 27.0f + (std::cos(a) * std::sin(a) + 30.0f)},
      {10.0f - std::cos(w + 1.25f), 20.0f + std::sin(w + 1.25f),
       28.0f + (std::sin(0.8125f * w) + 30.0f)},
      {10.0f + std::sin(0.6875f * w), 20.0f + std::cos(0.6875f * w),
       (std::cos(0.4375f * w) + 30.0f) + 2.0f},
  };
  for (int n = 0; n < 5; ++n)
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(written_[n].position[i], expected[n][i]) << "puff " << n + 1 << " " << i;
}

TEST_F(EffectsParticlesSharedBurstTest, Id132UsesEachAngleInItsPlace) {
  // Three different starting angles expose a mix-up that equal angles would hide.
  PlantFloat(kSpiralAngles, 0.5f);
  PlantFloat(kSpiralAngles + 4, 1.0f);
  PlantFloat(kSpiralAngles + 8, 1.5f);
  PlantFloat(kFrameDelta, 0.25f);
  Emit(132, 2.0f);
  const float c = 3.0f;
  const float vx = c * std::cos(0.5f) - c * std::sin(1.0f);
  const float vy = c * std::cos(1.0f) + c * std::cos(1.5f);
  const float vz = ((c * std::cos(0.5f) - c * std::cos(1.0f)) + c * std::sin(1.5f)) -
                   c * std::cos(1.0f);
  // The sum keeps this grouping so that rounding stays close to the emitter's. Multiplying by k
  // makes the velocity a unit vector.
  const float k = 1.0f / std::sqrt(vx * vx + (vz * vz + vy * vy));
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_FLOAT_EQ(written_[0].velocity[0], k * vx);
  EXPECT_FLOAT_EQ(written_[0].velocity[1], k * vy);
  EXPECT_FLOAT_EQ(written_[0].velocity[2], k * vz);
  EXPECT_FLOAT_EQ(written_[1].velocity[0], k * vz);
  EXPECT_FLOAT_EQ(written_[1].velocity[1], k * vy);
  EXPECT_FLOAT_EQ(written_[1].velocity[2], k * vx);
  EXPECT_EQ(ReadFloat(kSpiralAngles), 0.75f);
  EXPECT_EQ(ReadFloat(kSpiralAngles + 4), 1.0625f);  // e * 0.25 + A2
  EXPECT_EQ(ReadFloat(kSpiralAngles + 8), 1.625f);   // e * 0.5 + A3
}

}  // namespace
}  // namespace shared_test
