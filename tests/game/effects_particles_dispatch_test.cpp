// The effect dispatcher: the spawn parameters reset, the one-time start-up, the behaviour path,
// the pause gate, the routes of the table and the after-dispatch step.
#include "effects_particles_dispatch_fixture.h"

namespace effects_dispatch_test {
namespace {

// Plants values in guest memory, sends requests through Spawn and checks what reached the
// recorders: spawned, shared, behaviours and kind_startups. A request resets the spawn parameters,
// starts the kinds once, passes the pause gate, takes its route and then disarms the parameter
// block. That block is the state carried between requests: id 50 fills it and the next request
// that gets through uses it up. The last two tests install the registered functions, so the guest
// entry and the pool writer run as well.
TEST_F(EffectsParticlesDispatchTest, EveryRequestResetsTheSpawnParametersFirst) {
  for (uint32_t id : {1u, 16u, 10002u, 9999u}) {
    // Neither planted value is a reset value, so the 1.0 and 0.0 read back must have been written
    // by the request.
    PlantFloat(kSizeScale, 7.0f);
    PlantFloat(fx::kSpawnStampOffset.address(), 9.0f);
    // With the pause on, id 1 is refused, so its reset has to happen ahead of the gate.
    paused = 1;
    Spawn(id);
    EXPECT_EQ(ReadFloat(kSizeScale), 1.0f) << id;
    EXPECT_EQ(ReadFloat(fx::kSpawnStampOffset.address()), 0.0f) << id;
  }
}

TEST_F(EffectsParticlesDispatchTest, TheEffectKindsStartOnceEvenForARefusedFirstRequest) {
  // The first request is refused by the gate and has still run the start-up, so neither id 1 nor
  // the behaviour id 10001 repeats it later.
  paused = 1;
  Spawn(1);
  EXPECT_EQ(kind_startups, 1);
  EXPECT_EQ(ReadU32(kStarted), 1u);
  EXPECT_TRUE(spawned.empty());
  paused = 0;
  Spawn(1);
  Spawn(10001);
  EXPECT_EQ(kind_startups, 1);
}

TEST_F(EffectsParticlesDispatchTest, IdsOutsideTheTableGoToTheSharedEmitterWithTheirId) {
  // The ids from 34 to 66 do have table rows, but those rows lead to the shared emitter too; the
  // rest of the list has no row.
  for (uint32_t id : {0u, 68u, 110u, 4601u, 9999u, 34u, 36u, 44u, 53u, 59u, 61u, 63u, 66u}) {
    shared.clear();
    Spawn(id, 2.5f);
    ASSERT_EQ(shared.size(), 1u) << id;
    EXPECT_EQ(shared[0].index, id);
    EXPECT_EQ(shared[0].position, kPosition);
    EXPECT_EQ(shared[0].direction, kDirection);
    EXPECT_EQ(shared[0].material, kMaterial);
    EXPECT_EQ(shared[0].scale, 2.5f);
  }
  EXPECT_TRUE(spawned.empty());
}

TEST_F(EffectsParticlesDispatchTest, BehaviourIdsPassTheDifferenceAndNoParametersUnlessArmed) {
  Spawn(10000, 3.0f);
  // Ids are compared unsigned: 4294967295 - 10000 = 4294957295. Read as signed, this id would be
  // -1 and miss the behaviour path.
  Spawn(0xFFFFFFFFu, 3.0f);
  ASSERT_EQ(behaviours.size(), 2u);
  EXPECT_EQ(behaviours[0].index, 0u);
  EXPECT_EQ(behaviours[1].index, 4294957295u);
  const Behaviour& b = behaviours[0];
  EXPECT_EQ(b.position, kPosition);
  EXPECT_EQ(b.direction, kDirection);
  EXPECT_EQ(b.material, kMaterial);
  EXPECT_EQ(b.vector_a, 0u);
  EXPECT_EQ(b.vector_b, 0u);
  EXPECT_EQ(b.word, 0u);
  EXPECT_EQ(b.scale, 3.0f);
  EXPECT_EQ(b.value, 0.0f);
}

TEST_F(EffectsParticlesDispatchTest, TheStashArmsTheNextBehaviourAndIsDisarmedAfterIt) {
  PlantVec(kPosition, {1, 2, 3});
  PlantVec(kDirection, {4, 5, 6});
  // Id 50 copies the caller's values into the block: position at +0, direction at +16 and the
  // scale at +28, the fourth float of the second vector. The material goes to its own word.
  Spawn(50, 0.25f);
  EXPECT_EQ(ReadU8(kParamsSet), 1);
  EXPECT_EQ(ReadVec(kParams), (Vec{1, 2, 3}));
  EXPECT_EQ(ReadVec(kParams + 16), (Vec{4, 5, 6}));
  EXPECT_EQ(ReadFloat(kParams + 28), 0.25f);
  EXPECT_EQ(ReadU32(kParamsWord), kMaterial);
  // Index 2 is 10002 - 10000. The behaviour gets addresses inside the block, and the stashed 0.25
  // arrives as value, apart from this request's own scale of 2.0.
  Spawn(10002, 2.0f);
  ASSERT_EQ(behaviours.size(), 1u);
  EXPECT_EQ(behaviours[0].index, 2u);
  EXPECT_EQ(behaviours[0].vector_a, kParams);
  EXPECT_EQ(behaviours[0].vector_b, kParams + 16);
  EXPECT_EQ(behaviours[0].word, kMaterial);
  EXPECT_EQ(behaviours[0].value, 0.25f);
  EXPECT_EQ(ReadU8(kParamsSet), 0);
}

TEST_F(EffectsParticlesDispatchTest, WhilePausedOrHeldOnlyThePauseProofIdsPass) {
  // Round 0 sets only the pause and round 1 only the hold, so each gate is shown to refuse by
  // itself.
  for (int gate = 0; gate < 2; ++gate) {
    (gate == 0 ? paused : held) = 1;
    (gate == 0 ? held : paused) = 0;
    spawned.clear();
    shared.clear();
    behaviours.clear();
    PlantU8(kParamsSet, 0);
    Spawn(1);
    EXPECT_TRUE(spawned.empty());
    Spawn(50);
    EXPECT_EQ(ReadU8(kParamsSet), 1);
    Spawn(1);  // refused: the block stays armed
    EXPECT_EQ(ReadU8(kParamsSet), 1);
    // Id 110 has no table row yet passes the gate. Because it was dispatched, it disarms the block
    // that the refused id 1 left armed.
    Spawn(110);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].index, 110u);
    EXPECT_EQ(ReadU8(kParamsSet), 0);
    Spawn(10005);
    ASSERT_EQ(behaviours.size(), 1u);
    EXPECT_EQ(behaviours[0].index, 5u);
    Spawn(68);  // not pause-proof
    EXPECT_EQ(shared.size(), 1u);
  }
}

TEST_F(EffectsParticlesDispatchTest, IdSixteenSpawnsNothingButDisarmsTheParameters) {
  PlantU8(kParamsSet, 1);
  Spawn(16);
  EXPECT_TRUE(spawned.empty());
  EXPECT_TRUE(shared.empty());
  EXPECT_EQ(ReadU8(kParamsSet), 0);
  // No random number is drawn either, so the id leaves the random sequence where it was.
  EXPECT_EQ(RandCalls(), 0);
}

TEST_F(EffectsParticlesDispatchTest, TheDirectEmittersGetTheCallersOwnVectorsAndValues) {
  struct Case {
    uint32_t id, address;
  };
  const Case cases[] = {{4, 0x821904C8},  {8, 0x8218E640},  {15, 0x8218EEE0},
                        {22, 0x82190D78}, {35, 0x8218ED20}, {67, 0x8218F688}};
  std::vector<std::pair<uint32_t, Behaviour>> calls;
  for (const Case& c : cases) {
    RegisterDouble<fx::EmitterFn>(
        c.address, [&calls, c](uint32_t p, uint32_t d, uint32_t m, float s) {
          calls.push_back({c.id, {0, p, d, m, 0, 0, 0, s, 0}});
        });
  }
  for (const Case& c : cases) {
    // Armed again before each id, so the 0 read afterwards shows that this emitter's route reached
    // the disarming step.
    PlantU8(kParamsSet, 1);
    Spawn(c.id, 4.5f);
    EXPECT_EQ(ReadU8(kParamsSet), 0) << c.id;
  }
  ASSERT_EQ(calls.size(), 6u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].first, cases[i].id);
    EXPECT_EQ(calls[i].second.position, kPosition);
    EXPECT_EQ(calls[i].second.direction, kDirection);
    EXPECT_EQ(calls[i].second.material, kMaterial);
    EXPECT_EQ(calls[i].second.scale, 4.5f);
  }
}

TEST_F(EffectsParticlesDispatchTest, EveryTableIdHasAHandlerAndNoOtherIdDoes) {
  for (uint32_t id = 1; id <= 67; ++id)
    EXPECT_NE(fx::DispatchHandlerFor(id), nullptr) << id;
  // A null handler means there is no table row. Of these ids the first three fall to the shared
  // emitter and 0xFFFFFFFF to the behaviours.
  for (uint32_t id : {0u, 68u, 9999u, 0xFFFFFFFFu})
    EXPECT_EQ(fx::DispatchHandlerFor(id), nullptr);
}

TEST_F(EffectsParticlesDispatchTest, TheOtherNamesOfTheEntriesAreTheSameEntries) {
  static_assert(tavo::effects::classes::kInitEffectClasses.kAddress == 0x821AB668);
  static_assert(tavo::effects::behaviours::kCreateEffectBehaviour.kAddress == 0x821A39A0);
  static_assert(fx::kSpawnEffect.kAddress == 0x821949C0);
  static_assert(tavo::effects::classes::kKillEffectInstances.kAddress == 0x821A5710);
  static_assert(tavo::effects::classes::kKillTaggedEffectInstances.kAddress == 0x821A5750);
  // The dispatcher reaches the kinds' start-up through either name.
  tavo::effects::classes::kInitEffectClasses();
  EXPECT_EQ(kind_startups, 1);
}

TEST_F(EffectsParticlesDispatchTest, TheRegisteredEntryRunsTheDispatcher) {
  // The install comes first so that the doubles registered below take the place of the real
  // functions.
  InstallRegisteredFunctions();
  RegisterDouble(
      fx::kWriteParticle,
      [this](uint32_t kind, uint32_t, uint32_t, float, float, float, uint32_t) -> uint32_t {
        spawned.push_back({kind, {}, std::nullopt, 0, 0, 0, 0, 0});
        return 0;
      });
  RegisterDouble(tavo::engine::game::kIsEngineHeld, []() -> uint8_t { return 0; });
  RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 0; });
  RegisterDouble(tavo::effects::classes::kRegisterEffectKinds, []() {});
  fx::kSpawnEffect(1, kPosition, kDirection, kMaterial, 1.0f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].kind, 0x10000u);
}

TEST_F(EffectsParticlesDispatchTest, WithThePoolsOwnWriterTheRecordsLandInThePool) {
  InstallRegisteredFunctions();
  RegisterDouble(tavo::effects::classes::kRegisterEffectKinds, []() {});
  // With the count at 0 the two spawns fill records 0 and 1, the second starting 132 bytes on, at
  // 0x82C21E04.
  PlantU32(0x8288B3DC, 0);  // particle count
  PlantVec(kPosition, {1, 2, 3});
  PlantVec(kDirection, {4, 5, 6});
  Spawn(49, 2.0f);
  Spawn(51, 1.0f);
  EXPECT_EQ(ReadU32(0x8288B3DC), 2u);
  const uint32_t first = 0x82C21D80, second = first + 132;
  EXPECT_EQ(ReadU32(first), 0x5A00u);
  EXPECT_EQ(ReadVec(first + 28), (Vec{1, 2, 3}));
  EXPECT_EQ(ReadFloat(first + 80), L(tuning::kE5) * 2.0f);
  EXPECT_EQ(ReadFloat(first + 104), L(tuning::kE11));
  EXPECT_EQ(ReadU32(first + 108), kMaterial);
  EXPECT_EQ(ReadFloat(first + 112), L(tuning::kS28));
  EXPECT_EQ(ReadU32(second), 0x50005000u);
  EXPECT_EQ(ReadVec(second + 12), (Vec{4, 5, 6}));
  EXPECT_EQ(ReadFloat(second + 88), 1.0f);
}

}  // namespace
}  // namespace effects_dispatch_test
