// The dispatcher's recipes: the particles asked of the pool writer and the rand() calls made,
// worked out from the recipes with a seed stepped by the test.
#include "effects_particles_dispatch_fixture.h"

namespace effects_dispatch_test {
namespace {

using tuning::kE11;
using tuning::kE2;
using tuning::kE21;
using tuning::kE23;
using tuning::kE25;
using tuning::kE5;
using tuning::kE7;

// Requests one recipe at a time through SpawnEffect and compares the recorded writer calls with
// values recomputed from the planted vectors and a model of rand() on the same seed. Besides the
// particles, the tests check what a recipe leaves behind: the armed parameter byte, schedule
// times, the splash material and the caller's direction. The clock, schedules, seed and records
// persist across the calls of a test, so the order of its Spawn calls matters. The planted
// components all differ, which makes a swapped axis visible.
class EffectsParticlesRecipeTest : public EffectsParticlesDispatchTest {
 protected:
  void SetUp() override {
    EffectsParticlesDispatchTest::SetUp();
    PlantVec(kPosition, {10, 20, 30});
    PlantVec(kDirection, {0.5f, 2, 4});
  }
};

TEST_F(EffectsParticlesRecipeTest, SingleParticleRecipesWithoutDraws) {
  struct Case {
    uint32_t id;
    float scale;
    uint32_t kind;
    float param, width, height;
  };
  const float s = 2.0f;
  // For ids 1 and 2 both sides are the scale plus one, so 2 gives 3. Id 48 changes kind and size
  // factor with its scale: S13 itself belongs to the upper branch, half of it to the lower. Id 51
  // stays 1 by 1 at a scale of 2.
  const Case cases[] = {
      {1, s, 0x10000, L(kE2), s + 1, s + 1},
      {2, s, 0x10000, 0.5f, s + 1, s + 1},
      {39, s, 0x8001100, L(kE21), L(kE7) * 2, L(kE7) * 2},
      {47, s, 0x6400, L(kE21), s, s},
      {48, L(tuning::kS13), 0x10002400, L(tuning::kE6), L(kE5) * L(tuning::kS13),
       L(kE5) * L(tuning::kS13)},
      {48, L(tuning::kS13) * 0.5f, 0x10003400, L(tuning::kE6), L(kE23) * (L(tuning::kS13) * 0.5f),
       L(kE23) * (L(tuning::kS13) * 0.5f)},
      {49, s, 0x5A00, L(kE11), L(kE5) * s, L(kE5) * s},
      {51, s, 0x50005000, L(tuning::kE6), 1, 1},
  };
  for (const Case& c : cases) {
    spawned.clear();
    // Armed before each request, so the zero read afterwards shows that the recipe cleared it.
    PlantU8(kParamsSet, 1);
    Spawn(c.id, c.scale);
    ASSERT_EQ(spawned.size(), 1u) << c.id;
    const Spawned& p = spawned[0];
    EXPECT_EQ(p.kind, c.kind) << c.id;
    EXPECT_EQ(p.position, (Vec{10, 20, 30})) << c.id;
    EXPECT_FALSE(p.vector.has_value()) << c.id;
    EXPECT_EQ(p.param, c.param) << c.id;
    EXPECT_EQ(p.width, c.width) << c.id;
    EXPECT_EQ(p.height, c.height) << c.id;
    EXPECT_EQ(p.material, kMaterial) << c.id;
    EXPECT_EQ(ReadU8(kParamsSet), 0) << c.id;
  }
  EXPECT_EQ(RandCalls(), 0);
}

TEST_F(EffectsParticlesRecipeTest, FollowUpWritesLandInTheRecordAndAreSkippedForARefusal) {
  // The double returns the record address matching the number of requests so far, so id 49 writes
  // into record 0 and id 51 into record 1.
  Spawn(49);
  EXPECT_EQ(ReadFloat(fx::ParticleAddress(0) + 112), L(tuning::kS28));
  Spawn(51);
  EXPECT_EQ(ReadVec(fx::ParticleAddress(1) + 12), (Vec{0.5f, 2, 4}));
  refuse_particles = true;
  // A refused request is still recorded, so the next two would have had records 2 and 3. The
  // markers of -1 planted there must survive.
  PlantFloat(fx::ParticleAddress(2) + 112, -1.0f);
  PlantFloat(fx::ParticleAddress(3) + 12, -1.0f);
  Spawn(49);
  Spawn(51);
  EXPECT_EQ(ReadFloat(fx::ParticleAddress(2) + 112), -1.0f);
  EXPECT_EQ(ReadFloat(fx::ParticleAddress(3) + 12), -1.0f);
}

TEST_F(EffectsParticlesRecipeTest, IdSevenEmitsOncePerIntervalAndAlwaysTakesTheSplashMaterial) {
  // An x above S28 is replaced by S8, in the particle's vector and its param alike.
  PlantVec(kDirection, {L(tuning::kS28) + 1, 2, 4});
  PlantU8(kParamsSet, 1);
  Spawn(7);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x10003300u);
  EXPECT_EQ(spawned[0].vector->x, L(tuning::kS8));
  EXPECT_EQ(spawned[0].param, L(tuning::kS8));
  EXPECT_EQ(spawned[0].width, 4.0f);
  EXPECT_EQ(ReadFloat(kDirection), L(tuning::kS28) + 1);  // the caller's vector is unchanged
  EXPECT_EQ(ReadFloat(kEffectTime), clock);
  EXPECT_EQ(ReadFloat(fx::kEffect7ScheduleTime.address()), clock + L(tuning::kE9));
  EXPECT_EQ(ReadU8(kParamsSet), 0);
  // Again in the same frame: nothing, the parameters stay armed, the material is taken.
  PlantU8(kParamsSet, 1);
  // The material is stored before the schedule is tested, so 0x777 arrives although no particle
  // does. This early stop also leaves the parameter byte armed.
  fx::SpawnEffect(7, kPosition, kDirection, 0x777, 1.0f);
  EXPECT_EQ(spawned.size(), 1u);
  EXPECT_EQ(ReadU8(kParamsSet), 1);
  EXPECT_EQ(ReadU32(fx::kSplashMaterial.address()), 0x777u);
  // Once the interval has passed, the second style's kind.
  PlantU8(kStyleFlag, 1);
  // This brings the clock to exactly the stored schedule time, which already counts as due.
  clock += L(tuning::kE9);
  Spawn(7);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[1].kind, 0x10003100u);
}

TEST_F(EffectsParticlesRecipeTest, IdsNineteenAndTwentyNormaliseTheCallersDirection) {
  // A zero vector has no direction to normalise: the recipe stops before dividing, leaving the
  // vector and the armed byte as they were.
  PlantVec(kDirection, {0, 0, 0});
  PlantU8(kParamsSet, 1);
  Spawn(19);
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(ReadVec(kDirection), (Vec{0, 0, 0}));
  EXPECT_EQ(ReadU8(kParamsSet), 1);  // stopped early
  PlantVec(kDirection, {3, 0, 4});
  Spawn(20, 1.5f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x20005400u);
  // The length of (3, 0, 4) is 5. The expected values multiply by the reciprocal instead of
  // dividing, because the comparison is exact.
  const float k = 1.0f / 5.0f;
  // The unit vector is written back to the caller's memory as well as handed to the particle.
  EXPECT_EQ(ReadVec(kDirection), (Vec{3 * k, 0 * k, 4 * k}));
  EXPECT_EQ(*spawned[0].vector, (Vec{3 * k, 0, 4 * k}));
  EXPECT_EQ(spawned[0].param, 1.5f);
  EXPECT_EQ(spawned[0].width, L(kE7));
  EXPECT_EQ(ReadU8(kParamsSet), 0);
}

TEST_F(EffectsParticlesRecipeTest, IdFortySixMakesAPairWithItsOwnSizeScales) {
  const float s = 3.0f;
  Spawn(46, s);
  Rng rng{kSeed};
  // Both ends of the offset range grow with the scale; Draw takes the width of the range and then
  // its low end.
  const float lo = s * L(tuning::kS31), hi = s * L(kE2);
  const float x = 10 + rng.Draw(hi - lo, lo);
  const float y = 20 + rng.Draw(hi - lo, lo);
  ASSERT_EQ(spawned.size(), 2u);
  // The double reads the spawn size scale at each writer call, which is how two values set within
  // one request can be told apart.
  EXPECT_EQ(spawned[0].size_scale, L(kE5));
  EXPECT_EQ(spawned[0].position, (Vec{10, 20, 30}));
  EXPECT_EQ(spawned[1].size_scale, L(tuning::kS30));
  EXPECT_EQ(spawned[1].position, (Vec{x, y, 30}));
  EXPECT_EQ(spawned[1].width, L(kE7) * s);
  EXPECT_EQ(RandCalls(), 2);
}

TEST_F(EffectsParticlesRecipeTest, IdNineIsAFlashAndEightSparksInDrawOrder) {
  Spawn(9, 2.0f);
  Rng rng{kSeed};
  ASSERT_EQ(spawned.size(), 9u);
  // The flash takes the first draw, so every spark after it depends on this one being made.
  const float flash = rng.Draw(L(tuning::kE26), L(kE7));
  EXPECT_EQ(spawned[0].kind, 0x4500u);
  EXPECT_EQ(spawned[0].width, flash);
  EXPECT_FALSE(spawned[0].vector.has_value());
  for (int i = 1; i <= 8; ++i) {
    Vec v;
    v.x = rng.Draw(L(tuning::kE22), -L(kE2));
    v.y = rng.Draw(L(tuning::kE22), -L(kE2));
    v.z = rng.Draw(L(tuning::kS29), -L(tuning::kE9));
    const float size = rng.Draw(L(tuning::kS20), L(tuning::kS10));
    EXPECT_EQ(spawned[i].kind, 0x3001u);
    EXPECT_EQ(*spawned[i].vector, v) << i;
    EXPECT_EQ(spawned[i].width, size) << i;
    EXPECT_EQ(spawned[i].param, 2.0f);
  }
  // One draw for the flash and four for each of the eight sparks: 1 + 8 * 4 = 33.
  EXPECT_EQ(RandCalls(), 33);
}

TEST_F(EffectsParticlesRecipeTest, IdTwentyThreeAimsABeamAtThePosition) {
  Spawn(23, 2.0f);
  Rng rng{kSeed};
  // The size is drawn before the start point, though it is checked last.
  const float size = rng.Draw(L(tuning::kE42), L(tuning::kE6));
  Vec start;
  start.x = 10 + rng.Draw(L(kE2), -1.0f);
  start.y = 20 + rng.Draw(L(kE2), -1.0f);
  start.z = 30 + rng.Draw(L(kE2), -1.0f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 14u);
  EXPECT_EQ(spawned[0].position, start);
  // For this kind the vector holds the end point, the requested position itself, while the
  // particle's own position is the jittered start.
  EXPECT_EQ(*spawned[0].vector, (Vec{10, 20, 30}));
  EXPECT_EQ(spawned[0].width, size);
  EXPECT_EQ(RandCalls(), 4);
}

TEST_F(EffectsParticlesRecipeTest, IdFortyFiveScalesEveryRange) {
  const float f = 2.0f;
  Spawn(45, f);
  Rng rng{kSeed};
  // Three ranges, each scaled at both ends: the first serves x and y, the second z, the third the
  // width.
  const float lo1 = f * L(tuning::kS31), hi1 = f * L(kE2);
  const float lo2 = f * L(tuning::kS16), hi2 = f * L(tuning::kS4);
  const float lo3 = f * L(tuning::kS2), hi3 = f * L(tuning::kS20);
  ASSERT_EQ(spawned.size(), 9u);
  for (const Spawned& p : spawned) {
    Vec v;
    v.x = rng.Draw(hi1 - lo1, lo1);
    v.y = rng.Draw(hi1 - lo1, lo1);
    v.z = rng.Draw(hi2 - lo2, lo2);
    EXPECT_EQ(*p.vector, v);
    EXPECT_EQ(p.width, rng.Draw(hi3 - lo3, lo3));
    EXPECT_EQ(p.kind, 0x2501u);
  }
  // Nine particles with four draws each.
  EXPECT_EQ(RandCalls(), 36);
}

TEST_F(EffectsParticlesRecipeTest, ThePoolsRefusalDropsParticlesButNotTheirDraws) {
  refuse_particles = true;
  Spawn(9);
  // The double records a request before refusing it, so all nine still show. The draws do not
  // depend on the writer's answer, which keeps the random sequence the same whether or not the
  // pool accepts.
  EXPECT_EQ(spawned.size(), 9u);
  EXPECT_EQ(RandCalls(), 33);
}

TEST_F(EffectsParticlesRecipeTest, TimedRecipesEmitOncePerIntervalAndRestartAfterAReset) {
  Spawn(10, 2.0f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x1605u);
  EXPECT_EQ(*spawned[0].vector, (Vec{0, 0, 0}));
  EXPECT_EQ(spawned[0].width, L(kE25));
  Spawn(10);  // same clock: the interval has not passed
  EXPECT_EQ(spawned.size(), 1u);
  // A schedule far in the future is ignored while the reset flag is set.
  PlantU32(kResetFlag, 1);
  PlantFloat(fx::kRecipeScheduleTimes.address(), 1000.0f);
  Spawn(10);
  // With the flag set the recipe emits despite the schedule of 1000 and replaces it with a time
  // counted from the current clock.
  EXPECT_EQ(spawned.size(), 2u);
  EXPECT_EQ(ReadFloat(fx::kRecipeScheduleTimes.address()), clock + L(tuning::kE6));
  PlantU32(kResetFlag, 0);
  // Id 31 keeps its time 12 bytes into the schedule table, apart from id 10's. The model below
  // starts at the original seed, so the match also shows that id 10 drew nothing.
  Spawn(31, 1.0f);
  Rng rng{kSeed};
  ASSERT_EQ(spawned.size(), 3u);
  Vec v;
  v.x = rng.Draw(L(tuning::kE22), -L(kE2));
  v.y = rng.Draw(L(tuning::kE22), -L(kE2));
  v.z = rng.Span(L(tuning::kS4));
  EXPECT_EQ(*spawned[2].vector, v);
  EXPECT_EQ(spawned[2].width, rng.Draw(L(tuning::kS33), L(tuning::kS3)));
  EXPECT_EQ(ReadFloat(fx::kRecipeScheduleTimes.address() + 12), clock + L(kE7));
}

TEST_F(EffectsParticlesRecipeTest, IdTwentySixStopsAboveItsHeightAfterMovingItsSchedule) {
  PlantU8(kParamsSet, 1);
  Spawn(26, 29.0f);  // position z 30 is above 29
  EXPECT_TRUE(spawned.empty());
  // The one draw is for the next schedule time, made before the height test, so a request that
  // emits nothing still moves both the seed and the schedule.
  EXPECT_EQ(RandCalls(), 1);
  Rng rng{kSeed};
  EXPECT_EQ(ReadFloat(fx::kRecipeScheduleTimes.address() + 4), rng.Draw(L(kE7), clock));
  EXPECT_EQ(ReadU8(kParamsSet), 1);
  // Just above the start height: only the first particle stays below the limit.
  PlantU32(kResetFlag, 1);
  // The reset flag gets past the schedule that the first call just set. The limit lies half of E9
  // above the start: the particle at 30 passes, the next, raised by E9, does not.
  Spawn(26, 30.0f + L(tuning::kE9) * 0.5f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x40807u);
  EXPECT_EQ(spawned[0].position, (Vec{10, 20, 30}));
}

TEST_F(EffectsParticlesRecipeTest, IdTwentySevenClampsItsScaleAndAlwaysSpawnsThree) {
  // Four times S14 is cut down to S14, which each particle then carries as its param.
  Spawn(27, L(tuning::kS14) * 4);
  ASSERT_EQ(spawned.size(), 3u);
  const float e9 = L(tuning::kE9);
  for (const Spawned& p : spawned)
    EXPECT_EQ(p.param, L(tuning::kS14));
  EXPECT_EQ(spawned[1].position, (Vec{10, 20 + e9, 30 + e9}));
  // Offsets build up: the third particle moves on from the second's place, not from the requested
  // position.
  EXPECT_EQ(spawned[2].position, (Vec{10, (20 + e9) - L(kE7), (30 + e9) + L(tuning::kE6)}));
  EXPECT_EQ(RandCalls(), 1 + 1 + 3);
}

}  // namespace
}  // namespace effects_dispatch_test
