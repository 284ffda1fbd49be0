// Teardown: the table reset with every singleton word, a level reset followed by new spawns of
// every singleton id, the destructor bodies and destructors, and the puff pool and debris burst
// with their member records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects_behaviours_factory_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;

// The address of the routine that the table reset calls to destroy live behaviours. Both tests
// that run the reset replace it with a double.
constexpr uint32_t kDestroyAll = 0x821970F0;
// Scratch guest memory for objects handed straight to constructors and destructors, without a
// spawn through the factory.
constexpr uint32_t kObject = 0x82420000;
// The base method table. A destructor leaves this word at offset 0, so finding it there shows that
// the teardown ran to its last store.
constexpr uint32_t kBase = 0x8200F9A4;

// Every per-kind singleton word: ids 12, 14, 15, 16, 24, 25 (ten), 28, 29, 34 and 999.
std::vector<uint32_t> SingletonWords() {
  // In order, the words of ids 12, 14, 15, 16 and 24, then 28, 29, 34 and 999. The gap at
  // 0x8288D65C is deliberate: that word belongs to the neighbours the reset must not touch.
  std::vector<uint32_t> words = {0x8288D5D0, 0x8288D5D4, 0x8288D5E0, 0x8288D5E4, 0x8288D5E8,
                                 0x8288D654, 0x8288D658, 0x8288D660, 0x8288D664};
  // Id 25 owns ten consecutive words, 0x8288D5EC to 0x8288D610. The next one, 0x8288D614, is again
  // a neighbour.
  for (uint32_t k = 0; k < 10; ++k)
    words.push_back(0x8288D5EC + 4 * k);
  return words;
}

class EffectsBehavioursTeardownTest : public EffectsBehavioursFactoryFixture {};

TEST_F(EffectsBehavioursTeardownTest, TheTableResetClearsTheTableAndEverySingletonWord) {
  int destroyed = 0;
  uint32_t slot_seen = 0;
  // The double samples slot 3 while the reset is still running, which is the only moment that
  // shows whether destruction comes before the clearing.
  RegisterRawDouble(kDestroyAll, [&](vdk::PPCContext&, uint8_t*) {
    ++destroyed;
    slot_seen = ReadU32(kTable + 12);
  });
  PlantU32(kTable + 12, 9);
  PlantU32(kCount, 4);
  for (uint32_t w : SingletonWords())
    PlantU32(w, 0x1111);
  // Neighbours that are not singleton words keep their values.
  const uint32_t others[] = {0x8288D5C0, 0x8288D5C8, 0x8288D5D8, 0x8288D5DC, 0x8288D614,
                             0x8288D61C, 0x8288D650, 0x8288D65C, 0x8288D668};
  for (uint32_t w : others)
    PlantU32(w, 0x2222);
  fx::kClearEffectBehaviourTable();
  EXPECT_EQ(destroyed, 1);
  // Still 9 during the call: the destroy routine needs the handles in the table to find its
  // objects, so clearing first would leave it nothing to walk.
  EXPECT_EQ(slot_seen, 9u);
  // ASSERT stops at the first non-zero slot, where EXPECT could report up to 2048 failures.
  for (uint32_t i = 0; i < 2048; ++i)
    ASSERT_EQ(ReadU32(kTable + 4 * i), 0u);
  for (uint32_t w : SingletonWords())
    EXPECT_EQ(ReadU32(w), 0u) << std::hex << w;
  for (uint32_t w : others)
    EXPECT_EQ(ReadU32(w), 0x2222u) << std::hex << w;
}

TEST_F(EffectsBehavioursTeardownTest, ALevelResetThenEverySingletonIdBuildsANewObject) {
  // With destruction stubbed out, no behaviour's own teardown can clear its singleton word. The
  // words must be emptied by the reset itself.
  RegisterRawDouble(kDestroyAll, [](vdk::PPCContext&, uint8_t*) {});
  struct Singleton {
    uint32_t id, constructor, start, word;
  };
  const Singleton singletons[] = {
      {12, 0x82198550, 0x821985E8, 0x8288D5D0}, {14, 0x82198C98, 0x82198D30, 0x8288D5D4},
      {15, 0, 0x821998B8, 0x8288D5E0},          {16, 0, 0x8219A408, 0x8288D5E4},
      {24, 0x8219C640, 0x8219C6A8, 0x8288D5E8}, {28, 0x821A36E8, 0x8219E8B8, 0x8288D654},
      {29, 0, 0x8219E8B8, 0x8288D658},          {34, 0x821A1DD0, 0x821A1E68, 0x8288D660},
      {999, 0, 0x821A21F0, 0x8288D664},
  };
  for (const Singleton& s : singletons) {
    // A zero constructor means that none is replaced for that id; only its start is recorded.
    if (s.constructor != 0) Record(s.constructor, 0xC0DE0000 | s.id);
    Record(s.start);
  }
  // Element constructors and destructors of the two pools of 100, ids 15 and 16. Recording them
  // keeps the spawns from running real element code.
  for (uint32_t a : {0x82199850u, 0x821998A0u, 0x8219A370u, 0x8219A3C0u})
    Record(a);
  auto spawn_all = [&] {
    for (const Singleton& s : singletons) {
      fx::kCreateEffectBehaviour(s.id, kPosition, kSecond, kMaterial, 0, 0, 0, 0, 0.5f, 0.0f);
    }
  };
  spawn_all();
  ASSERT_EQ(blocks_.size(), 9u);
  // The level reset: the table reset, then the heap reset (handles start at 1 again).
  fx::kClearEffectBehaviourTable();
  // Handles repeat after this, so a singleton word surviving from the first round could name one
  // of the new objects, and the spawn would reuse it instead of building.
  ResetHeap();
  // calls_ keeps the first round's entries, and their handles can equal the new ones. The search
  // below must therefore begin here.
  const size_t starts_before = calls_.size();
  spawn_all();
  EXPECT_EQ(blocks_.size(), 9u);  // every id built anew
  for (const Singleton& s : singletons) {
    const uint32_t h = ReadU32(s.word);
    ASSERT_NE(h, 0u) << s.id;
    // The id's start ran on its own new object.
    bool started = false;
    // Ids 28 and 29 share the start 0x8219E8B8, so the address alone cannot tell them apart; the
    // handle must match too.
    for (size_t i = starts_before; i < calls_.size(); ++i) {
      if (calls_[i].address == s.start && calls_[i].handle == h) started = true;
    }
    EXPECT_TRUE(started) << s.id;
  }
}

// The destructor bodies and the destructor family store the base table; the destructors return
// the object.
TEST_F(EffectsBehavioursTeardownTest, DestructorBodiesAndDestructorsStoreTheBaseTable) {
  for (uint32_t a : {0x8219CEB0u, 0x8219D648u, 0x8219E1B0u, 0x821A0618u, 0x821A1E58u, 0x821A21E0u,
                     0x821A3798u}) {
    PlantU32(kObject, 0x12345678);
    // A second planted word shows that the body writes the table pointer and leaves the field
    // after it alone.
    PlantU32(kObject + 4, 0x9ABC);
    vdk::guest::Call<void(uint32_t)>(a, kObject);
    EXPECT_EQ(ReadU32(kObject), kBase) << std::hex << a;
    EXPECT_EQ(ReadU32(kObject + 4), 0x9ABCu);
  }
  for (uint32_t a :
       {0x821A2FF0u, 0x821A33D0u, 0x821A34A8u, 0x821A3610u, 0x821A37A8u, 0x821A3880u}) {
    PlantU32(kObject, 0x12345678);
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(a, kObject), kObject) << std::hex << a;
    EXPECT_EQ(ReadU32(kObject), kBase);
  }
  // Several names stand for one guest routine. These compile-time checks pin the shared addresses,
  // so a test through one name also covers the other.
  static_assert(fx::kDestroyTypewriterCaption.kAddress == fx::kEndCaptionText.kAddress);
  static_assert(fx::kEndQuadShell.kAddress == 0x8219CEB0);
  static_assert(fx::kEndSpriteBurst.kAddress == 0x8219D648);
  static_assert(fx::kConstructBlendedPuffClusterPool.kAddress == fx::kConstructPuffTrail.kAddress);
  static_assert(fx::kConstructDebrisBurst.kAddress == fx::kConstructShardCluster.kAddress);
  static_assert(fx::kSetPointPairMaterial.kAddress == fx::kSetEffectLayerEnabled.kAddress);
  static_assert(fx::kDestroySegmentChain.kAddress == 0x821A21E0);
}

TEST_F(EffectsBehavioursTeardownTest, PlainDeletingDestructorsNeverHandAHeapObjectToDelete) {
  for (uint32_t a :
       {0x821A2FA8u, 0x821A3038u, 0x821A3418u, 0x821A3460u, 0x821A34F0u, 0x821A3538u, 0x821A3580u,
        0x821A35C8u, 0x821A3658u, 0x821A37F0u, 0x821A3838u, 0x821A3910u, 0x821A3958u}) {
    const uint32_t object = kHeapStart + 0x100;
    PlantU32(object, 0x12345678);
    // The second argument is the deleting flag: 1 asks for the memory to be released as well, 0
    // for destruction alone. Either way the object's address comes back.
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(a, object, 1), object);
    EXPECT_EQ(ReadU32(object), kBase) << std::hex << a;
    PlantU32(kObject, 0x12345678);
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(a, kObject, 0), kObject);
    EXPECT_EQ(ReadU32(kObject), kBase);
  }
  vdk::guest::Call<void()>(0x821A3790);  // the empty method
}

TEST_F(EffectsBehavioursTeardownTest, ThePuffClusterPoolBuildsAndDestroysItsHundredClusters) {
  Record(0x82199850);
  Record(0x821998A0);
  PlantU32(0x8288D5E0, 0x4444);
  // Fills the eight words from 0x20 to 0x3C, so that a zero found later must have been written by
  // the constructor.
  for (uint32_t offset = 0x20; offset < 0x40; offset += 4)
    PlantU32(kObject + offset, 0x5555);
  EXPECT_EQ(fx::kConstructPuffClusterPool(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), 0x8200FD1Cu);
  EXPECT_EQ(ReadFloat(kObject + 0x20), 3.5f);
  for (uint32_t offset : {0x28u, 0x2Cu, 0x30u, 0x34u, 0x38u, 0x3Cu}) {
    EXPECT_EQ(ReadU32(kObject + offset), 0u) << std::hex << offset;
  }
  EXPECT_EQ(ReadU32(kObject + 0x24), 0x5555u);  // not a counter
  EXPECT_EQ(ReadU32(0x8288D5E0), 0x4444u);      // the factory keeps the handle there
  const auto built = CallsAt(0x82199850);
  ASSERT_EQ(built.size(), 100u);
  // Clusters start at 0x40 and are 0x23C bytes apart, which puts the last at 0xDD74 and the end of
  // the array at 0xDFB0.
  for (uint32_t i = 0; i < 100; ++i)
    EXPECT_EQ(built[i].r3, kObject + 0x40 + 0x23C * i);

  EXPECT_EQ(fx::kDestroyPuffClusterPool(kObject), kObject);
  const auto destroyed = CallsAt(0x821998A0);
  ASSERT_EQ(destroyed.size(), 100u);
  // Array elements are destroyed in reverse order of construction: call 0 gets cluster 99, call 99
  // gets cluster 0.
  for (uint32_t i = 0; i < 100; ++i)
    EXPECT_EQ(destroyed[i].r3, kObject + 0x40 + 0x23C * (99 - i));
  EXPECT_EQ(ReadU32(kObject), kBase);
  static_assert(fx::kConstructId15Behaviour.kAddress == 0x821A3088);
}

TEST_F(EffectsBehavioursTeardownTest, TheDebrisBurstDestroysItsShardsUnderItsOwnTable) {
  Record(0x82197E08);
  PlantU32(kObject, 0x12345678);
  fx::kEndDebrisBurst(kObject);
  const auto destroyed = CallsAt(0x82197E08);
  ASSERT_EQ(destroyed.size(), 8u);
  // Last shard first: call 0 gets offset 0x20 + 56 * 7 = 0x1A8, call 7 gets 0x20.
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(destroyed[i].r3, kObject + 0x20 + 56 * (7 - i));
  }
  EXPECT_EQ(ReadU32(kObject), kBase);
  static_assert(fx::kDestroyShardCluster.kAddress == fx::kEndDebrisBurst.kAddress);
}

TEST_F(EffectsBehavioursTeardownTest, ThePuffTrailBuildsItsElementsAndItsDestructorTakesThemDown) {
  Record(0x8219A370);
  Record(0x8219A3C0);
  PlantU32(0x8288D5E4, 0x4444);
  EXPECT_EQ(fx::kConstructPuffTrail(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), 0x8200FDA0u);
  // Unlike the puff cluster pool's constructor, which leaves its word alone, this one zeroes the
  // singleton word of id 16.
  EXPECT_EQ(ReadU32(0x8288D5E4), 0u);
  EXPECT_EQ(ReadFloat(kObject + 32), 3.5f);
  const auto built = CallsAt(0x8219A370);
  ASSERT_EQ(built.size(), 100u);
  EXPECT_EQ(built[99].r3, kObject + 64 + 512 * 99);
  EXPECT_EQ(fx::kDestroyBlendedPuffClusterPool(kObject), kObject);
  const auto destroyed = CallsAt(0x8219A3C0);
  ASSERT_EQ(destroyed.size(), 100u);
  // The first element destroyed is the last one built, at offset 64 + 50688 = 50752.
  EXPECT_EQ(destroyed[0].r3, kObject + 64 + 512 * 99);
  EXPECT_EQ(ReadU32(kObject), kBase);
  static_assert(fx::kDeletePuffTrail.kAddress == 0x821A3380);
  static_assert(fx::kEndBlendedPuffClusterPool.kAddress == fx::kDestroyPuffTrail.kAddress);
}

TEST_F(EffectsBehavioursTeardownTest, TheShardClusterBuildsEightShards) {
  Record(0x82197E00);
  Record(0x82197E08);
  EXPECT_EQ(fx::kConstructShardCluster(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), 0x8200FC94u);
  const auto built = CallsAt(0x82197E00);
  ASSERT_EQ(built.size(), 8u);
  EXPECT_EQ(built[7].r3, kObject + 32 + 56 * 7);
  // Flag 0 destroys the eight shards but keeps the memory, as it must here because kObject was
  // never allocated.
  EXPECT_EQ(fx::kDeleteShardCluster(kObject, 0), kObject);
  EXPECT_EQ(CallsAt(0x82197E08).size(), 8u);
  EXPECT_EQ(ReadU32(kObject), kBase);
}

}  // namespace
}  // namespace tavo::test
