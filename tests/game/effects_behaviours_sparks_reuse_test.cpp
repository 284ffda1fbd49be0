// Hostile starts of the sparks classes: the factory's reuse mode, which hands the start function
// the reuse handle's object whatever its class (a start whose class is larger than the object's
// block leaves it alone, one that fits runs; a spark word naming the burst itself or belonging to
// another class is not freed), a full behaviour table, and position and vector pointers of 0.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_sparks_fixture.h"

namespace tavo::test {
namespace {

constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kReuseHandle = 0x8288D5BC;

struct ReuseCase {
  uint32_t built_id;    // the class the reused object really is
  uint32_t started_id;  // the id spawned in reuse mode
  bool runs;            // whether the start may write the started class's fields
};

class EffectsBehavioursSparksReuseTest : public EffectsBehavioursSparksFixture,
                                         public ::testing::WithParamInterface<ReuseCase> {
 protected:
  std::vector<uint32_t> Words(uint32_t handle, uint32_t count) {
    std::vector<uint32_t> words;
    const uint32_t object = AddressOf(handle);
    for (uint32_t i = 0; i < count; ++i)
      words.push_back(ReadU32(object + 4 * i));
    return words;
  }
};

TEST_P(EffectsBehavioursSparksReuseTest, AStartNeverWritesPastTheReusedBlock) {
  const ReuseCase c = GetParam();
  const uint32_t reused = Spawn(c.built_id, kPosition, kSecond, kMaterial, 2.0f);
  const uint32_t neighbour = Spawn(1, kSecond, kPosition, kMaterial, 1.0f);
  ASSERT_NE(reused, 0u);
  ASSERT_NE(neighbour, 0u);
  const uint32_t vtable = ReadU32(AddressOf(reused));
  const std::vector<uint32_t> before = Words(neighbour, 8);

  PlantFloat(kEffectClock, 20.0f);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, reused);
  Spawn(c.started_id, kPosition, kSecond, kMaterial, 3.0f);
  PlantU32(kReuseFlag, 0);

  const uint32_t object = AddressOf(reused);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU32(object), vtable);  // the factory stores no table in reuse mode
  EXPECT_EQ(ReadFloat(object + 4), c.runs ? 20.0f : 10.0f);
  EXPECT_EQ(Words(neighbour, 8), before);
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  RunFrame(kView);
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSparksReuse, EffectsBehavioursSparksReuseTest,
    ::testing::Values(ReuseCase{1, 2, false}, ReuseCase{1, 4, false}, ReuseCase{1, 5, false},
                      ReuseCase{1, 9, false}, ReuseCase{1, 10, false}, ReuseCase{1, 21, false},
                      ReuseCase{5, 9, false}, ReuseCase{4, 10, false}, ReuseCase{9, 21, false},
                      ReuseCase{4, 2, true}, ReuseCase{10, 9, true}, ReuseCase{21, 10, true},
                      ReuseCase{2, 2, true}));

class EffectsBehavioursSparksReuseSelfTest : public EffectsBehavioursSparksFixture {};

TEST_F(EffectsBehavioursSparksReuseSelfTest, KeepsABurstWhoseSparkWordNamesItself) {
  const uint32_t handle = Spawn(2, kPosition, kSecond, kMaterial, 2.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t old_block = ReadU32(AddressOf(handle) + 32);
  PlantU32(AddressOf(handle) + 32, handle);  // the spark word names the burst's own block
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, handle);
  Spawn(2, kPosition, kSecond, kMaterial, 3.0f);
  PlantU32(kReuseFlag, 0);
  const uint32_t object = AddressOf(handle);
  ASSERT_NE(object, 0u);
  const uint32_t sparks = ReadU32(object + 32);
  EXPECT_NE(sparks, 0u);
  EXPECT_NE(sparks, handle);
  EXPECT_EQ(ReadU32(object + 40), 3u);
  EXPECT_EQ(effects::classes::EffectObjectDataSize(sparks), 96u);
  // The orphaned block stays until the heap is reset; it is not this burst's any more.
  EXPECT_NE(AddressOf(old_block), 0u);
  effects::classes::kFreeEffectObject(old_block);
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(AddressOf(handle), 0u);
}

// A beam restarted as a spark burst: the word at +32 is its width, not a spark block, even when
// its bits happen to name a live block.
TEST_F(EffectsBehavioursSparksReuseSelfTest, LeavesABlockNamedByAnotherClassesWord) {
  const uint32_t beam = Spawn(9, kPosition, kSecond, kMaterial, 1.0f);
  const uint32_t other = effects::classes::kAllocEffectObject(16);
  ASSERT_NE(beam, 0u);
  ASSERT_NE(other, 0u);
  PlantU32(AddressOf(beam) + 32, other);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, beam);
  Spawn(2, kPosition, kSecond, kMaterial, 1.0f);
  PlantU32(kReuseFlag, 0);
  EXPECT_NE(AddressOf(other), 0u);
  const uint32_t sparks = ReadU32(AddressOf(beam) + 32);
  EXPECT_NE(sparks, other);
  EXPECT_EQ(effects::classes::EffectObjectDataSize(sparks), 32u);
  effects::classes::kFreeEffectObject(other);
  effects::classes::kFreeEffectObject(sparks);  // the beam's Release knows no spark block
  effects::behaviours::kDestroyAllEffectBehaviours();
}

// A full behaviour table: no spawn of these classes allocates anything or writes anywhere.
class EffectsBehavioursSparksTableFullTest : public EffectsBehavioursSparksFixture {};

TEST_F(EffectsBehavioursSparksTableFullTest, SpawnsNothing) {
  for (uint32_t i = 0; i < 2048; ++i)
    PlantU32(kBehaviourTable + 4 * i, 0x00FFFF00 + i);  // words that name no block
  PlantU32(kBehaviourCount, 2048);
  const uint32_t probe = effects::classes::kAllocEffectObject(16);
  ASSERT_NE(probe, 0u);
  for (const uint32_t id : {2u, 4u, 5u, 9u, 10u, 21u})
    Spawn(id, kPosition, kSecond, kMaterial, 4.0f);
  // Nothing was allocated in between: the next handle follows the probe's and the heap holds
  // the two blocks alone (addresses say nothing while the heap moves its blocks).
  const uint32_t next = effects::classes::kAllocEffectObject(16);
  EXPECT_EQ(next, probe + 1);
  EXPECT_EQ(ReadU32(0x829A3E18), 2u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 2048u);
  EXPECT_TRUE(CallsOf(kPlainBillboard).empty());
  effects::classes::kFreeEffectObject(next);
  effects::classes::kFreeEffectObject(probe);
  for (uint32_t i = 0; i < 2048; ++i)
    PlantU32(kBehaviourTable + 4 * i, 0);
  PlantU32(kBehaviourCount, 0);
}

// Spawns whose position and vector pointers are 0: the position stays the zero-filled one, the
// glow's parameters read as zeros, the beam's and drifting puff's vectors stay zero.
class EffectsBehavioursSparksNullPointerTest : public EffectsBehavioursSparksFixture,
                                               public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EffectsBehavioursSparksNullPointerTest, StartsFromZerosAndRuns) {
  const uint32_t handle = Spawn(GetParam(), 0, 0, 0, 2.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t object = AddressOf(handle);
  for (uint32_t offset = 8; offset < 20; offset += 4)
    EXPECT_EQ(ReadU32(object + offset), 0u) << offset;
  // The beam's end point (+40) and the drifting puff's direction (+52).
  const uint32_t vector = GetParam() == 9 ? 40 : GetParam() == 10 ? 52 : 0;
  for (uint32_t i = 0; vector != 0 && i < 3; ++i)
    EXPECT_EQ(ReadU32(object + vector + 4 * i), 0u) << i;
  RunFrame(kView);
  RunFrame(kView);
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursSparksNullPointers,
                         EffectsBehavioursSparksNullPointerTest,
                         ::testing::Values(2u, 4u, 5u, 9u, 10u, 21u));

}  // namespace
}  // namespace tavo::test
