// Joined scenes of the behaviour framework and the behaviour classes with the effect heap, the
// instance table and the effects core real: the behaviour table, the instance table and the heap
// at their limits for several frames, every behaviour id spawned, run and reaped, and a level
// reset followed by new spawns of every singleton behaviour.
#include <cstdint>
#include <string>
#include <vector>

#include "effects/particles/reset/reset_api.h"
#include "effects_scenes_fixture.h"

namespace effects_scenes_test {
namespace {

class EffectsBehavioursScenesTest : public EffectsScenesFixture {
 protected:
  void Spawn(uint32_t id, float scale) {
    fx::kSpawnEffect(static_cast<int32_t>(10000 + id), kPosition, kDirection,
                     static_cast<int32_t>(kMaterial), scale);
  }
  void Create(uint32_t id, float value = 1.0f) {
    bh::kCreateEffectBehaviour(id, kPosition, kDirection, kMaterial, 0, 0, 0, 0, value, 0.0f);
  }
  // Every live behaviour finished, so the next reap frees it.
  void FinishAll() {
    for (uint32_t slot = 0; slot < 2048; ++slot) {
      const uint32_t handle = ReadU32(kBehaviourTable + 4 * slot);
      if (handle == 0) continue;
      const uint32_t object = classes::kResolveEffectHandle(handle);
      if (object != 0) vdk::guest::At<bh::EffectBehaviour>(object).finished = 1;
    }
  }
};

// The singleton ids, their words, object sizes and method tables; id 25 keeps ten numbered
// objects (the float picks the number; 3 here).
struct Singleton {
  uint32_t id;
  uint32_t word;
  uint32_t size;
  uint32_t table;
  float value;
};

std::vector<Singleton> Singletons() {
  return {
      {12, 0x8288D5D0, 0x545C, 0x8200FA30, 1.0f},
      {14, 0x8288D5D4, 0x545C, 0x8200FA54, 1.0f},
      {15, 0x8288D5E0, 0xDFB0, 0x8200FD1C, 1.0f},
      {16, 0x8288D5E4, 0xC840, 0x8200FDA0, 1.0f},
      {24, 0x8288D5E8, 0x4850, 0x8200FB4C, 1.0f},
      {25, 0x8288D5EC + 4 * 3, 0x548, 0x8200FB64, 3.0f},
      {28, 0x8288D654, 0x5C, 0x8200FE2C, 1.0f},
      {29, 0x8288D658, 0x5C, 0x8200FE2C, 1.0f},
      {34, 0x8288D660, 0x70, 0x8200FC60, 1.0f},
      {999, 0x8288D664, 0x764, 0x8200FC80, 1.0f},
  };
}

// Every singleton word, id 25's ten and the two combo words included.
std::vector<uint32_t> SingletonWords() {
  std::vector<uint32_t> words = {0x8288D5D0, 0x8288D5D4, 0x8288D5E0, 0x8288D5E4, 0x8288D5E8,
                                 0x8288D654, 0x8288D658, 0x8288D660, 0x8288D664};
  for (uint32_t k = 0; k < 10; ++k)
    words.push_back(0x8288D5EC + 4 * k);
  return words;
}

TEST_F(EffectsBehavioursScenesTest, ALevelResetLetsEverySingletonSpawnANewObject) {
  // Each singleton spawned, and spawned again while it lives: the second spawn starts the same
  // object of its class.
  for (const Singleton& s : Singletons()) {
    SCOPED_TRACE("id " + std::to_string(s.id));
    Spawn(s.id, s.value);
    const uint32_t handle = ReadU32(s.word);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ReadU32(0x8288D5B4), handle) << "the last handle";
    Spawn(s.id, s.value);
    EXPECT_EQ(ReadU32(s.word), handle);
    EXPECT_EQ(ReadU32(classes::kResolveEffectHandle(handle)), s.table);
    CheckInvariants("after the spawns");
  }
  for (int f = 0; f < 3; ++f)
    RunFrame();
  EXPECT_GE(BehaviourCount(), 1u);

  // The reset: every behaviour released, the table and every per-kind word cleared, the heap
  // empty with handles restarting at 1.
  const uint32_t gauges = OutsideCalls(0x821E4EA8) + OutsideCalls(0x821E4F00);
  fx::kResetEffects();
  EXPECT_EQ(OutsideCalls(0x821E4EA8) + OutsideCalls(0x821E4F00), gauges + 2)
      << "both gauges hidden";
  EXPECT_EQ(BehaviourCount(), 0u);
  EXPECT_EQ(LiveBehaviourSlots(), 0u);
  for (const uint32_t word : SingletonWords())
    EXPECT_EQ(ReadU32(word), 0u) << std::hex << word;
  EXPECT_EQ(BlockCount(), 0u);
  EXPECT_EQ(ReadU32(kNextHandle), 1u);
  EXPECT_EQ(InstanceCount(), 0u);
  CheckInvariants("after the reset");

  // New spawns: each word names a new object of its class's size and table; the handles are the
  // new ones (1 upwards), so none from before the reset is kept.
  for (const Singleton& s : Singletons()) {
    SCOPED_TRACE("id " + std::to_string(s.id));
    const uint32_t next = ReadU32(kNextHandle);
    Spawn(s.id, s.value);
    const uint32_t handle = ReadU32(s.word);
    EXPECT_EQ(handle, next) << "a new object";
    const uint32_t size = classes::EffectObjectDataSize(handle);
    EXPECT_GE(size, s.size);
    EXPECT_LT(size, s.size + 16);
    const uint32_t object = classes::kResolveEffectHandle(handle);
    EXPECT_EQ(ReadU32(object), s.table);
    EXPECT_TRUE(IsLiveObject(object));
    CheckInvariants("after the new spawn");
  }
  for (int f = 0; f < 2; ++f)
    RunFrame();
  EXPECT_GE(BehaviourCount(), 1u);
  FinishAll();
  RunFrame();
  EXPECT_EQ(BehaviourCount(), 0u);
  CheckInvariants("after the reap");
}

// 2048 behaviours, 300 instances and the heap's 5000 objects together for several frames.
TEST_F(EffectsBehavioursScenesTest, FullTablesAndAFullHeapRunTogetherForSeveralFrames) {
  for (uint32_t i = 0; i < 2048; ++i)
    Create(1);
  ASSERT_EQ(BehaviourCount(), 2048u);
  const uint32_t after_behaviours = BlockCount();
  EXPECT_EQ(after_behaviours, 2048u);
  Create(1);  // no free slot: nothing happens
  EXPECT_EQ(BehaviourCount(), 2048u);
  EXPECT_EQ(BlockCount(), after_behaviours);
  CheckInvariants("the full behaviour table");

  // Instances of every kind, element count 4, until the table is full (bounded).
  for (uint32_t n = 0; n < 1200 && InstanceCount() < 300; ++n)
    CreateInstance(1 + n % 19, 4);
  ASSERT_EQ(InstanceCount(), 300u);
  EXPECT_EQ(CreateInstance(1, 4), 0u) << "the 301st instance refused";
  CheckInvariants("the full instance table");

  // Filler objects up to the registry's 5000.
  std::vector<uint32_t> filler;
  for (uint32_t n = 0; n < 5000; ++n) {
    const uint32_t handle = classes::kAllocEffectObject(16);
    if (handle == 0) break;
    filler.push_back(handle);
  }
  ASSERT_EQ(BlockCount(), 5000u);
  EXPECT_EQ(classes::kAllocEffectObject(16), 0u);
  CheckInvariants("the full heap");

  // The base class's draw: one billboard each.
  for (uint32_t f = 0; f < 4; ++f) {
    const uint32_t billboards = OutsideCalls(0x821EC558);
    RunFrame();
    EXPECT_GE(OutsideCalls(0x821EC558) - billboards, 2048u);
    EXPECT_EQ(BehaviourCount(), 2048u);
    EXPECT_LE(BlockCount(), 5000u);
    if (HasFailure()) return;
  }

  // Everything ends: the behaviours finished and reaped, the instances killed by class, the
  // filler freed; the heap is empty again.
  FinishAll();
  RunFrame();
  EXPECT_EQ(BehaviourCount(), 0u);
  for (const uint32_t handle : filler)
    classes::kFreeEffectObject(handle);
  for (uint32_t kind = 0; kind < 50; ++kind)
    classes::kEndEffectInstancesOfKind(kind);
  RunFrame();
  EXPECT_EQ(InstanceCount(), 0u);
  EXPECT_EQ(BlockCount(), 0u);
}

// Every behaviour id through the effect dispatcher (effect ids 10001 to 10034 and 10999): the ids
// with a class make an object each (ids 3, 6, 7, 8 and 11 make none; the segment chain's start
// may make segment quads of its own), every object runs its class's update and draw for a few
// frames, a trigger by handle reaches its class, and once all are finished the reap frees every
// block.
TEST_F(EffectsBehavioursScenesTest, EveryBehaviourIdSpawnsRunsAndIsReaped) {
  const uint32_t blocks = BlockCount();
  std::vector<uint32_t> ids;
  for (uint32_t id = 1; id <= 34; ++id)
    ids.push_back(id);
  ids.push_back(999);
  for (const uint32_t id : ids) {
    SCOPED_TRACE("id " + std::to_string(id));
    const uint32_t before = BehaviourCount();
    Spawn(id, 1.0f);
    const bool none = id == 3 || id == 6 || id == 7 || id == 8 || id == 11;
    if (none) {
      EXPECT_EQ(BehaviourCount(), before);
    } else {
      EXPECT_GE(BehaviourCount(), before + 1);
      EXPECT_TRUE(IsLiveObject(classes::kResolveEffectHandle(ReadU32(0x8288D5B4))));
    }
    CheckInvariants("after the spawn");
  }
  EXPECT_GE(BehaviourCount(), 30u);
  // The classes' draws reach the renderer's stand-ins.
  const auto renderer_calls = [this] {
    return g_log.class_outside + OutsideCalls(0x821EC558) + OutsideCalls(0x821E9618) +
           OutsideCalls(0x821EA0C8) + OutsideCalls(0x821E9DE0);
  };
  const uint32_t before_frames = renderer_calls();
  for (uint32_t f = 0; f < 3; ++f)
    RunFrame();
  EXPECT_GT(renderer_calls(), before_frames);
  bh::kTriggerEffectBehaviourById(ReadU32(0x8288D5B4));
  RunFrame();
  FinishAll();
  RunFrame();  // the reap releases and frees them
  EXPECT_EQ(BehaviourCount(), 0u);
  EXPECT_EQ(BlockCount(), blocks);
  CheckInvariants("after the reap");
}

}  // namespace
}  // namespace effects_scenes_test
