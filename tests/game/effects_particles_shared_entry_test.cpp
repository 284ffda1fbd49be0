// The shared effect emitter's entry: the decision table, the default particle, the reset of the
// animation speed and the local copies of the caller's vectors.
#include <cstdint>

#include <gtest/gtest.h>

#include "effects_particles_shared_fixture.h"

namespace shared_test {
namespace {

using particles::SharedEffectHandling;

// Checks how an effect id is sorted into a kind of handling and what holds for a call whatever its
// id. Most tests run ids through Emit and inspect the captured particles, the count in guest
// memory and the animation speed; one queries SharedEffectHandlingOf directly, without emitting.
// Stale values are planted before some calls so that a reset can be told from a value that was
// right already. ExpectDefaultParticle holds the shared expectation for ids that fall back to the
// default particle.
class EffectsParticlesSharedEntryTest : public SharedEmitterTest {};

// The callers emit with scales of 4.0 and 1.0 yet expect the same life and size, so the default
// particle must not depend on the scale. The position is the caller's P, (10, 20, 30).
void ExpectDefaultParticle(const Written& w) {
  EXPECT_EQ(w.kind, 0x04010000u);
  EXPECT_EQ(w.position[0], 10.0f);
  EXPECT_EQ(w.position[1], 20.0f);
  EXPECT_EQ(w.position[2], 30.0f);
  EXPECT_EQ(w.velocity_address, 0u);
  EXPECT_EQ(w.life, 2.0f);    // K(0x8200538C)
  EXPECT_EQ(w.width, 1.0f);   // K0
  EXPECT_EQ(w.length, 1.0f);  // K0
  EXPECT_EQ(w.material, kMaterial);
  EXPECT_EQ(w.anim_speed, 1.0f);
}

TEST_F(EffectsParticlesSharedEntryTest, EveryIdBelow68RequestsOneDefaultParticle) {
  for (uint32_t id = 0; id < 68; ++id) {
    written_.clear();
    // Planted again for each id, so the speed of 1.0 in the record proves that this very call did
    // the reset.
    PlantFloat(kAnimSpeed, 9.5f);
    Emit(id, 4.0f);
    // The assertion ends the test on a wrong count, which keeps written_[0] from being read out of
    // an empty list.
    ASSERT_EQ(written_.size(), 1u) << "id " << id;
    ExpectDefaultParticle(written_[0]);
  }
}

TEST_F(EffectsParticlesSharedEntryTest, TheDefaultParticleSitsAtACopyOfThePosition) {
  Emit(9999, 1.0f);
  ASSERT_EQ(written_.size(), 1u);
  ExpectDefaultParticle(written_[0]);
  // An accepted particle raises the guest count by one.
  EXPECT_EQ(ReadU32(kCount), 1u);
  // The position handed on is the emitter's own copy, not the caller's vector.
  EXPECT_NE(written_[0].position_address, kP);
}

TEST_F(EffectsParticlesSharedEntryTest, IdsTheTableDoesNotListTakeTheDefaultParticle) {
  // Many of these ids sit in gaps next to handled ones, such as 70 between 69 and 71, so a range
  // test that is one too wide would show up here.
  for (uint32_t id : {70u, 73u, 98u, 106u, 131u, 133u, 154u, 159u, 172u, 179u, 299u, 2035u, 3011u,
                      3021u, 4004u, 4009u, 4013u, 6000u, 7003u, 7004u, 9999u, 10000u}) {
    written_.clear();
    Emit(id, 1.0f);
    ASSERT_EQ(written_.size(), 1u) << "id " << id;
    EXPECT_EQ(written_[0].kind, 0x04010000u) << "id " << id;
  }
}

TEST_F(EffectsParticlesSharedEntryTest, IdsMarkedNothingOnlyResetTheAnimationSpeed) {
  for (uint32_t id : {100u, 101u, 102u, 103u, 105u, 170u, 171u, 261u, 300u, 1242u, 2024u, 2032u,
                      2033u, 2034u, 2901u, 2902u, 3008u, 3010u, 3020u, 3030u, 3251u, 3299u, 4500u,
                      4600u, 4601u, 4603u, 5001u, 5003u, 5004u, 5005u, 5006u, 5009u, 5010u, 7001u,
                      7002u}) {
    PlantFloat(kAnimSpeed, 9.5f);
    Emit(id, 1.0f);
    // written_ is not cleared between ids, so a single unexpected particle makes this check fail
    // for the later ids as well. The first id reported is the one to look at.
    EXPECT_TRUE(written_.empty()) << "id " << id;
    EXPECT_EQ(ReadFloat(kAnimSpeed), 1.0f) << "id " << id;
  }
  // Checked once after the loop: the seed is unchanged only if none of these ids drew a number.
  EXPECT_EQ(vdk::crt::RandSeed(), kSeed);
  EXPECT_TRUE(instances_.empty());
}

TEST_F(EffectsParticlesSharedEntryTest, TheDecisionTableNamesEachFamily) {
  struct Row {
    uint32_t id;
    SharedEffectHandling handling;
  };
  const Row rows[] = {
      {0, SharedEffectHandling::kDefaultParticle},  {67, SharedEffectHandling::kDefaultParticle},
      {68, SharedEffectHandling::kBurst},           {71, SharedEffectHandling::kSingleParticle},
      {72, SharedEffectHandling::kScreen},          {132, SharedEffectHandling::kBurst},
      {151, SharedEffectHandling::kSingleParticle}, {158, SharedEffectHandling::kScreen},
      {163, SharedEffectHandling::kSingleParticle}, {262, SharedEffectHandling::kScreen},
      {1201, SharedEffectHandling::kSingleParticle}, {2023, SharedEffectHandling::kInstance},
      {2031, SharedEffectHandling::kBurst},         {3003, SharedEffectHandling::kInstance},
      {3014, SharedEffectHandling::kScreen},        {3019, SharedEffectHandling::kScreen},
      {3031, SharedEffectHandling::kSingleParticle}, {3301, SharedEffectHandling::kInstance},
      {4011, SharedEffectHandling::kInstance},      {4012, SharedEffectHandling::kSingleParticle},
      {4605, SharedEffectHandling::kBurst},         {4607, SharedEffectHandling::kBurst},
      {5606, SharedEffectHandling::kScreen},        {7008, SharedEffectHandling::kSingleParticle},
      {3008, SharedEffectHandling::kNothing},       {4600, SharedEffectHandling::kNothing},
      {7003, SharedEffectHandling::kDefaultParticle}, {0xFFFFFFFF, SharedEffectHandling::kDefaultParticle},
  };
  // The id is compared as unsigned, so 0xFFFFFFFF is the largest id and not -1; it must fall past
  // the table to the default particle.
  for (const Row& row : rows)
    EXPECT_EQ(particles::SharedEffectHandlingOf(row.id), row.handling) << "id " << row.id;
}

TEST_F(EffectsParticlesSharedEntryTest, TheAnimationSpeedIsBackAtTheUnitForEachCall) {
  // The order matters: 156 leaves the speed at 31, and 157 must then start from 1 again. Each
  // record keeps the speed seen when its particle was written, so the first still shows 31
  // afterwards.
  Emit(156, 1.0f);
  Emit(157, 1.0f);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[0].anim_speed, 31.0f);  // K(0x8200F4D8)
  EXPECT_EQ(written_[1].anim_speed, 1.0f);
}

TEST_F(EffectsParticlesSharedEntryTest, ARefusedDefaultParticleChangesNothingElse) {
  // A refused request is still recorded in written_, so the test expects one entry there while the
  // guest count stays at 0.
  refuse_particles_ = true;
  Emit(5, 1.0f);
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsParticlesSharedEntryTest, TheLocalVectorsLieInTheEmittersGuestFrame) {
  // r1 is the guest stack pointer. It is saved before the call to show that the emitter restores
  // it.
  const uint32_t sp = ctx().r1.u32;
  Emit(177, 1.0f);  // passes lp and ld
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(ctx().r1.u32, sp);
  // The stack grows downwards, so a local vector lies below the caller's pointer; the next check
  // keeps it within 0x400 bytes of it.
  EXPECT_LT(written_[0].velocity_address, sp);
  EXPECT_GT(written_[0].velocity_address, sp - 0x400);
  EXPECT_EQ(P(2), 30.0f);  // the caller's position is left alone
}

TEST_F(EffectsParticlesSharedEntryTest, TheAliasReachesTheSameEntry) {
  // The address is checked at compile time; the call below then goes through the alias itself
  // instead of Emit. Id 20 is below 68, so one default particle is due.
  static_assert(particles::kSharedEffectEmitter.kAddress == 0x82191600);
  particles::kSharedEffectEmitter(20, kP, kD, kMaterial, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
}

}  // namespace
}  // namespace shared_test
