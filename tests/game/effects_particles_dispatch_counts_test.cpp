// The dispatcher's counted recipes (ids 11, 30 and 55) and its jittered particles (ids 12, 29,
// 33 and 42): counts bounded whatever the request holds, draws in their order.
#include <cmath>
#include <limits>

#include <vdkruntime/crt/math.h>

#include "effects_particles_dispatch_fixture.h"

namespace effects_dispatch_test {
namespace {

using tuning::kE2;
using tuning::kE7;

// Sends counted and jittered effect requests through SpawnEffect and checks the particles that the
// fixture's recording double was asked to write. Expected values are worked out again on the host:
// a fresh Rng on kSeed steps the same sequence as the guest's rand(), so each test must draw in
// the recipe's own order. Records, planted vectors and the guest seed carry over between Spawn
// calls within a test, so loops clear the records and replant the direction before each request.
class EffectsParticlesDispatchCountTest : public EffectsParticlesDispatchTest {
 protected:
  void SetUp() override {
    EffectsParticlesDispatchTest::SetUp();
    PlantVec(kPosition, {10, 20, 30});
  }
};

TEST_F(EffectsParticlesDispatchCountTest, TheRingCountsDirectionYAndPlacesEachParticleOnItsAngle) {
  struct Case {
    float count;
    size_t particles;
  };
  // The count is cut toward zero and a negative one gives nothing: 4.9 makes 4 particles, 0.5 and
  // -3 make none.
  for (const Case c : {Case{0.5f, 0}, Case{-3, 0}, Case{4, 4}, Case{4.9f, 4}}) {
    spawned.clear();
    PlantVec(kDirection, {2, c.count, 0});
    Spawn(11, 1.5f);
    EXPECT_EQ(spawned.size(), c.particles) << c.count;
  }
  // Four particles at angles 0, S27/4, 2 S27/4, 3 S27/4.
  vdk::crt::Srand(kSeed);
  // The cases above used up draws, so the guest seed is put back and their records dropped before
  // the exact comparison.
  spawned.clear();
  PlantVec(kDirection, {2, 4, 0});
  Spawn(11, 1.5f);
  Rng rng{kSeed};
  ASSERT_EQ(spawned.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const float a = (static_cast<float>(i) * L(tuning::kS27)) / 4.0f;
    // The comparisons below are exact, so sine and cosine come from the runtime's own functions,
    // not the host's library.
    const float c = vdk::crt::Cosf(a), s = vdk::crt::Sinf(a);
    EXPECT_EQ(*spawned[i].vector, (Vec{2 * c, 2 * s, L(tuning::kE49)})) << i;
    // Each particle draws its size scale before its width. These checks advance rng themselves, so
    // their order is part of the expectation.
    EXPECT_EQ(spawned[i].size_scale, rng.Draw(L(tuning::kE39), L(tuning::kE9))) << i;
    EXPECT_EQ(spawned[i].position, (Vec{10 + 2 * c, 20 + 2 * s, 30})) << i;
    EXPECT_EQ(spawned[i].width, rng.Draw(L(tuning::kE9))) << i;
    EXPECT_EQ(spawned[i].kind, 0x3303u);
  }
}

TEST_F(EffectsParticlesDispatchCountTest, CountsFromHostileValuesAreBoundedByThePool) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    uint32_t id;
    float direction_y, scale;
    size_t particles;  // including id 30's flash
  };
  // Id 30 counts by scale and adds its flash: 3.9 gives 3 + 1 = 4, infinity 800 + 1 = 801. Id 55
  // cuts direction y to a whole number and then adds one, so -0.5 gives 1 and 2 gives 3. Its cap
  // covers the total, hence 800, and NaN gives none at all.
  const Case cases[] = {
      {30, 0, 0.5f, 1},  {30, 0, 3.9f, 4},   {30, 0, -5, 1},  {30, 0, nan, 1},
      {30, 0, inf, 801}, {30, 0, 3e9f, 801}, {55, 0, 1, 1},   {55, -1, 1, 0},
      {55, -0.5f, 1, 1}, {55, 2, 1, 3},      {55, nan, 1, 0}, {55, inf, 1, 800},
      {55, -inf, 1, 0},  {11, inf, 1, 800},  {11, nan, 1, 0}, {11, 1e20f, 1, 800},
  };
  for (const Case& c : cases) {
    spawned.clear();
    PlantVec(kDirection, {1, c.direction_y, 0});
    // The double records without any limit of its own, so the bound seen here is the dispatcher's.
    Spawn(c.id, c.scale);
    EXPECT_EQ(spawned.size(), c.particles) << c.id << " " << c.direction_y << " " << c.scale;
  }
}

TEST_F(EffectsParticlesDispatchCountTest, CountedSparksAndSpreadsDrawInOrder) {
  // Direction y of 1 asks for two particles, x becomes their width, and the scale of 2 sets the
  // spread of each vector component.
  PlantVec(kDirection, {0.25f, 1, 0});
  Spawn(55, 2.0f);
  Rng rng{kSeed};
  ASSERT_EQ(spawned.size(), 2u);
  for (const Spawned& p : spawned) {
    Vec v;
    v.x = rng.Spread(2.0f);
    v.y = rng.Spread(2.0f);
    v.z = rng.Spread(2.0f);
    EXPECT_EQ(*p.vector, v);
    EXPECT_EQ(p.kind, 0x3003u);
    EXPECT_EQ(p.param, 1.0f);
    EXPECT_EQ(p.width, 0.25f);
  }
  // Two particles with three components each; a stray extra draw would show here even if the
  // vectors matched.
  EXPECT_EQ(RandCalls(), 6);
}

TEST_F(EffectsParticlesDispatchCountTest, IdTwelveScalesEachSpeedByDirectionX) {
  PlantVec(kDirection, {3, 0, 0});
  Spawn(12, 0.5f);
  Rng rng{kSeed};
  ASSERT_EQ(spawned.size(), 8u);
  for (const Spawned& p : spawned) {
    Vec v;
    // The factor applies to the finished draw, offset included, so it stretches both ends of the
    // range.
    v.x = rng.Draw(L(tuning::kE22), -L(kE2)) * 3;
    v.y = rng.Draw(L(tuning::kE22), -L(kE2)) * 3;
    v.z = rng.Draw(L(tuning::kS29), -L(tuning::kE9)) * 3;
    EXPECT_EQ(*p.vector, v);
    EXPECT_EQ(p.param, 3.0f);
    EXPECT_EQ(p.width, 0.5f);
    EXPECT_EQ(p.kind, 0xB001u);
  }
}

TEST_F(EffectsParticlesDispatchCountTest, IdTwentyNineThrowsAParticleFromAheadOfThePosition) {
  PlantVec(kDirection, {1, -1, 2});
  Spawn(29);
  Rng rng{kSeed};
  const float pos[3] = {10, 20, 30}, dir[3] = {1, -1, 2};
  float start[3], v[3];
  // The draws interleave by axis: start x, velocity x, start y and so on. Drawing a whole vector
  // at a time would give other values.
  for (int i = 0; i < 3; ++i) {
    const float j = rng.Draw(L(tuning::kE10), -L(tuning::kE22));
    // Direction times E10 plus the jitter is rounded once as a fused step; the position is added
    // afterwards with a rounding of its own.
    start[i] = vdk::ppc::MultiplyAddSingle(dir[i], L(tuning::kE10), j) + pos[i];
    v[i] = rng.Draw(-L(kE7));
  }
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].position, (Vec{start[0], start[1], start[2]}));
  EXPECT_EQ(*spawned[0].vector, (Vec{v[0], v[1], v[2]}));
  // The width is the seventh draw, so it can only be taken after the loop.
  EXPECT_EQ(spawned[0].width, rng.Draw(L(tuning::kS35), L(tuning::kS9)));
  EXPECT_EQ(spawned[0].kind, 0x87007u);
  EXPECT_EQ(spawned[0].param, L(kE7));
}

TEST_F(EffectsParticlesDispatchCountTest, IdThirtyThreeDisplacesAcrossTheDirection) {
  PlantVec(kDirection, {2, 3, 0});
  Spawn(33, 1.5f);
  Rng rng{kSeed};
  const float t = rng.Spread(1.5f);
  ASSERT_EQ(spawned.size(), 1u);
  // One draw moves both axes along (-3, 2), which is at right angles to the direction (2, 3) since
  // 2 * -3 + 3 * 2 = 0. The height stays.
  EXPECT_EQ(spawned[0].position, (Vec{10 - 3 * t, 20 + 2 * t, 30}));
  EXPECT_EQ(spawned[0].param, L(kE2));
  EXPECT_EQ(spawned[0].kind, 0x3000u);
}

TEST_F(EffectsParticlesDispatchCountTest, IdFortyTwoJittersItsPositionAndVelocity) {
  Spawn(42);
  Rng rng{kSeed};
  // Seven draws in a fixed order: size scale, width, position x and y, then the three velocity
  // components. The position's z takes none.
  const float size_scale = rng.Draw(L(tuning::kS32), L(tuning::kE5));
  const float size = rng.Draw(L(tuning::kS12), L(tuning::kE9));
  const float x = 10 + rng.Draw(L(kE2), -1.0f);
  const float y = 20 + rng.Draw(L(kE2), -1.0f);
  Vec v;
  v.x = rng.Draw(L(tuning::kE25), -L(tuning::kE9));
  v.y = rng.Draw(L(tuning::kE25), -L(tuning::kE9));
  v.z = rng.Draw(1.0f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].size_scale, size_scale);
  EXPECT_EQ(spawned[0].width, size);
  EXPECT_EQ(spawned[0].position, (Vec{x, y, 30}));
  EXPECT_EQ(*spawned[0].vector, v);
  EXPECT_EQ(spawned[0].kind, 0x103u);
}

}  // namespace
}  // namespace effects_dispatch_test
