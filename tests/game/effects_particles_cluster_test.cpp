// The cluster, drop and burst emitters of ids 5, 52, 60 and 62, and the ground splash spawner.
#include "effects/particles/emitters/cluster/cluster_emitters_api.h"
#include "effects_particles_dispatch_fixture.h"

namespace effects_dispatch_test {
namespace {

using tuning::kE2;
using tuning::kE7;

class EffectsParticlesClusterTest : public EffectsParticlesDispatchTest {
 protected:
  void SetUp() override {
    EffectsParticlesDispatchTest::SetUp();
    // The three components differ, so an emitter that mixes up axes gives a visibly wrong
    // position.
    PlantVec(kPosition, {1, 2, 3});
    PlantVec(kDirection, {0.5f, -0.5f, 2});
  }
};

TEST_F(EffectsParticlesClusterTest, FourPointClusterRaisesTheCallersPositionEachCall) {
  const float s12 = L(tuning::kS12);
  Spawn(5, 2.0f);
  // The raise is applied first and the four points are placed around the raised height, not around
  // the original 3.
  const float z = 3 + s12;
  EXPECT_EQ(ReadFloat(kPosition + 8), z);
  ASSERT_EQ(spawned.size(), 4u);
  Rng rng{kSeed};
  const float e7 = L(kE7);
  const Vec positions[4] = {{1, 2 + e7, z + L(tuning::kS2)},
                            {1, 2 - e7, z + L(tuning::kE4)},
                            {1, 2 + e7, z - e7},
                            {1, 2 - e7, z}};
  const Vec vectors[4] = {{1, L(tuning::kS6), L(tuning::kS23)},
                          {L(tuning::kE36), L(tuning::kS21), L(tuning::kS22)},
                          {e7, L(tuning::kS20), L(tuning::kS15)},
                          {1, L(tuning::kS19), L(tuning::kS18)}};
  const float widths[4] = {L(tuning::kS2), e7, L(tuning::kE26), 1};
  const float heights[4] = {L(tuning::kS2), s12, L(tuning::kE26), 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(spawned[i].kind, 0x1103u);
    // The size scale is the one random value of each particle here, so the four draws follow the
    // spawn order.
    EXPECT_EQ(spawned[i].size_scale, rng.Draw(L(tuning::kS17), L(tuning::kE5))) << i;
    EXPECT_EQ(spawned[i].position, positions[i]) << i;
    EXPECT_EQ(*spawned[i].vector, vectors[i]) << i;
    EXPECT_EQ(spawned[i].width, widths[i]) << i;
    EXPECT_EQ(spawned[i].height, heights[i]) << i;
    EXPECT_EQ(spawned[i].param, 2.0f);
  }
  // The raise does not depend on a particle being accepted, and it adds up: the second call starts
  // from the height that the first one left.
  refuse_particles = true;
  Spawn(5);
  EXPECT_EQ(ReadFloat(kPosition + 8), z + s12);  // raised again, every spawn refused
}

TEST_F(EffectsParticlesClusterTest, FallingDropsSplashAtTheirStartHeightAndStopForTheStyleFlag) {
  // The flag is tested before any random value is drawn, so a suppressed call leaves the random
  // sequence where it was.
  PlantU8(kStyleFlag, 1);
  Spawn(60);
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(RandCalls(), 0);
  PlantU8(kStyleFlag, 0);
  Spawn(60);
  ASSERT_EQ(spawned.size(), 10u);
  Rng rng{kSeed};
  // Each drop takes four values: the three velocity components and then the width. All ten start
  // at the same point without jitter, and the parameter 3 is that point's z.
  for (const Spawned& p : spawned) {
    Vec v;
    v.x = rng.Draw(L(tuning::kS4), -L(tuning::kE24));
    v.y = rng.Draw(L(tuning::kS4), -L(tuning::kE24));
    v.z = rng.Draw(L(tuning::kE22), L(kE2));
    EXPECT_EQ(p.kind, 0x21001u);
    EXPECT_EQ(*p.vector, v);
    EXPECT_EQ(p.width, rng.Draw(L(tuning::kS25), L(tuning::kS5)));
    EXPECT_EQ(p.param, 3.0f);
    EXPECT_EQ(p.position, (Vec{1, 2, 3}));
  }
}

TEST_F(EffectsParticlesClusterTest, HorizontalBurstTakesItsParameterByTheStyleFlag) {
  for (uint8_t style : {0, 1}) {
    spawned.clear();
    PlantU8(kStyleFlag, style);
    // Seeding again gives both styles the same random sequence, so the difference between them is
    // down to the flag.
    vdk::crt::Srand(kSeed);
    Spawn(62);
    EXPECT_EQ(RandCalls(), 40);
    Rng rng{kSeed};
    ASSERT_EQ(spawned.size(), 10u);
    for (const Spawned& p : spawned) {
      Vec v;
      v.x = rng.Draw(L(kE2), -1.0f);
      v.y = rng.Draw(L(kE2), -1.0f);
      // The z velocity is a fixed zero and takes no draw, which leaves four values a particle: x,
      // y, width and parameter, 40 for the ten.
      v.z = 0;
      EXPECT_EQ(*p.vector, v);
      EXPECT_EQ(p.width, rng.Draw(L(tuning::kS26), L(tuning::kE21)));
      // The flag changes only the range and base of this last draw, not the number of draws.
      EXPECT_EQ(p.param,
                style == 0 ? rng.Draw(L(kE2), 1.0f) : rng.Draw(L(tuning::kS2), L(tuning::kE9)));
      EXPECT_EQ(p.kind, 0x10003u);
    }
  }
}

TEST_F(EffectsParticlesClusterTest, ParamOffsetParticleAddsTheStashedVectorToItsVelocity) {
  // Effect 50 stashes the position it is given, so it has to run before effect 52, which reads the
  // stash.
  fx::SpawnEffect(50, kPosition, kDirection, kMaterial, 1.0f);  // a = (1, 2, 3)
  // The position is changed after the stash so that the two vectors cannot be mistaken for each
  // other in the result.
  PlantVec(kPosition, {10, 20, 30});
  Spawn(52);
  ASSERT_EQ(spawned.size(), 1u);
  Rng rng{kSeed};
  const float pos[3] = {10, 20, 30}, dir[3] = {0.5f, -0.5f, 2}, a[3] = {1, 2, 3};
  float at[3], v[3];
  // The draws alternate within each axis, position jitter and then velocity. Two for each of three
  // axes and one for the width make seven.
  for (int i = 0; i < 3; ++i) {
    const float j = rng.Draw(L(tuning::kE10), -L(tuning::kE22));
    at[i] = pos[i] +
            vdk::ppc::MultiplyAddSingle(a[i], L(tuning::kE26),
                                        vdk::ppc::MultiplyAddSingle(dir[i], L(tuning::kE22), j));
    v[i] = rng.Draw(L(tuning::kE25), -L(tuning::kE9)) + a[i];
  }
  EXPECT_EQ(spawned[0].kind, 0x90003u);
  EXPECT_EQ(spawned[0].position, (Vec{at[0], at[1], at[2]}));
  EXPECT_EQ(*spawned[0].vector, (Vec{v[0], v[1], v[2]}));
  EXPECT_EQ(spawned[0].width, rng.Draw(L(tuning::kS24), L(tuning::kE25)));
  EXPECT_EQ(spawned[0].param, 1.0f);
  EXPECT_EQ(RandCalls(), 7);
}

TEST_F(EffectsParticlesClusterTest, SplashAtThePointInTheSplashMaterial) {
  // The material comes from this global word, since the splash call is given nothing but a
  // position.
  PlantU32(fx::kSplashMaterial.address(), 0x4242);
  fx::SpawnSplashAt(kPosition);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x10006100u);
  EXPECT_EQ(spawned[0].position, (Vec{1, 2, 3}));
  // No vector is passed at all, which is recorded as an empty optional and is not the same as a
  // zero vector.
  EXPECT_FALSE(spawned[0].vector.has_value());
  EXPECT_EQ(spawned[0].material, 0x4242u);
  EXPECT_EQ(spawned[0].param, L(tuning::kS11));
  EXPECT_EQ(spawned[0].width, L(tuning::kE9));
}

}  // namespace
}  // namespace effects_dispatch_test
