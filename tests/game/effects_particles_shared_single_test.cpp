// The shared emitter's single-particle effects: types, arguments, draws in their order and the
// follow-up writes, with the planted constants and a seed stepped on the test's side.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects_particles_shared_fixture.h"

namespace shared_test {
namespace {

// Runs single effect ids of the shared emitter against planted memory and compares the particle it
// asks for, and the pool record it leaves, with worked-out values. Emit adds to written_, while
// alpha, group and stream times are read back from memory. rand_ is a model generator that the
// tests must step in the emitter's own draw order, so comparing the two seeds at the end exposes a
// missing or extra draw. Within one test the pool, the globals, the caller's vectors and the seed
// carry over from one Emit to the next unless the test resets them.
constexpr uint32_t kLinkFlag = 0x8288B3E5;
constexpr uint32_t kStoredMaterialB = 0x8288B3E8;
constexpr uint32_t kStreamVariant = 0x8288B3E7;
constexpr uint32_t kNextStreamTime = 0x8288B420;
constexpr uint32_t kEffectTime = 0x8288B40C;

class EffectsParticlesSharedSingleTest : public SharedEmitterTest {
 protected:
  // Read from the stored record, because the emitter writes the alpha only after the particle has
  // been granted.
  float Alpha(size_t n) const { return ReadFloat(RecordOf(n) + 112); }
  // These helpers compare floats exactly, so an expected value has to be computed with the same
  // operations in the same order as the emitter's, not merely come close.
  void ExpectAt(const Written& w, float x, float y, float z) {
    EXPECT_EQ(w.position[0], x);
    EXPECT_EQ(w.position[1], y);
    EXPECT_EQ(w.position[2], z);
  }
  void ExpectVelocity(const Written& w, float x, float y, float z) {
    // A zero address means that no velocity was passed, so there is nothing to compare. The
    // assertion leaves only this helper; the calling test carries on.
    ASSERT_NE(w.velocity_address, 0u);
    EXPECT_EQ(w.velocity[0], x);
    EXPECT_EQ(w.velocity[1], y);
    EXPECT_EQ(w.velocity[2], z);
  }
  void ExpectSizes(const Written& w, float life, float width, float length) {
    EXPECT_EQ(w.life, life);
    EXPECT_EQ(w.width, width);
    EXPECT_EQ(w.length, length);
  }
};

TEST_F(EffectsParticlesSharedSingleTest, PlainParticlesWithoutDraws) {
  struct Row {
    uint32_t id;
    uint32_t kind;
    bool velocity;  // the copy of D
    float life, width, length;
  };
  const float s = 4.0f;
  // With scale 4, id 156 expects 5 by 5 and id 2026 expects 2.5 by 2.5, so the size is not the
  // plain scale in every row.
  const Row rows[] = {
      {157, 0x10006000, false, 2.0f, s, s},       {1201, 0x00000013, false, 0.5f, s, s},
      {2025, 0x0000F019, true, 1.0f, s, s},       {2026, 0x0000F020, true, 1.0f, 2.5f, 2.5f},
      {4012, 0x0000F000, false, 1.0f, s, s},      {156, 0x00010000, false, 2.0f, s + 1, s + 1},
  };
  for (const Row& row : rows) {
    written_.clear();
    Emit(row.id, s);
    ASSERT_EQ(written_.size(), 1u) << row.id;
    const Written& w = written_[0];
    EXPECT_EQ(w.kind, row.kind) << row.id;
    ExpectAt(w, 10, 20, 30);
    if (row.velocity) {
      ExpectVelocity(w, 1, 2, 3);
    } else {
      EXPECT_EQ(w.velocity_address, 0u) << row.id;
    }
    ExpectSizes(w, row.life, row.width, row.length);
    EXPECT_EQ(w.material, kMaterial);
  }
  // The seed is checked once after all the rows: a draw by any one of them would have moved it.
  EXPECT_EQ(vdk::crt::RandSeed(), kSeed);
}

TEST_F(EffectsParticlesSharedSingleTest, Id71OffsetsTheCopyAndStoresTheAlpha) {
  Emit(71, 4.0f);
  ASSERT_EQ(offsets_.size(), 1u);
  // The offset must work on a copy. The last check of this test confirms it from the other side:
  // the caller's x is still 10 although the particle sits at 110.
  EXPECT_NE(offsets_[0].a, kP);
  ASSERT_EQ(written_.size(), 1u);
  const float v = rand_.Draw(0.0f, 4.0f * 2.5f);  // range Z0: the base alone, one rand call
  EXPECT_EQ(written_[0].kind, 0x00006000u);
  ExpectAt(written_[0], 110, 20, 30);
  ExpectSizes(written_[0], 3.0f, v, v);
  EXPECT_EQ(Alpha(0), 6.0f);
  // A draw with range 0 gives 10 whatever number comes up, so only the seed shows that it took
  // place.
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
  EXPECT_EQ(P(0), 10.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, Id110ClampsTheLife) {
  struct Row {
    float scale, life;
  };
  // The upper case replaces the life rather than capping it: scale 200 is below 255 and still
  // gives 255, while 100 passes through unchanged. Negative scales give 0.
  const Row rows[] = {{5.0f, 5.0f}, {-1.0f, 0.0f}, {200.0f, 255.0f}, {100.0f, 100.0f}};
  for (const Row& row : rows) {
    written_.clear();
    // Clearing written_ does not touch the pool. Zeroing the count puts the next particle back
    // into the first record, which Alpha(0) reads.
    PlantU32(kCount, 0);
    Emit(110, row.scale);
    ASSERT_EQ(written_.size(), 1u);
    EXPECT_EQ(written_[0].kind, 0x00000011u);
    ExpectVelocity(written_[0], 1, 2, 3);
    ExpectSizes(written_[0], row.life, 1.0f, 1.0f);
    EXPECT_EQ(Alpha(0), row.life) << row.scale;
  }
  written_.clear();
  PlantU32(kCount, 0);
  Emit(110, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(written_.at(0).life));  // neither comparison holds for a NaN
}

TEST_F(EffectsParticlesSharedSingleTest, DrawnPlainParticles) {
  Emit(151, 4.0f);
  float w = rand_.Draw(16.0f, 3.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x0001A003u);
  ExpectVelocity(written_[0], 1, 2, 3);
  ExpectSizes(written_[0], 4.0f, w, w);
  EXPECT_EQ(Alpha(0), 9.0f);

  Emit(177, 4.0f);
  // Each draw has its own statement because C++ leaves the evaluation order of function arguments
  // open, and x, y, z order is part of what is tested. The first argument is the range and the
  // second the base, so x and y run from -1 up to 1.
  const float x = rand_.Draw(2.0f, -1.0f);
  const float y = rand_.Draw(2.0f, -1.0f);
  const float z = rand_.Draw(8.0f, 1.0f);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[1].kind, 0x00004005u);
  ExpectAt(written_[1], 10, 20, 60);
  ExpectVelocity(written_[1], x, y, z);
  ExpectSizes(written_[1], 1.0f, 3.0f, 3.0f);

  Emit(178, 4.0f);
  float se[3];
  for (float& c : se) c = rand_.Draw(4.0f, -2.0f);
  ASSERT_EQ(written_.size(), 3u);
  EXPECT_EQ(written_[2].kind, 0x20006000u);
  ExpectAt(written_[2], 10, 20, 54);
  ExpectVelocity(written_[2], se[0], se[1], se[2]);
  ExpectSizes(written_[2], 1.0f, 32.0f, 32.0f);
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedSingleTest, Id3450NeedsTheArmedOverride) {
  Emit(3450, 4.0f);
  EXPECT_TRUE(written_.empty());
  PlantU8(kOverrideFlag, 1);
  Emit(3450, 4.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x00006000u);
  ExpectSizes(written_[0], 2.0f, 4.0f, 4.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, Id3031NormalisesTheCallersDirection) {
  SetD(3.0f, 0.0f, 4.0f);
  PlantFloat(kOverrideParams + 28, 4.5f);
  PlantFloat(kOverrideParams + 0, 0.75f);  // read without the flag
  Emit(3031, 6.0f);
  // (3, 0, 4) has length 5, giving (0.6, 0, 0.8). The expectation multiplies by the reciprocal
  // because dividing by 5 could round differently and fail the exact comparison.
  const float k = 1.0f / 5.0f;
  // The normalised vector is written back into the caller's own direction, not just into the
  // particle.
  EXPECT_EQ(D(0), k * 3.0f);
  EXPECT_EQ(D(1), 0.0f);
  EXPECT_EQ(D(2), k * 4.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x9000F000u);
  ExpectVelocity(written_[0], k * 3.0f, 0.0f, k * 4.0f);
  ExpectSizes(written_[0], 4.5f, 6.0f, 6.0f);
  EXPECT_EQ(Alpha(0), 0.75f);

  // D still holds the unit vector left by the call before, which is long enough to pass the length
  // test. Scale 6 gives life 6 and a size of 9 by 9.
  Emit(3252, 6.0f);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[1].kind, 0x20003100u);
  ExpectSizes(written_[1], 6.0f, 9.0f, 9.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, ShortDirectionsSpawnNothingAndStayAsTheyWere) {
  for (uint32_t id : {3031u, 3252u}) {
    SetD(0.125f, 0.125f, 0.125f);  // squared length 0.046875, not above 0.0625
    Emit(id, 1.0f);
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(D(0), 0.125f);
    EXPECT_EQ(D(2), 0.125f);
  }
  // Id 2030 measures only x and y, so a vector pointing straight along z counts as too short
  // despite its length of 5.
  SetD(0.0f, 0.0f, 5.0f);
  Emit(2030, 1.0f);
  EXPECT_TRUE(written_.empty());
}

TEST_F(EffectsParticlesSharedSingleTest, Id2030FlattensTheDirection) {
  SetD(3.0f, 4.0f, 9.0f);
  Emit(2030, 1.0f);
  ASSERT_EQ(written_.size(), 1u);
  // The z of 9 is left out of the length: the root of 9 + 16 is 5. The sign is turned as well, so
  // the velocity is (-0.6, -0.8, 0).
  const float k = -1.0f / 5.0f;
  EXPECT_EQ(written_[0].kind, 0x30003000u);
  ExpectVelocity(written_[0], k * 3.0f, k * 4.0f, 0.0f);
  ExpectSizes(written_[0], 2.0f, 0.25f, 0.75f);
  EXPECT_EQ(Alpha(0), 255.0f);
  // Unlike id 3031, this one leaves the caller's direction unflattened.
  EXPECT_EQ(D(2), 9.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, Id7008JittersWithThreeDraws) {
  Emit(7008, 2.0f);
  const float x = 1.0f + rand_.Draw(6.0f, -3.0f);
  const float y = 2.0f + rand_.Draw(6.0f, -3.0f);
  // The third number has no base added, so it is built from the raw Next() value; it still
  // advances the seed by one step.
  const float vx = (static_cast<float>(rand_.Next()) * 2.0f) * kRs;
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x0000F021u);
  ExpectVelocity(written_[0], vx, 2.0f, 3.0f);
  ExpectSizes(written_[0], 1.0f, x, y);
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedSingleTest, Id2029PlacesAroundTheDirection) {
  Emit(2029, 2.0f);
  ASSERT_EQ(perpendiculars_.size(), 1u);
  // The five draws must stay in this order: two sideways offsets, the offset along the direction,
  // the speed, then the size.
  const float a = rand_.Draw(32.0f, -1.25f);
  const float b = rand_.Draw(32.0f, -1.25f);
  const float g = rand_.Draw(0.125f, 0.375f);
  const float speed = rand_.Draw(64.0f, 5.0f);
  const float size = rand_.Draw(0.25f, 0.25f) * 2.0f;
  const float p[3] = {10, 20, 30}, d[3] = {1, 2, 3};
  float lp[3], ld[3];
  for (int i = 0; i < 3; ++i) {
    // Keep the brackets: float addition is not associative, and another grouping could change the
    // last bit.
    lp[i] = p[i] + (g * d[i] + (b * kW[i] + a * kU[i]));
    ld[i] = d[i] * speed;
  }
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x00085003u);
  ExpectAt(written_[0], lp[0], lp[1], lp[2]);
  ExpectVelocity(written_[0], ld[0], ld[1], ld[2]);
  ExpectSizes(written_[0], 1.0f, size, size);
  // The perpendicular of the direction's copy goes to two distinct scratch vectors.
  EXPECT_EQ(perpendiculars_[0].a, written_[0].velocity_address);
  EXPECT_NE(perpendiculars_[0].b, perpendiculars_[0].c);
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsParticlesSharedSingleTest, Id4604SpawnsOncePerInterval) {
  now_ = 5.0f;
  Emit(4604, 1.0f);
  EXPECT_EQ(ReadU32(kStoredMaterialB), kMaterial);
  EXPECT_EQ(ReadFloat(kEffectTime), 5.0f);
  // The next spawn is due 0.25 after the clock, so a second call at 5.0 falls short of 5.25.
  EXPECT_EQ(ReadFloat(kNextStreamTime), 5.25f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x10001100u);
  ExpectVelocity(written_[0], 1, 2, 3);
  ExpectSizes(written_[0], 1.0f, 3.0f, 3.0f);

  Emit(4604, 1.0f);  // same clock: not yet
  EXPECT_EQ(written_.size(), 1u);

  now_ = 6.0f;
  PlantU8(kStreamVariant, 1);
  // An x of 12 is cut to 11 in both the life and the velocity, while y and z pass unchanged.
  SetD(12.0f, 2.0f, 3.0f);  // above K(0x8200F4A4): the life cap
  Emit(4604, 1.0f);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[1].kind, 0x10003100u);
  ExpectVelocity(written_[1], 11.0f, 2.0f, 3.0f);
  ExpectSizes(written_[1], 11.0f, 3.0f, 3.0f);
  EXPECT_EQ(ReadFloat(kNextStreamTime), 6.25f);
}

TEST_F(EffectsParticlesSharedSingleTest, Id4604StartsAnUnsetIntervalAtTheClock) {
  // Unset (the image's zero) becomes the clock's reading first, so a clock below zero spawns.
  now_ = -5.0f;
  Emit(4604, 1.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadFloat(kNextStreamTime), -4.75f);
  // A time already set and ahead of the clock holds the stream back.
  PlantFloat(kNextStreamTime, 2.0f);
  now_ = 1.0f;
  Emit(4604, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadFloat(kNextStreamTime), 2.0f);
  // A call that is held back still stores the clock as the effect time; only the spawn and the
  // next due time are skipped.
  EXPECT_EQ(ReadFloat(kEffectTime), 1.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, Id163MakesOneLinkBetweenTwoPoints) {
  Emit(163, 1.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x60000000u);
  ExpectSizes(written_[0], 3.0f, 1.0f, 1.0f);
  EXPECT_EQ(ReadFloat(RecordOf(0) + 12), 1.0f);  // D
  EXPECT_EQ(ReadFloat(RecordOf(0) + 20), 3.0f);
  EXPECT_EQ(ReadU8(kLinkFlag), 1u);

  // The link already in the pool has the same two ends, so no second one is made. The ends match
  // in either order, and a change of 1 in a single component is enough to make a new pair.
  Emit(163, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
  SetP(1, 2, 3);
  SetD(10, 20, 30);  // swapped
  Emit(163, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
  SetD(10, 20, 31);
  Emit(163, 1.0f);
  EXPECT_EQ(written_.size(), 2u);
}

TEST_F(EffectsParticlesSharedSingleTest, Id163WithARefusedParticleStillSetsTheFlag) {
  refuse_particles_ = true;
  Emit(163, 1.0f);
  // written_ records the request even when it is refused, so a count of 1 does not mean that a
  // particle was stored.
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadU8(kLinkFlag), 1u);
}

TEST_F(EffectsParticlesSharedSingleTest, PoolWalksStopAtTheCapacity) {
  // A count word far above the pool's 800 records: the walks visit 800 and no more.
  PlantU32(kCount, 0x7FFFFFFF);
  // Record 799 is the last valid one: it gets a link's kind at its start and group 7 at offset
  // 128, so both walks have something to meet there.
  PlantU32(kPool + 799 * 132, 0x60000000);
  PlantU32(kPool + 799 * 132 + 128, 7);
  PlantU32(kPool + 800 * 132 + 128, 7);  // past the pool
  Emit(163, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
  SetD(7.0f, 0.0f, 0.0f);
  Emit(2022, 1.0f);
  // The last record takes the caller's x of 10, while the one beyond the pool keeps 0 although it
  // carries the same group number.
  EXPECT_EQ(ReadFloat(kPool + 799 * 132 + 28), 10.0f);
  EXPECT_EQ(ReadFloat(kPool + 800 * 132 + 28), 0.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, Id2022MovesTheWholeGroup) {
  // The group is the direction's x with its fraction dropped, so 7.9 and the later 7.0 name the
  // same group.
  SetD(7.9f, 0.0f, 0.0f);  // group 7
  Emit(2022, 4.0f);
  const float m = 2.0f * 4.0f;
  // With scale 4 both draws run from 4 up to 8. The first becomes the length and the second the
  // width.
  const float s1 = rand_.Draw(m - 4.0f, 4.0f);
  const float s2 = rand_.Draw(m - 4.0f, 4.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].kind, 0x04010000u);
  EXPECT_EQ(written_[0].anim_speed, 1.25f);
  ExpectSizes(written_[0], 22.0f, s2, s1);
  EXPECT_EQ(ReadU32(RecordOf(0) + 128), 7u);
  EXPECT_EQ(Alpha(0), 7.0f);

  SetP(-1.0f, -2.0f, -3.0f);
  SetD(7.0f, 0.0f, 0.0f);
  Emit(2022, 4.0f);
  // Record 0 was placed by the earlier call, so finding the new position in it shows that older
  // members move along with the new one.
  for (size_t n = 0; n < 2; ++n) {
    EXPECT_EQ(ReadFloat(RecordOf(n) + 28), -1.0f);
    EXPECT_EQ(ReadFloat(RecordOf(n) + 36), -3.0f);
  }

  refuse_particles_ = true;
  SetP(5.0f, 5.0f, 5.0f);
  Emit(2022, 4.0f);  // refused: the members still move
  EXPECT_EQ(ReadFloat(RecordOf(0) + 28), 5.0f);
  EXPECT_EQ(ReadFloat(RecordOf(1) + 28), 5.0f);
}

TEST_F(EffectsParticlesSharedSingleTest, RefusedParticlesGetNoFollowUpWrites) {
  refuse_particles_ = true;
  // A marker in the first record's alpha, which each of these ids would overwrite if its particle
  // were granted.
  PlantFloat(kPool + 112, 42.0f);
  for (uint32_t id : {71u, 110u, 151u, 2030u, 3031u}) {
    // Set afresh for every id, since id 3031 rewrites the vector. (3, 4, 0) is long enough for
    // both 2030 and 3031 to get as far as asking for a particle.
    SetD(3.0f, 4.0f, 0.0f);
    Emit(id, 1.0f);
  }
  // All five requests were made, so the untouched marker is due to the refusal and not to an early
  // exit.
  EXPECT_EQ(written_.size(), 5u);
  EXPECT_EQ(ReadFloat(kPool + 112), 42.0f);
}

}  // namespace
}  // namespace shared_test
