// The fountains (kinds 2 and 19), the weighted fountain (kind 6) and the particle array draws
// (kinds 2, 19 and 7): the shared emitter, the throws and rethrows with their draws in order, the
// floor, the cone, the capped time step, and hostile counts and handles.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/fountain/fountain_api.h"
#include "effects/classes/kinds/spark_burst/spark_burst_api.h"
#include "effects_classes_fountain_fixture.h"

namespace {

using namespace tavo::test;
namespace classes = tavo::effects::classes;
using vdk::ppc::Fmadd;

constexpr uint32_t kParticle = 48;
constexpr uint32_t kAxial = 0x821D3A50;
constexpr uint32_t kOriented = 0x821D4808;

struct Vec {
  float x, y, z;
};

class EffectsClassesFountainTest : public EffectsClassesFountainFixture {
 protected:
  void SetUp() override {
    EffectsClassesFountainFixture::SetUp();
    ClearInstance(2);
    PlantFloat(kFrameDelta, 0.0625f);
  }

  uint32_t PlantArray(uint32_t n, uint32_t stride = kParticle) {
    const uint32_t handle = Alloc(n * stride);
    PlantU32(kInstance + 0x70, handle);
    PlantU32(kInstance + 0x74, n);
    return Resolve(handle);
  }
  void PlantParticle(uint32_t array, uint32_t i, Vec p, Vec v, uint32_t flags = 0,
                     uint32_t weight = 0) {
    const uint32_t a = array + i * kParticle;
    PlantVector(a, p.x, p.y, p.z, 0.0f);
    PlantVector(a + 16, v.x, v.y, v.z, 0.0f);
    PlantFloat(a + 32, 17.0f);
    PlantU32(a + 36, flags);
    PlantU32(a + 40, weight);
  }
  Vec PositionOf(uint32_t array, uint32_t i) const {
    const uint32_t a = array + i * kParticle;
    return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8)};
  }
  Vec VelocityOf(uint32_t array, uint32_t i) const {
    const uint32_t a = array + i * kParticle;
    return {ReadFloat(a + 16), ReadFloat(a + 20), ReadFloat(a + 24)};
  }
  void ExpectVec(Vec got, Vec want, const char* what) const {
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
  }
  Vec Emitter(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
};

// ---- The fountains' set-up

TEST_F(EffectsClassesFountainTest, SetupCopiesTheEmitterAndThrowsEveryParticleWithSixDraws) {
  PlantVector(kPosition, 10.0f, 20.0f, 30.0f, 1.0f);
  PlantVector(kDirection, 1.0f, 2.0f, 3.0f, 0.0f);
  moving_ = true;
  EXPECT_EQ(Setup(classes::kSetupFountain, 2, 2), 1u);
  EXPECT_EQ(finds_, std::vector<uint32_t>{2});
  EXPECT_EQ(alloc_sizes_, std::vector<uint32_t>{2 * kParticle});
  EXPECT_EQ(Word(0x74), 2u);
  EXPECT_EQ(Field(0x6C), 30.0f - 1.25f);
  EXPECT_EQ(Field(0x5C), 0.0f);
  EXPECT_EQ(Field(0x60), 0.125f);
  EXPECT_EQ(Field(0x64), 1.0f);
  EXPECT_EQ(Field(0x68), 0.0f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ReadU32(kEmitterPosition + 4 * k), ReadU32(kPosition + 4 * k));
    EXPECT_EQ(ReadU32(kEmitterDirection + 4 * k), ReadU32(kDirection + 4 * k));
  }
  const uint32_t array = Data();
  for (uint32_t i = 0; i < 2; ++i) {
    const float a = rand_.Draw(5.0f, 6.0f);
    const float u1 = rand_.Spread(a);
    const float u2 = rand_.Spread(a);
    ExpectVec(
        PositionOf(array, i),
        {Fmadd(1.0f, a, 10.0f) + u1, Fmadd(2.0f, a, 20.0f) + u2, Fmadd(3.0f, a, 30.0f) + 0.75f},
        "position");
    const float vx = rand_.Draw(6.0f, 1.5f);
    const float vy = rand_.Draw(6.0f, 1.5f);
    const float vz = rand_.Draw(7.0f, -2.5f);
    ExpectVec(VelocityOf(array, i), {vx, vy, vz}, "velocity");
    EXPECT_EQ(ReadFloat(array + i * kParticle + 32), 200.0f);
    EXPECT_EQ(ReadU32(array + i * kParticle + 36), 0u);
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

// A running fountain of the kind (counted, even one already ended) refuses the request, which
// still moves the emitter: no allocation, no draws.
TEST_F(EffectsClassesFountainTest, ASecondRequestOnlyMovesTheEmitter) {
  for (uint32_t kind : {2u, 19u}) {
    ClearInstance(kind);
    finds_.clear();
    found_instance_ = 0x82C09090;
    PlantVector(kPosition, 4.0f, 5.0f, 6.0f + kind, 7.0f);
    PlantVector(kDirection, 0.0f, 1.0f, 0.0f, 2.0f);
    EXPECT_EQ(Setup(classes::kSetupFountain, kind, 8), 0u);
    EXPECT_EQ(finds_, std::vector<uint32_t>{kind});
    EXPECT_TRUE(alloc_sizes_.empty());
    EXPECT_EQ(Word(0x70), 0u);
    EXPECT_FALSE(Ended());
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(ReadU32(kEmitterPosition + 4 * k), ReadU32(kPosition + 4 * k));
      EXPECT_EQ(ReadU32(kEmitterDirection + 4 * k), ReadU32(kDirection + 4 * k));
    }
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsClassesFountainTest, SetupRefusalsEndTheInstanceWhenTheArrayCannotBeHad) {
  struct Case {
    uint32_t count;
    bool refuse;
    bool asks_heap;
  };
  // 0x5555 x 48 = 0xFFFF0 is the largest array; 0x5556 is above it; 0x05555556 x 48 wraps.
  for (const Case c : {Case{3, true, true}, Case{0x5555, true, true}, Case{0x5556, false, false},
                       Case{0x05555556, false, false}, Case{0xFFFFFFFF, false, false}}) {
    ClearInstance(19);
    alloc_sizes_.clear();
    refuse_allocations_ = c.refuse;
    EXPECT_EQ(Setup(classes::kSetupFountain, 19, c.count), 0u) << c.count;
    EXPECT_EQ(Word(0x74), 0u);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(alloc_sizes_.size(), c.asks_heap ? 1u : 0u) << c.count;
  }
}

TEST_F(EffectsClassesFountainTest, AnEmptyFountainIsAcceptedAndStaysUntilKilled) {
  EXPECT_EQ(Setup(classes::kSetupFountain, 2, 0), 1u);
  for (int frame = 0; frame < 3; ++frame)
    classes::kUpdateFountainKind2(kInstance);
  EXPECT_FALSE(Ended());
  classes::kDrawFountainParticles(kInstance);
  EXPECT_TRUE(draws_.empty());  // a count of 0 is not drawn
}

// ---- The fountains' update

struct ThrowCase {
  const char* name;
  uint32_t kind;
  float reach_range, reach_base, speed_range, speed_offset, rise_range, rise_offset;
};

class EffectsClassesFountainUpdateTest : public EffectsClassesFountainTest,
                                         public ::testing::WithParamInterface<ThrowCase> {
 protected:
  void Update(uint32_t kind) {
    if (kind == 2) {
      classes::kUpdateFountainKind2(kInstance);
    } else {
      classes::kUpdateFountainKind19(kInstance);
    }
  }
};

// Emitter at the origin facing up, floor at -10, dt = 0.0625 (below the 0.1 limit), pull 9 dt.
// Particle 0 stays in the cone; 1 falls below the floor; 2 leaves the cone; 3 is inactive; 4 lands
// exactly on the emitter (a NaN direction, which never compares below the cone limit).
TEST_P(EffectsClassesFountainUpdateTest,
       ParticlesMoveAndAreThrownAgainBelowTheFloorOrOutOfTheCone) {
  const ThrowCase& c = GetParam();
  ClearInstance(c.kind);
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  PlantFloat(kInstance + 0x6C, -10.0f);
  const uint32_t array = PlantArray(5);
  PlantParticle(array, 0, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 2.0f});
  PlantParticle(array, 1, {0.0f, 0.0f, -9.0f}, {0.0f, 0.0f, -40.0f});
  PlantParticle(array, 2, {5.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f});
  PlantParticle(array, 3, {1.0f, 1.0f, -50.0f}, {0.0f, 0.0f, 0.0f}, 1);
  PlantParticle(array, 4, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5625f});
  Update(c.kind);

  const float dt = 0.0625f;
  const float g = 9.0f * dt;
  ExpectVec(PositionOf(array, 0), {0.0f, 0.0f, Fmadd(2.0f - g, dt, 5.0f)}, "stays");
  ExpectVec(VelocityOf(array, 0), {0.0f, 0.0f, 2.0f - g}, "stays");
  for (uint32_t i : {1u, 2u}) {
    const float a = rand_.Draw(c.reach_range, c.reach_base);
    const float u1 = rand_.Spread(a);
    const float u2 = rand_.Spread(a);
    const float u3 = rand_.Spread(a);
    ExpectVec(PositionOf(array, i), {u1, u2, Fmadd(1.0f, a, 0.0f) + u3}, "rethrown");
    const float vx = rand_.Draw(c.speed_range, c.speed_offset);
    const float vy = rand_.Draw(c.speed_range, c.speed_offset);
    const float vz = rand_.Draw(c.rise_range, -c.rise_offset);
    ExpectVec(VelocityOf(array, i), {vx, vy, vz}, "rethrown");
    EXPECT_EQ(ReadFloat(array + i * kParticle + 32), 200.0f);
    EXPECT_EQ(ReadU32(array + i * kParticle + 36), 0u);
  }
  ExpectVec(PositionOf(array, 3), {1.0f, 1.0f, -50.0f}, "inactive");
  ExpectVec(PositionOf(array, 4), {0.0f, 0.0f, 0.0f}, "on the emitter");
  EXPECT_EQ(ReadFloat(array + 4 * kParticle + 32), 17.0f);
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());  // seven draws for each of the two rethrows
  EXPECT_FALSE(Ended());
}

INSTANTIATE_TEST_SUITE_P(
    EffectsClassesFountainKinds, EffectsClassesFountainUpdateTest,
    ::testing::Values(ThrowCase{"Kind2", 2, 3.5f, 6.0f, 7.0f, 0.5f, 7.0f, 2.5f},
                      ThrowCase{"Kind19", 19, 4.5f, 1.75f, 1.75f, -0.25f, 2.25f, 0.375f}),
    [](const ::testing::TestParamInfo<ThrowCase>& param) { return std::string(param.param.name); });

TEST_F(EffectsClassesFountainTest, ALargeTimeStepMovesByTheLimitOnly) {
  PlantFloat(kFrameDelta, 1.0f);
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  PlantFloat(kInstance + 0x6C, -10.0f);
  const uint32_t array = PlantArray(1);
  PlantParticle(array, 0, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 2.0f});
  classes::kUpdateFountainKind2(kInstance);
  const float vz = 2.0f - 9.0f * 0.1f;
  EXPECT_EQ(VelocityOf(array, 0).z, vz);
  EXPECT_EQ(PositionOf(array, 0).z, Fmadd(vz, 0.1f, 5.0f));
}

TEST_F(EffectsClassesFountainTest, UpdatesWithoutAHandleEndTheInstanceAndWithAStaleOneDoNothing) {
  for (auto update : {+[](uint32_t r) { classes::kUpdateFountainKind2(r); },
                      +[](uint32_t r) { classes::kUpdateFountainKind19(r); },
                      +[](uint32_t r) { classes::kUpdateWeightedFountain(r); }}) {
    ClearInstance(2);
    PlantU32(kInstance + 0x74, 4);
    update(kInstance);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Word(0x74), 0u);

    ClearInstance(2);
    PlantU32(kInstance + 0x70, 99);
    PlantU32(kInstance + 0x74, 4);
    PlantFloat(kInstance + 0x6C, 3.0f);
    update(kInstance);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(Word(0x74), 4u);
    EXPECT_EQ(Field(0x6C), 3.0f);
  }
}

TEST_F(EffectsClassesFountainTest, AHostileCountNeverWalksPastTheArray) {
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  PlantFloat(kInstance + 0x6C, 100.0f);  // every particle is below the floor: all rethrown
  const uint32_t array = PlantArray(2);
  const uint32_t neighbour = Resolve(Alloc(480));
  for (uint32_t a = neighbour; a < neighbour + 480; a += 4)
    PlantU32(a, 0x22222222);
  PlantU32(kInstance + 0x74, 0x7FFFFFFF);
  classes::kUpdateFountainKind19(kInstance);
  ClearInstance(6);
  PlantU32(kInstance + 0x70, ReadU32(kRegistry));
  PlantU32(kInstance + 0x74, 0x7FFFFFFF);
  classes::kUpdateWeightedFountain(kInstance);
  for (uint32_t a = neighbour; a < neighbour + 480; a += 4)
    ASSERT_EQ(ReadU32(a), 0x22222222u);
  EXPECT_EQ(ReadFloat(array + 32), 200.0f);  // rethrown
}

// ---- The weighted fountain

// The draws of a weighted throw that follow its position, in their order: the weight, the word
// and the velocity.
struct WeightedDraws {
  uint32_t weight;
  int32_t word;
  float vx, vy, vz;
};
WeightedDraws DrawWeightedTail(RandModel& rand) {
  WeightedDraws d{};
  d.weight = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(rand.Draw(2.0f)));
  d.word = vdk::ppc::ConvertToInt32TowardZero(rand.Draw(1.5f, -6.0f));
  d.vx = rand.Draw(3.0f, -1.25f);
  d.vy = rand.Draw(3.0f, -1.25f);
  d.vz = rand.Draw(5.0f, -0.75f);
  return d;
}

TEST_F(EffectsClassesFountainTest, WeightedSetupCutsTheCountTo200AndThrowsWithEightDraws) {
  ClearInstance(6);
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f, 9.0f);
  PlantVector(kDirection, 0.0f, 1.0f, 0.0f, 5.0f);
  moving_ = true;
  EXPECT_EQ(Setup(classes::kSetupWeightedFountain, 6, 250), 1u);
  EXPECT_EQ(alloc_sizes_, std::vector<uint32_t>{9600});
  EXPECT_EQ(Word(0x74), 200u);
  EXPECT_EQ(Field(0x6C), 3.0f - 1.5f);
  EXPECT_EQ(Field(0x5C), 0.0f);
  EXPECT_EQ(Field(0x60), 0.125f);
  EXPECT_EQ(Field(0x64), 0.125f);
  EXPECT_EQ(Field(0x68), 0.0f);
  EXPECT_EQ(ReadFloat(kEmitterDirection + 12), 5.0f);
  const uint32_t array = Data();
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t a = array + i * kParticle;
    const float reach = rand_.Draw(3.5f, 6.0f);
    const float dx = rand_.Spread(reach);
    const float dy = rand_.Spread(reach);
    const auto [weight, word, vx, vy, vz] = DrawWeightedTail(rand_);
    ASSERT_EQ(PositionOf(array, i).x, Fmadd(0.0f, reach, 1.0f) + dx) << i;
    ASSERT_EQ(PositionOf(array, i).y, Fmadd(1.0f, reach, 2.0f) + dy) << i;
    ASSERT_EQ(PositionOf(array, i).z, Fmadd(0.0f, reach, 3.0f) + 0.75f) << i;
    ASSERT_EQ(ReadU32(a + 40), weight) << i;
    ASSERT_EQ(static_cast<int32_t>(ReadU32(a + 44)), word) << i;
    ExpectVec(VelocityOf(array, i), {vx, vy, vz}, "velocity");
    ASSERT_EQ(ReadFloat(a + 32), 128.0f);
    ASSERT_EQ(ReadU32(a + 36), 0u);
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsClassesFountainTest, WeightedSetupRefusesWhileOneRunsAndAcceptsAnEmptyCloud) {
  ClearInstance(6);
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
  PlantVector(kDirection, 0.0f, 0.0f, 1.0f);
  found_instance_ = 0x82C09090;
  EXPECT_EQ(Setup(classes::kSetupWeightedFountain, 6, 10), 0u);
  EXPECT_TRUE(alloc_sizes_.empty());
  EXPECT_EQ(ReadFloat(kEmitterPosition + 8), 3.0f);
  found_instance_ = 0;
  EXPECT_EQ(Setup(classes::kSetupWeightedFountain, 6, 0), 1u);
  EXPECT_EQ(alloc_sizes_, std::vector<uint32_t>{0});
  EXPECT_EQ(Field(0x6C), 1.5f);
  // The update of an empty cloud only lets the floor follow the emitter.
  PlantFloat(kEmitterPosition + 8, 10.0f);
  classes::kUpdateWeightedFountain(kInstance);
  EXPECT_EQ(Field(0x6C), 8.5f);
  EXPECT_FALSE(Ended());
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

// Emitter at the origin facing up, floor = 0 - 1.5 after the update; t = 0.0625, g = 4 t.
// Particle 0 stays (weight 3); 1 falls below the floor and is thrown again with nine draws; 2 is
// inactive and draws nothing.
TEST_F(EffectsClassesFountainTest, WeightedUpdatePullsByTheWeightAndRethrowsWithNineDraws) {
  ClearInstance(6);
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  const uint32_t array = PlantArray(3);
  PlantParticle(array, 0, {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 3.0f}, 0, 3);
  PlantParticle(array, 1, {0.0f, 0.0f, -1.4f}, {0.0f, 0.0f, -8.0f}, 0, 1);
  PlantParticle(array, 2, {0.0f, 0.0f, -99.0f}, {0.0f, 0.0f, 0.0f}, 1, 1);
  PlantFloat(kInstance + 0x6C, -100.0f);  // stale: the update moves the floor before its tests
  classes::kUpdateWeightedFountain(kInstance);
  EXPECT_EQ(Field(0x6C), -1.5f);

  const float t = 0.0625f;
  const float g = 4.0f * t;
  const float vz0 = 3.0f - 3.0f * g;
  ExpectVec(VelocityOf(array, 0), {0.0f, 0.0f, vz0}, "pulled");
  ExpectVec(PositionOf(array, 0), {0.0f, 0.0f, Fmadd(vz0, t, 4.0f)}, "pulled");

  const float reach = rand_.Draw(3.5f, 6.0f);
  const float dx = rand_.Spread(reach);
  const float dy = rand_.Spread(reach);
  const float dz = rand_.Spread(reach);
  const auto [weight, word, vx, vy, vz] = DrawWeightedTail(rand_);
  ExpectVec(PositionOf(array, 1), {dx, dy, Fmadd(1.0f, reach, 0.0f) + dz}, "rethrown");
  ExpectVec(VelocityOf(array, 1), {vx, vy, vz}, "rethrown");
  EXPECT_EQ(ReadU32(array + kParticle + 40), weight);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(array + kParticle + 44)), word);
  EXPECT_EQ(ReadFloat(array + kParticle + 32), 128.0f);
  ExpectVec(PositionOf(array, 2), {0.0f, 0.0f, -99.0f}, "inactive");
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

TEST_F(EffectsClassesFountainTest, WeightedUpdateRethrowsParticlesOutOfTheCone) {
  ClearInstance(6);
  PlantFloat(kFrameDelta, 5.0f);  // capped at 0.1
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  const uint32_t array = PlantArray(1);
  PlantParticle(array, 0, {10.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0, 0);
  classes::kUpdateWeightedFountain(kInstance);
  EXPECT_EQ(RandCallsBetween(rand_.seed(), vdk::crt::RandSeed()), 9);
}

// The weighted floor follows the emitter before the particles are tested against it: with the
// emitter moved up to z = 10 (facing down, floor 8.5), a particle at z = 8 inside the cone lies
// below the new floor and is thrown again (nine draws), though it is far above the old one.
TEST_F(EffectsClassesFountainTest, TheWeightedFloorMovesBeforeTheParticlesAreTested) {
  ClearInstance(6);
  PlantFloat(kInstance + 0x6C, -100.0f);
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 10.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, -1.0f, 0.0f);
  const uint32_t array = PlantArray(1);
  PlantParticle(array, 0, {0.0f, 0.0f, 8.0f}, {0.0f, 0.0f, 0.0f}, 0, 0);
  classes::kUpdateWeightedFountain(kInstance);
  EXPECT_EQ(Field(0x6C), 8.5f);
  EXPECT_EQ(ReadFloat(array + 32), 128.0f);
  EXPECT_EQ(RandCallsBetween(rand_.seed(), vdk::crt::RandSeed()), 9);
}

// A particle that lands exactly on the floor, with its unit offset exactly on the cone limit, is
// neither below the one nor outside the other: it stays as moved, with no draws. Emitter facing
// down; kinds 2 and 19 have the floor at -8 and the particle 8 below the emitter (offset -1, limit
// 1); kind 6 puts its floor 1.5 below the emitter, the limit planted at the cosine it computes.
TEST_F(EffectsClassesFountainTest, AParticleExactlyOnTheFloorAndTheConeLimitStays) {
  const float k = 1.0f / 1.5f;
  const float weighted_cosine = -(-1.5f * k);
  for (uint32_t kind : {2u, 19u, 6u}) {
    ClearInstance(kind);
    PlantVector(kEmitterDirection, 0.0f, 0.0f, -1.0f, 0.0f);
    const uint32_t array = PlantArray(1);
    if (kind == 6) {
      PlantVector(kEmitterPosition, 0.0f, 0.0f, -6.5f, 1.0f);
      PlantFloat(0x82009388, weighted_cosine);
      PlantParticle(array, 0, {0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 0.0f}, 0, 0);
      classes::kUpdateWeightedFountain(kInstance);
      EXPECT_EQ(Field(0x6C), -8.0f);
    } else {
      PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
      PlantFloat(0x82009C60, 1.0f);
      PlantFloat(kInstance + 0x6C, -8.0f);
      // The pull (9 x 0.0625) takes the upward speed to 0: the particle does not move.
      PlantParticle(array, 0, {0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 0.5625f});
      if (kind == 2) {
        classes::kUpdateFountainKind2(kInstance);
      } else {
        classes::kUpdateFountainKind19(kInstance);
      }
    }
    ExpectVec(PositionOf(array, 0), {0.0f, 0.0f, -8.0f}, "on the floor");
    EXPECT_EQ(VelocityOf(array, 0).z, 0.0f) << kind;
    EXPECT_EQ(ReadFloat(array + 32), 17.0f) << kind;  // not thrown again
    EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed()) << kind;
  }
}

// A time step that is not a number is not cut to the limit: it reaches the particles (which then
// stay, as neither the floor nor the cone test holds for a NaN position).
TEST_F(EffectsClassesFountainTest, ANotANumberTimeStepIsNotCapped) {
  PlantFloat(kFrameDelta, std::numeric_limits<float>::quiet_NaN());
  for (uint32_t kind : {2u, 6u}) {
    ClearInstance(kind);
    PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
    PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
    const uint32_t array = PlantArray(1);
    PlantParticle(array, 0, {0.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 2.0f});
    if (kind == 2) {
      classes::kUpdateFountainKind2(kInstance);
    } else {
      classes::kUpdateWeightedFountain(kInstance);
    }
    EXPECT_TRUE(std::isnan(PositionOf(array, 0).x)) << kind;
    EXPECT_TRUE(std::isnan(PositionOf(array, 0).z)) << kind;
    EXPECT_EQ(ReadFloat(array + 32), 17.0f) << kind;
  }
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

// The fall weight is an unsigned word: 0xFFFFFFFF pulls by 2^32 x g (g = 2^-30 x 0.0625 = 2^-34,
// so the pull is 0.25), not by -g.
TEST_F(EffectsClassesFountainTest, TheFallWeightIsReadUnsigned) {
  ClearInstance(6);
  PlantFloat(0x82009BE4, std::ldexp(1.0f, -30));
  PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
  PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  const uint32_t array = PlantArray(1);
  PlantParticle(array, 0, {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 3.0f}, 0, 0xFFFFFFFF);
  classes::kUpdateWeightedFountain(kInstance);
  EXPECT_EQ(VelocityOf(array, 0).z, 2.75f);
  EXPECT_EQ(PositionOf(array, 0).z, 4.171875f);
  EXPECT_EQ(vdk::crt::RandSeed(), rand_.seed());
}

// ---- The particle array draws

TEST_F(EffectsClassesFountainTest, FountainParticlesGoToTheAlignedQuadsWithTheInstanceSizes) {
  PlantFloat(kInstance + 0x60, 0.125f);
  PlantFloat(kInstance + 0x64, 1.0f);
  const uint32_t array = PlantArray(3);
  classes::kDrawFountainParticles(kInstance);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].routine, kAxial);
  EXPECT_EQ(draws_[0].view, 0x82A00000u);
  EXPECT_EQ(draws_[0].array, array);
  EXPECT_EQ(draws_[0].count, 3u);
  EXPECT_EQ(draws_[0].material, 0x82B00000u);
  EXPECT_EQ(draws_[0].width, 0.125f);
  EXPECT_EQ(draws_[0].height, 1.0f);
  // A count beyond the array is cut to it; a count of 0 is not drawn.
  PlantU32(kInstance + 0x74, 0x10000);
  classes::kDrawFountainParticles(kInstance);
  PlantU32(kInstance + 0x74, 0);
  classes::kDrawFountainParticles(kInstance);
  ASSERT_EQ(draws_.size(), 2u);
  EXPECT_EQ(draws_[1].count, 3u);
  // An empty object under a nonzero count word: nothing to take the axes from, no call.
  PlantU32(kInstance + 0x70, Alloc(0));
  PlantU32(kInstance + 0x74, 4);
  classes::kDrawFountainParticles(kInstance);
  EXPECT_EQ(draws_.size(), 2u);
}

TEST_F(EffectsClassesFountainTest, FlutterQuadsGoToTheOrientedQuadsEvenWhenThereAreNone) {
  ClearInstance(7, 0x82B000C0);
  PlantFloat(kInstance + 0x60, 4.0f);
  PlantFloat(kInstance + 0x64, 5.0f);
  const uint32_t array = PlantArray(2, 144);
  classes::kDrawFlutterFountain(kInstance);
  PlantU32(kInstance + 0x74, 0);
  classes::kDrawFlutterFountain(kInstance);
  PlantU32(kInstance + 0x74, 0xFFFFFFFF);
  classes::kDrawFlutterFountain(kInstance);
  ASSERT_EQ(draws_.size(), 3u);
  const uint32_t counts[] = {2, 0, 2};
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(draws_[n].routine, kOriented);
    EXPECT_EQ(draws_[n].array, array);
    EXPECT_EQ(draws_[n].count, counts[n]);
    EXPECT_EQ(draws_[n].material, 0x82B000C0u);
    EXPECT_EQ(draws_[n].width, 4.0f);
    EXPECT_EQ(draws_[n].height, 5.0f);
  }
}

TEST_F(EffectsClassesFountainTest, ArrayDrawsWithoutAHandleOrWithAStaleOneDrawNothing) {
  for (uint32_t handle : {0u, 1234u}) {
    ClearInstance(2);
    PlantU32(kInstance + 0x70, handle);
    PlantU32(kInstance + 0x74, 3);
    classes::kDrawFountainParticles(kInstance);
    classes::kDrawFlutterFountain(kInstance);
    EXPECT_FALSE(Ended());
  }
  EXPECT_TRUE(draws_.empty());
}

}  // namespace

namespace {

// The kinds on the heap itself, with and without its moving mode (every allocation and free moves
// every block and poisons the space left): the arrays must come out the same, byte for byte, so
// no routine keeps an address across a call that may move the heap.
class EffectsClassesFountainMovingHeapTest : public EffectsClassesFountainFixture {
 protected:
  EffectsClassesFountainMovingHeapTest() { real_heap_ = true; }

  static constexpr uint32_t kKinds[] = {4, 2, 6, 19};
  static constexpr uint32_t kCounts[] = {5, 7, 9, 3};
  static constexpr uint32_t kStrides[] = {64, 48, 48, 48};

  std::vector<uint8_t> RunScenario(bool moving) {
    classes::ScopedEffectHeapMoving scope(moving);
    classes::kResetEffectHeap();
    vdk::crt::Srand(kSeed);
    PlantFloat(kFrameDelta, 0.0625f);
    PlantVector(kPosition, 1.0f, 2.0f, 3.0f, 1.0f);
    PlantVector(kDirection, 0.0f, 0.25f, 1.0f, 0.0f);
    for (uint32_t n = 0; n < 4; ++n) {
      const uint32_t record = kInstance + 208 * n;
      PlantBytes(record, std::vector<uint8_t>(208, 0));
      PlantU32(record + 4, kKinds[n]);
      const uint32_t handle_before = classes::kAllocEffectObject(40);  // moves the heap
      EXPECT_NE(handle_before, 0u);
      const uint32_t kind = kKinds[n];
      const uint32_t accepted =
          kind == 4   ? Setup(classes::kSetupSparkBurst, kind, kCounts[n], record)
          : kind == 6 ? Setup(classes::kSetupWeightedFountain, kind, kCounts[n], record)
                      : Setup(classes::kSetupFountain, kind, kCounts[n], record);
      EXPECT_EQ(accepted, 1u);
      classes::kFreeEffectObject(handle_before);  // moves the heap again
    }
    std::vector<uint8_t> arrays;
    Snapshot(arrays);
    std::vector<uint32_t> fillers;
    for (int frame = 0; frame < 6; ++frame) {
      fillers.push_back(classes::kAllocEffectObject(16 + 32 * frame));
      if (frame % 2 == 1) {
        classes::kFreeEffectObject(fillers.front());
        fillers.erase(fillers.begin());
      }
      classes::kMoveSparkBurst(kInstance);
      classes::kFadeSparkBurst(kInstance);
      classes::kUpdateFountainKind2(kInstance + 208);
      classes::kUpdateWeightedFountain(kInstance + 416);
      classes::kUpdateFountainKind19(kInstance + 624);
      classes::kDrawSparkBurst(kInstance);
      classes::kDrawFountainParticles(kInstance + 208);
      classes::kDrawSparkBurst(kInstance + 416);
      classes::kDrawFountainParticles(kInstance + 624);
      Snapshot(arrays);
    }
    EXPECT_EQ(classes::CheckEffectHeap(), "");
    return arrays;
  }

  // The four arrays as the heap holds them now, appended to out.
  void Snapshot(std::vector<uint8_t>& out) const {
    for (uint32_t n = 0; n < 4; ++n) {
      const uint32_t data = classes::kResolveEffectHandle(ReadU32(kInstance + 208 * n + 0x70));
      EXPECT_NE(data, 0u);
      const std::vector<uint8_t> bytes = ReadBytes(data, kCounts[n] * kStrides[n]);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
};

TEST_F(EffectsClassesFountainMovingHeapTest, TheKindsFindTheirArraysAgainAfterEveryMove) {
  const std::vector<uint8_t> still = RunScenario(false);
  const std::vector<uint8_t> moved = RunScenario(true);
  ASSERT_EQ(still.size(), moved.size());
  EXPECT_TRUE(still == moved);
}

}  // namespace

namespace {

// Handles that name no array, or an object other than the instance's, on the heap itself with its
// moving mode on: a freed handle, a handle issued before a reset (which names a new, smaller
// object once handles restart at 1) and forged words, each under a count word of 0xFFFFFFFF. No
// routine writes outside the object the handle names, and every renderer call stays inside it.
class EffectsClassesFountainHostileHandleTest : public EffectsClassesFountainFixture {
 protected:
  EffectsClassesFountainHostileHandleTest() { real_heap_ = true; }
};

TEST_F(EffectsClassesFountainHostileHandleTest, NoRoutineReachesPastTheObjectItsHandleNames) {
  struct Routine {
    const char* name;
    uint32_t kind;
    void (*run)(uint32_t);
  };
  const Routine routines[] = {
      {"move sparks", 4, [](uint32_t r) { classes::kMoveSparkBurst(r); }},
      {"fade sparks", 4, [](uint32_t r) { classes::kFadeSparkBurst(r); }},
      {"draw sparks", 4, [](uint32_t r) { classes::kDrawSparkBurst(r); }},
      {"draw weighted", 6, [](uint32_t r) { classes::kDrawSparkBurst(r); }},
      {"update 2", 2, [](uint32_t r) { classes::kUpdateFountainKind2(r); }},
      {"update 19", 19, [](uint32_t r) { classes::kUpdateFountainKind19(r); }},
      {"update 6", 6, [](uint32_t r) { classes::kUpdateWeightedFountain(r); }},
      {"draw fountain", 2, [](uint32_t r) { classes::kDrawFountainParticles(r); }},
      {"draw flutter", 7, [](uint32_t r) { classes::kDrawFlutterFountain(r); }},
  };
  enum class Handle { kFreed, kBeforeReset, kForgedHigh, kForgedZeroBlock };
  classes::ScopedEffectHeapMoving moving(true);
  for (const Routine& routine : routines) {
    for (Handle which :
         {Handle::kFreed, Handle::kBeforeReset, Handle::kForgedHigh, Handle::kForgedZeroBlock}) {
      classes::kResetEffectHeap();
      ClearInstance(routine.kind);
      PlantVector(kEmitterPosition, 0.0f, 0.0f, 0.0f, 1.0f);
      PlantVector(kEmitterDirection, 0.0f, 0.0f, 1.0f, 0.0f);
      PlantFloat(kInstance + 0x6C, 100.0f);  // every particle below the floor: all thrown again
      PlantFloat(kInstance + 0x5C, 10.0f);
      uint32_t handle = 0;
      uint32_t held = 0;  // data bytes of the object the handle names
      switch (which) {
        case Handle::kFreed:
          handle = classes::kAllocEffectObject(480);
          classes::kFreeEffectObject(handle);
          break;
        case Handle::kBeforeReset:
          handle = classes::kAllocEffectObject(4800);
          classes::kResetEffectHeap();
          ASSERT_EQ(classes::kAllocEffectObject(40), handle);  // handles restart
          held = classes::EffectObjectDataSize(handle);
          break;
        case Handle::kForgedHigh:
          handle = 0xFFFFFFFF;
          break;
        case Handle::kForgedZeroBlock:
          handle = classes::kAllocEffectObject(0);  // an object with no data at all
          break;
      }
      const uint32_t guard = classes::kAllocEffectObject(256);
      const uint32_t guard_data = classes::kResolveEffectHandle(guard);
      for (uint32_t a = guard_data; a < guard_data + 256; a += 4)
        PlantU32(a, 0x33333333);
      PlantU32(kInstance + 0x70, handle);
      PlantU32(kInstance + 0x74, 0xFFFFFFFF);
      draws_.clear();
      routine.run(kInstance);

      const std::string what =
          std::string(routine.name) + " / case " + std::to_string(static_cast<int>(which));
      EXPECT_EQ(classes::CheckEffectHeap(), "") << what;
      const uint32_t guard_now = classes::kResolveEffectHandle(guard);
      for (uint32_t a = guard_now; a < guard_now + 256; a += 4)
        ASSERT_EQ(ReadU32(a), 0x33333333u) << what;
      const uint32_t data = classes::kResolveEffectHandle(handle);
      // The renderer reads 144-byte flutter quads and 48-byte particles.
      const uint32_t read = routine.kind == 7 ? 144 : 48;
      for (const DrawCall& call : draws_) {
        ASSERT_NE(data, 0u) << what;
        EXPECT_GE(call.array, data) << what;
        EXPECT_LE(uint64_t{call.array - data} + uint64_t{call.count} * read, held) << what;
      }
    }
  }
}

}  // namespace
