// The dispatcher under hostile requests (vectors and scales NaN, infinite, huge or zero; counts of
// the pool above its size or wrapped; vectors at stray addresses), the exact edges of its
// comparisons, and the pause gate's ids and order of questions.
#include <cmath>
#include <limits>

#include "effects/particles/emitters/cluster/cluster_emitters_api.h"
#include "effects_particles_dispatch_fixture.h"

namespace effects_dispatch_test {
namespace {

constexpr uint32_t kCount = 0x8288B3DC;
constexpr uint32_t kMarked = 0x8288B41C;
constexpr uint32_t kPoolEnd = 0x82C21D80 + 800 * 132;

class EffectsParticlesHostileDispatchTest : public EffectsParticlesDispatchTest {
 protected:
  void SetUp() override {
    EffectsParticlesDispatchTest::SetUp();
    PlantVec(kPosition, {10, 20, 30});
    PlantVec(kDirection, {0.5f, 2, 4});
  }
};

// Every id the dispatcher serves itself (recipes and cluster emitters), the shared emitter's
// id 0, and id 16.
constexpr uint32_t kOwnIds[] = {0,  1,  2,  5,  7,  9,  10, 11, 12, 16, 19, 20, 23, 26, 27, 29, 30,
                                31, 32, 33, 39, 42, 45, 46, 47, 48, 49, 50, 51, 52, 55, 60, 62};

TEST_F(EffectsParticlesHostileDispatchTest, HostileRequestsStayInsideThePoolWithItsOwnWriter) {
  InstallRegisteredFunctions();
  RegisterDouble(tavo::effects::classes::kRegisterEffectKinds, []() {});
  RegisterDouble(fx::kEmitSharedEffect, [](uint32_t, uint32_t, uint32_t, uint32_t, float) {});
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Vectors {
    Vec position, direction;
    float scale;
  };
  const Vectors requests[] = {
      {{nan, nan, nan}, {nan, nan, nan}, nan},
      {{inf, -inf, inf}, {inf, inf, -inf}, inf},
      {{1e30f, -1e30f, 1e30f}, {1e30f, 1e30f, 1e30f}, 1e30f},
      {{0, 0, 0}, {0, 0, 0}, -1e30f},
      {{1, 2, 3}, {-1e30f, -1e30f, -1e30f}, -inf},
      {{1, 2, 3}, {1, 4294967296.0f, 1}, 3e9f},
  };
  struct PoolState {
    uint32_t count, marked;
  };
  const PoolState states[] = {{0, 0}, {799, 35}, {800, 0}, {5000, 0xFFFFFFFFu},
                              {0xFFFFFFFFu, 36}, {10, 0xFFFFFFFFu}};
  for (const PoolState& state : states) {
    for (const Vectors& v : requests) {
      for (uint32_t id : kOwnIds) {
        PlantU32(kCount, state.count);
        PlantU32(kMarked, state.marked);
        for (uint32_t guard = 0; guard < 64; guard += 4)
          PlantU32(kPoolEnd + guard, 0xDEADBEEFu);
        PlantVec(kPosition, v.position);
        PlantVec(kDirection, v.direction);
        Spawn(id, v.scale);
        const uint32_t count = ReadU32(kCount);
        if (state.count <= 800) {
          EXPECT_LE(count, 800u) << id;
        } else {
          EXPECT_EQ(count, state.count) << id;  // a full pool reuses records, never counts on
        }
        if (state.marked <= 35) {
          EXPECT_LE(ReadU32(kMarked), 35u) << id;
        }
        for (uint32_t guard = 0; guard < 64; guard += 4)
          ASSERT_EQ(ReadU32(kPoolEnd + guard), 0xDEADBEEFu) << id << " " << state.count;
      }
    }
  }
}

TEST_F(EffectsParticlesHostileDispatchTest, VectorsAtStrayAddressesRefuseTheRequest) {
  struct Case {
    uint32_t position, direction;
  };
  // 0, an address no memory backs, and a vector running off the end of the space.
  const Case cases[] = {{0, kDirection},          {kPosition, 0},         {0x50000000, kDirection},
                        {kPosition, 0x50000000}, {0xFFFFFFFC, kDirection}};
  for (const Case& c : cases) {
    for (uint32_t id : {1u, 5u, 19u, 50u, 52u, 60u, 62u, 68u}) {
      PlantU8(kParamsSet, 1);
      fx::SpawnEffect(static_cast<int32_t>(id), c.position, c.direction, kMaterial, 1.0f);
      EXPECT_TRUE(spawned.empty()) << id;
      EXPECT_TRUE(shared.empty()) << id;
      EXPECT_EQ(ReadU8(kParamsSet), 1) << id;
    }
  }
  EXPECT_EQ(RandCalls(), 0);
  // The behaviour path hands the addresses on without reading them.
  fx::SpawnEffect(10003, 0, 0, kMaterial, 1.0f);
  ASSERT_EQ(behaviours.size(), 1u);
  EXPECT_EQ(behaviours[0].position, 0u);
  // The splash spawner's point comes from the game data.
  fx::SpawnSplashAt(0);
  fx::SpawnSplashAt(0x50000000);
  EXPECT_TRUE(spawned.empty());
}

TEST_F(EffectsParticlesHostileDispatchTest, EveryPauseProofIdPassesAndTheGateAsksPauseOnlyWhenNotHeld) {
  int held_asked = 0, paused_asked = 0;
  RegisterDouble(tavo::engine::game::kIsEngineHeld, [&]() -> uint8_t {
    ++held_asked;
    return held;
  });
  RegisterDouble(tavo::engine::game::kIsGamePaused, [&]() -> uint8_t {
    ++paused_asked;
    return paused;
  });
  held = 1;
  Spawn(1);
  EXPECT_EQ(held_asked, 1);
  EXPECT_EQ(paused_asked, 0);  // the hold answered first
  held = 0;
  paused = 1;
  Spawn(1);
  EXPECT_EQ(held_asked, 2);
  EXPECT_EQ(paused_asked, 1);
  EXPECT_TRUE(spawned.empty());
  for (uint32_t id : {110u, 120u, 125u, 4600u, 4601u}) {
    shared.clear();
    Spawn(id);
    ASSERT_EQ(shared.size(), 1u) << id;
    EXPECT_EQ(shared[0].index, id);
  }
  for (uint32_t id : {109u, 111u, 119u, 121u, 124u, 126u, 4599u, 4602u, 51u, 49u}) {
    shared.clear();
    Spawn(id);
    EXPECT_TRUE(shared.empty()) << id;
    EXPECT_TRUE(spawned.empty()) << id;
  }
  Spawn(50);
  EXPECT_EQ(ReadU8(kParamsSet), 1);
}

TEST_F(EffectsParticlesHostileDispatchTest, TheRecipesComparisonsAtTheirExactEdges) {
  // Ids 19 and 20: a squared length equal to S1 (1 + 0.25 + 0 = 1.25 exactly) is too short.
  ASSERT_EQ(tuning::kS1, 1.25f);
  PlantVec(kDirection, {1, 0.5f, 0});
  Spawn(19);
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(ReadVec(kDirection), (Vec{1, 0.5f, 0}));

  // Id 26: a height limit equal to the position's z still emits; a raised z equal to the limit
  // does not.
  spawned.clear();
  PlantVec(kDirection, {0.5f, 2, 4});
  Spawn(26, 30.0f);
  ASSERT_EQ(spawned.size(), 1u);
  spawned.clear();
  PlantU32(kResetFlag, 1);
  PlantVec(kPosition, {10, 20, 30 - L(tuning::kE9)});
  Spawn(26, 30.0f);
  ASSERT_EQ(spawned.size(), 1u);  // the second would sit at exactly 30
  PlantU32(kResetFlag, 0);
  PlantVec(kPosition, {10, 20, 30});

  // Id 10: a schedule time equal to the clock has come.
  spawned.clear();
  PlantFloat(fx::kRecipeScheduleTimes.address(), clock);
  Spawn(10);
  EXPECT_EQ(spawned.size(), 1u);
  // One just after the clock has not.
  PlantFloat(fx::kRecipeScheduleTimes.address(), std::nextafter(clock, 100.0f));
  Spawn(10);
  EXPECT_EQ(spawned.size(), 1u);

  // Id 7: a schedule time equal to the clock has come; one just after it has not.
  spawned.clear();
  PlantFloat(fx::kEffect7ScheduleTime.address(), clock);
  Spawn(7);
  EXPECT_EQ(spawned.size(), 1u);
  PlantFloat(fx::kEffect7ScheduleTime.address(), std::nextafter(clock, 100.0f));
  Spawn(7);
  EXPECT_EQ(spawned.size(), 1u);
}

TEST_F(EffectsParticlesHostileDispatchTest, IdsNineteenAndTwentyFormTheLengthAsFusedStepsInTheirOrder) {
  // Components whose squared length rounds differently in another order.
  const float x = 0x1.d66b82p+0f, y = 0x1.8e73cap+0f, z = 0x1.a46d68p+0f;
  const float length_sq =
      vdk::ppc::MultiplyAddSingle(x, x, vdk::ppc::MultiplyAddSingle(z, z, y * y));
  const float other_order =
      vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x));
  ASSERT_NE(length_sq, other_order);
  const float k = 1.0f / std::sqrt(length_sq);
  ASSERT_NE(x * k, x * (1.0f / std::sqrt(other_order)));
  PlantVec(kDirection, {x, y, z});
  Spawn(19, 2.0f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x20002100u);
  EXPECT_EQ(ReadVec(kDirection), (Vec{x * k, y * k, z * k}));
  EXPECT_EQ(*spawned[0].vector, (Vec{x * k, y * k, z * k}));
}

TEST_F(EffectsParticlesHostileDispatchTest, IdTwentyNineAddsThePositionAfterTheFusedStep) {
  // Values whose sums round differently when the position joins the fused step.
  const float pos[3] = {29.0f, -262.6f, 514.4f}, dir[3] = {-0.68f, 2.7f, 2.18f};
  PlantVec(kPosition, {pos[0], pos[1], pos[2]});
  PlantVec(kDirection, {dir[0], dir[1], dir[2]});
  Spawn(29);
  Rng rng{kSeed};
  float start[3];
  bool order_matters = false;
  for (int i = 0; i < 3; ++i) {
    const float j = rng.Draw(L(tuning::kE10), -L(tuning::kE22));
    start[i] = static_cast<float>(
        static_cast<float>(vdk::ppc::MultiplyAddSingle(dir[i], L(tuning::kE10), j)) + pos[i]);
    const float other = static_cast<float>(
        static_cast<float>(vdk::ppc::MultiplyAddSingle(dir[i], L(tuning::kE10), pos[i])) + j);
    order_matters |= start[i] != other;
    rng.Draw(-L(tuning::kE7));
  }
  ASSERT_TRUE(order_matters);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].position, (Vec{start[0], start[1], start[2]}));
}

TEST_F(EffectsParticlesHostileDispatchTest, IdFiftyTwoAddsThePositionToTheNestedFusedSteps) {
  // Values whose sums round differently when the position joins the stashed vector's step.
  const float a[3] = {42.2f, 44.3f, 19.1f};
  const float pos[3] = {1769.8f, -1884.0f, -1180.9f}, dir[3] = {1.44f, -0.21f, 2.65f};
  PlantVec(kPosition, {a[0], a[1], a[2]});
  Spawn(50);
  PlantVec(kPosition, {pos[0], pos[1], pos[2]});
  PlantVec(kDirection, {dir[0], dir[1], dir[2]});
  Spawn(52);
  Rng rng{kSeed};
  float at[3];
  bool order_matters = false;
  for (int i = 0; i < 3; ++i) {
    const float j = rng.Draw(L(tuning::kE10), -L(tuning::kE22));
    const float inner =
        static_cast<float>(vdk::ppc::MultiplyAddSingle(dir[i], L(tuning::kE22), j));
    at[i] = pos[i] + static_cast<float>(vdk::ppc::MultiplyAddSingle(a[i], L(tuning::kE26), inner));
    const float other =
        static_cast<float>(vdk::ppc::MultiplyAddSingle(a[i], L(tuning::kE26), pos[i])) + inner;
    order_matters |= at[i] != other;
    rng.Draw(L(tuning::kE25), -L(tuning::kE9));
  }
  ASSERT_TRUE(order_matters);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].position, (Vec{at[0], at[1], at[2]}));
}

TEST_F(EffectsParticlesHostileDispatchTest, IdThirtyTwoIsTheSplashSourceWithoutClockOrMaterial) {
  struct Case {
    float direction_x, vector_x;
  };
  const float s28 = L(tuning::kS28), s8 = L(tuning::kS8);
  const Case cases[] = {{s28, s28}, {std::nextafter(s28, 100.0f), s8}, {-s28, -s28}};
  PlantU32(fx::kSplashMaterial.address(), 0x4242);
  PlantFloat(fx::kEffect7ScheduleTime.address(), 1000.0f);
  PlantU8(kStyleFlag, 1);
  for (const Case& c : cases) {
    spawned.clear();
    PlantVec(kDirection, {c.direction_x, 2, 4});
    Spawn(32, 1.5f);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 0x10006200u);
    EXPECT_EQ(spawned[0].position, (Vec{10, 20, 30}));
    EXPECT_EQ(*spawned[0].vector, (Vec{c.vector_x, 2, 4}));
    EXPECT_EQ(spawned[0].param, c.vector_x);
    EXPECT_EQ(spawned[0].width, 4.0f);
    EXPECT_EQ(spawned[0].height, 4.0f);
    EXPECT_EQ(spawned[0].material, kMaterial);
    EXPECT_EQ(ReadFloat(kDirection), c.direction_x);  // only the copy changes
  }
  EXPECT_EQ(ReadU32(fx::kSplashMaterial.address()), 0x4242u);
  EXPECT_EQ(ReadFloat(fx::kEffect7ScheduleTime.address()), 1000.0f);
  EXPECT_EQ(ReadFloat(kEffectTime), 0.0f);  // the clock was not read
  EXPECT_EQ(RandCalls(), 0);
}

}  // namespace
}  // namespace effects_dispatch_test
