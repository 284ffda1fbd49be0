// The instance registry: ids from the counter (0x828876C0), look-up, commands to one instance or
// to all through a copy of the ids, the release of parts sparing the start-up instance, the
// per-frame update in id order, and the start-up load. The instance operations and the event
// directory's look-up are doubles at their addresses; the registry (at its placed words) is
// built fresh for every case.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/instances_records.h"
#include "sound/api/parameters_api.h"

namespace {

namespace api = tavo::sound::api;

constexpr uint32_t kCounter = 0x828876C0;
constexpr uint32_t kDefaultTable = 0x8200A31C;
constexpr uint32_t kDirectory = 0x82650000;
constexpr uint32_t kDefinition = 0x82650100;
constexpr uint32_t kTable = 0x82650200;  // a complete table of fifteen words

constexpr uint32_t kGetDirectory = 0x8215DF40;
constexpr uint32_t kDirectoryFind = 0x8215DD90;
constexpr uint32_t kInstanceConstruct = 0x821570E0;
constexpr uint32_t kInstanceCommand = 0x82156F58;
constexpr uint32_t kInstanceRemoveSlots = 0x82156E18;
constexpr uint32_t kInstanceUpdateSlots = 0x82156ED8;
constexpr uint32_t kInstanceDelete = 0x82157208;

struct Construction {
  uint32_t block;
  uint32_t definition;
  int32_t id;
  uint32_t key;
  uint32_t table;
  bool operator==(const Construction&) const = default;
};

// Fixture that swaps the instance operations for recording doubles while the id map and the
// counter stay real. The lists below hold instance addresses in call order, so a case can check
// who was reached and in which order.
class SoundInstanceRegistryTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    // All fifteen words are non-zero, which makes the table complete. Cases that need an
    // incomplete one clear a single word afterwards.
    for (uint32_t i = 0; i < 15; ++i)
      PlantU32(kTable + 4 * i, 0x82300000 + 4 * i);
    // Starting at 0 makes the first instance of a case id 0, the one that the release of parts
    // spares. Cases that need other ids plant the counter again before a Create.
    PlantU32(kCounter, 0);
    RegisterDouble<uint32_t()>(kGetDirectory, [] { return kDirectory; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDirectoryFind, [this](uint32_t dir, uint32_t n) {
      EXPECT_EQ(dir, kDirectory);
      names_.push_back(ReadString(n, 256));
      return resolves_ ? kDefinition : 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        kInstanceConstruct,
        [this](uint32_t block, uint32_t definition, int32_t id, uint32_t key, uint32_t table) {
          // Only the arguments are recorded and nothing is written to the block, so here an
          // instance is no more than its address.
          built_.push_back({block, definition, id, key, table});
          return block;
        });
    RegisterDouble<uint32_t(uint32_t, int32_t, int32_t)>(
        kInstanceCommand, [this](uint32_t instance, int32_t state, int32_t key) {
          EXPECT_EQ(key, -2);
          // Recorded before the answer is chosen, so refused commands count in commands_ too.
          commands_.push_back({instance, state});
          if (on_command_) on_command_(instance);
          // The refusal is a non-zero word whose low byte is 0. A caller that tested the whole
          // word would take it for an acceptance.
          return refuses_.count(instance) != 0 ? 0x100u : 1u;  // low byte 0: refused
        });
    RegisterDouble<uint32_t(uint32_t, int32_t)>(kInstanceRemoveSlots,
                                                [this](uint32_t instance, int32_t key) {
                                                  EXPECT_EQ(key, -2);
                                                  released_.push_back(instance);
                                                  return 1u;
                                                });
    RegisterDouble<void(uint32_t)>(kInstanceUpdateSlots,
                                   [this](uint32_t instance) { updated_.push_back(instance); });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kInstanceDelete,
                                                 [this](uint32_t instance, uint32_t flags) {
                                                   deleted_.push_back(instance);
                                                   // The block is freed only when bit 0 of the flags is
                                                   // set, so a live_blocks_ check after a failed Create
                                                   // also shows that the caller asked for the memory to
                                                   // be freed.
                                                   if (flags & 1)
                                                     tavo::sound::framework::kSoundFree(instance);
                                                   return instance;
                                                 });
    // The first call in a case builds the registry and allocates its head node. That is why
    // live_blocks_ is 1 even with no instance registered.
    registry_ = api::GetSoundInstanceRegistry();
  }

  // Gives the new id, or -1 when no instance was made. An id can also be negative, so a sign test
  // is not a failure test.
  int32_t Create(int32_t key, uint32_t table = kTable) {
    return api::kCreateSoundInstance(registry_.address(), key, table);
  }
  uint32_t Find(int32_t id) { return api::FindSoundInstance(registry_, id); }
  // An id of -2 addresses all instances. The answer counts in its low byte only.
  uint32_t Post(uint32_t command, int32_t id) {
    return api::kPostSoundInstanceCommand(registry_.address(), command, id);
  }
  // Builds the expected name with the real name builder, so the cases check that the key reaches
  // the directory look-up, not how the name is spelled. The scratch buffer is reused by each call.
  std::string NameOf(int32_t key) {
    PlantU32(0x82651000, 0);
    api::BuildSoundParameterName(key, 0x82651000, 256);
    return ReadString(0x82651000, 256);
  }

  vdk::GuestPtr<api::SoundInstanceRegistry> registry_;
  bool resolves_ = true;
  std::vector<std::string> names_;
  std::vector<Construction> built_;
  std::vector<std::pair<uint32_t, int32_t>> commands_;
  // Holds instance addresses, not ids, so cases insert Find(id).
  std::set<uint32_t> refuses_;
  // Runs inside the command double, while a post is still under way, and so lets a case change the
  // registry in the middle of a broadcast.
  std::function<void(uint32_t)> on_command_;
  std::vector<uint32_t> released_;
  std::vector<uint32_t> updated_;
  std::vector<uint32_t> deleted_;
};

TEST_F(SoundInstanceRegistryTest, IdsComeFromTheCounterAndOnlyAResolvedEventUsesOne) {
  // An id is the counter's value before it advances: 40 goes to the first instance, 41 to the
  // second, and 42 is left in the word.
  PlantU32(kCounter, 40);
  EXPECT_EQ(Create(3), 40);
  ASSERT_EQ(built_.size(), 1u);
  EXPECT_EQ(built_[0].definition, kDefinition);
  EXPECT_EQ(built_[0].id, 40);
  EXPECT_EQ(built_[0].key, 3u);
  EXPECT_EQ(built_[0].table, kTable);
  EXPECT_EQ(names_, std::vector<std::string>{NameOf(3)});
  EXPECT_EQ(Find(40), built_[0].block);
  EXPECT_EQ(Create(4), 41);
  EXPECT_EQ(ReadU32(kCounter), 42u);

  resolves_ = false;  // no event definition: no id used
  EXPECT_EQ(Create(5), -1);
  EXPECT_EQ(ReadU32(kCounter), 42u);

  resolves_ = true;
  // The event resolves this time, so id 42 is taken before the block is asked for. The counter
  // moves to 43 although no instance is constructed.
  RefuseAllocationsAfter(0);  // no instance block: the id is used up
  EXPECT_EQ(Create(5), -1);
  EXPECT_EQ(ReadU32(kCounter), 43u);
  EXPECT_EQ(Find(42), 0u);
  EXPECT_EQ(built_.size(), 2u);
}

TEST_F(SoundInstanceRegistryTest, AnAbsentOrIncompleteTableGivesTheDefaultTable) {
  Create(1, 0);
  // Word 14 lies at byte 56. Clearing the last word and then the first shows that the check covers
  // both ends of the table.
  PlantU32(kTable + 4 * 14, 0);  // the fifteenth word
  Create(2, kTable);
  PlantU32(kTable + 4 * 14, 1);
  PlantU32(kTable, 0);  // the first
  Create(3, kTable);
  ASSERT_EQ(built_.size(), 3u);
  for (const Construction& c : built_)
    EXPECT_EQ(c.table, kDefaultTable);
  // The default has nothing to fall back on, so it must be complete itself.
  for (uint32_t i = 0; i < 15; ++i)
    EXPECT_NE(ReadU32(kDefaultTable + 4 * i), 0u) << i;
}

TEST_F(SoundInstanceRegistryTest, AnInstanceThatCannotBeFiledIsDestroyedAndItsIdUsedUp) {
  RefuseAllocationsAfter(1);  // the instance block, but no map node
  EXPECT_EQ(Create(1), -1);
  ASSERT_EQ(built_.size(), 1u);
  // The parts are released and the instance deleted, each exactly once, so the failed filing
  // leaves no half-made instance behind.
  EXPECT_EQ(released_, std::vector<uint32_t>{built_[0].block});
  EXPECT_EQ(deleted_, std::vector<uint32_t>{built_[0].block});
  EXPECT_EQ(Find(0), 0u);
  EXPECT_EQ(ReadU32(kCounter), 1u);
  EXPECT_EQ(live_blocks_, 1);  // only the registry's head node
}

TEST_F(SoundInstanceRegistryTest, AWrappingCounterPassesOverTheReservedIds) {
  // The word is read as signed: 0xFFFFFFFD is -3. After it come -2 and -1, which are skipped, so
  // the second instance gets 0 and the counter ends at 1.
  PlantU32(kCounter, static_cast<uint32_t>(-3));
  EXPECT_EQ(Create(1), -3);
  EXPECT_EQ(Create(2), 0);  // -2 (every instance) and -1 (failure) are never handed out
  EXPECT_EQ(ReadU32(kCounter), 1u);
}

TEST_F(SoundInstanceRegistryTest, RegisteringCallbacksCreatesTheInstanceOfTheKey) {
  PlantU32(kCounter, 7);
  // The table comes first here and the key second, the reverse of Create. The id comes back
  // unsigned, so failure is 0xFFFFFFFF until it is cast.
  EXPECT_EQ(api::kRegisterSoundCallbacks(kTable, 4), 7u);
  ASSERT_EQ(built_.size(), 1u);
  EXPECT_EQ(built_[0].key, 4u);
  EXPECT_EQ(built_[0].table, kTable);
  resolves_ = false;
  EXPECT_EQ(static_cast<int32_t>(api::kRegisterSoundCallbacks(kTable, 5)), -1);
}

TEST_F(SoundInstanceRegistryTest, APostReachesTheInstanceOfTheIdOnly) {
  Create(1);
  Create(2);
  EXPECT_EQ(Post(2, 5), 0u);  // never given out
  EXPECT_TRUE(commands_.empty());
  EXPECT_EQ(Post(2, 1), 1u);
  EXPECT_EQ(commands_, (std::vector<std::pair<uint32_t, int32_t>>{{Find(1), 2}}));
  // The single post hands back the refusal in the low byte, hence the mask.
  refuses_.insert(Find(0));
  EXPECT_EQ(Post(1, 0) & 0xFFu, 0u);
}

TEST_F(SoundInstanceRegistryTest, ABroadcastReachesEveryInstanceInIdOrder) {
  EXPECT_EQ(Post(1, -2), 0u);  // no instance accepted it
  // The ids are made in the order 5, 2, 9, so the expected 2, 5, 9 can't come from creation order.
  PlantU32(kCounter, 5);
  Create(1);
  PlantU32(kCounter, 2);
  Create(2);
  PlantU32(kCounter, 9);
  Create(3);
  const int blocks = live_blocks_;
  EXPECT_EQ(Post(3, -2), 1u);
  EXPECT_EQ(commands_,
            (std::vector<std::pair<uint32_t, int32_t>>{{Find(2), 3}, {Find(5), 3}, {Find(9), 3}}));
  EXPECT_EQ(live_blocks_, blocks);  // the id copy is freed again

  commands_.clear();
  refuses_.insert(Find(5));
  // One refusal turns the whole answer to 0 but doesn't stop the walk, as the three recorded
  // commands show.
  EXPECT_EQ(Post(2, -2), 0u);
  EXPECT_EQ(commands_.size(), 3u);  // the others still received it
}

TEST_F(SoundInstanceRegistryTest, ABroadcastWithoutMemoryForTheIdCopyStillReachesEveryone) {
  Create(1);
  Create(2);
  Create(3);
  // Copying three ids takes a head and three nodes, so the copy breaks off after one id. Exactly
  // three commands means that nobody is missed and that the instance already copied isn't
  // commanded twice.
  RefuseAllocationsAfter(2);  // the list's head and one node
  EXPECT_EQ(Post(1, -2), 1u);
  EXPECT_EQ(commands_.size(), 3u);
  // Now not even the list's head can be had.
  RefuseAllocationsAfter(0);
  commands_.clear();
  EXPECT_EQ(Post(1, -2), 1u);
  EXPECT_EQ(commands_.size(), 3u);
  RefuseAllocationsAfter(-1);
}

TEST_F(SoundInstanceRegistryTest, ABroadcastIsNotDisturbedByInstancesMadeDuringIt) {
  Create(1);
  Create(2);
  // The two commands make ids 2 and 3. Both sort after the ids being visited, so a walk over the
  // live map would run into them.
  on_command_ = [this](uint32_t) {
    if (built_.size() < 4) Create(9);
  };
  EXPECT_EQ(Post(1, -2), 1u);
  EXPECT_EQ(commands_.size(), 2u);  // the ids as they were when it started
}

TEST_F(SoundInstanceRegistryTest, PostingToAListStopsAfterEveryInstanceAndNeedsAnId) {
  Create(1);
  // The list is a ring: +4 points to the head node and +8 holds the count. A head linked to itself
  // is an empty list.
  vdk::GuestPtr<api::SoundInstanceIdList> list(0x82652000);
  PlantU32(0x82652000 + 4, 0x82652100);
  PlantU32(0x82652000 + 8, 0);
  PlantU32(0x82652100 + 0, 0x82652100);
  PlantU32(0x82652100 + 4, 0x82652100);
  EXPECT_EQ(api::PostSoundInstanceCommandToIds(registry_, 1, list), 0u);  // empty list

  // Nodes (next, previous, id): -2, then 0; the walk ends after the -2 post.
  PlantU32(0x82652100 + 0, 0x82652200);
  PlantU32(0x82652200 + 0, 0x82652300);
  PlantU32(0x82652200 + 8, static_cast<uint32_t>(-2));
  PlantU32(0x82652300 + 0, 0x82652100);
  PlantU32(0x82652300 + 8, 0);
  PlantU32(0x82652000 + 8, 2);
  // Id 0 is the only instance, so the -2 post already reaches it. Going on to the second node
  // would command it again and give two records.
  EXPECT_EQ(api::PostSoundInstanceCommandToIds(registry_, 1, list), 1u);
  EXPECT_EQ(commands_.size(), 1u);  // once, through the broadcast

  // The second node now points to itself and never leads back to the head. A walk that waited for
  // the head would not end, although the count still says 2.
  PlantU32(0x82652300 + 0, 0x82652300);  // a list bent into a ring still ends
  PlantU32(0x82652200 + 8, 7);           // an id nobody has: refused
  EXPECT_EQ(api::PostSoundInstanceCommandToIds(registry_, 1, list), 0u);
}

TEST_F(SoundInstanceRegistryTest, ReleasingPartsSparesTheStartUpInstance) {
  Create(1);  // id 0, the start-up instance
  Create(2);
  Create(3);
  api::kReleaseSoundInstanceParts(registry_.address(), 0);
  EXPECT_TRUE(released_.empty());
  api::kReleaseSoundInstanceParts(registry_.address(), 7);
  EXPECT_TRUE(released_.empty());
  api::kReleaseSoundInstanceParts(registry_.address(), 2);
  EXPECT_EQ(released_, std::vector<uint32_t>{Find(2)});
  released_.clear();
  // With ids 0, 1 and 2 present, -2 releases 1 and 2 only. Id 0 is spared here just as when it is
  // named directly.
  api::kReleaseSoundInstanceParts(registry_.address(), -2);
  EXPECT_EQ(released_, (std::vector<uint32_t>{Find(1), Find(2)}));
  EXPECT_NE(Find(1), 0u);  // still registered
}

TEST_F(SoundInstanceRegistryTest, ReleasingPartsOfEveryoneWithoutAStartUpInstanceTakesAll) {
  // Starting at 1 leaves no id 0, so nothing is spared.
  PlantU32(kCounter, 1);
  Create(1);
  Create(2);
  api::kReleaseSoundInstanceParts(registry_.address(), -2);
  EXPECT_EQ(released_.size(), 2u);
}

TEST_F(SoundInstanceRegistryTest, TheUpdateVisitsEveryInstanceInIdOrder) {
  PlantU32(kCounter, 8);
  Create(1);
  // Ids sort as signed numbers. Compared unsigned, -7 would be 0xFFFFFFF9 and come last instead of
  // first.
  PlantU32(kCounter, static_cast<uint32_t>(-7));
  Create(2);
  PlantU32(kCounter, 3);
  Create(3);
  api::kUpdateSoundInstances(registry_.address());
  EXPECT_EQ(updated_, (std::vector<uint32_t>{Find(-7), Find(3), Find(8)}));
}

TEST_F(SoundInstanceRegistryTest, TheStartUpLoadIsTriedAgainUntilItSucceedsAndThenOnceOnly) {
  // No start-up data file in the data folder: the load fails and leaves nothing loaded.
  EXPECT_EQ(api::LoadStartupSoundObjects(registry_), 0u);
  // The word at +16 is the mark of a finished load. It must stay 0 after a failure, or the next
  // call would answer 1 without loading.
  EXPECT_EQ(ReadU32(registry_.address() + 16), 0u);
  EXPECT_TRUE(built_.empty());
  // Once loaded, the call answers 1 at once and loads nothing.
  PlantU32(registry_.address() + 16, 0x82653000);
  EXPECT_EQ(api::LoadStartupSoundObjects(registry_), 1u);
  EXPECT_TRUE(built_.empty());
  EXPECT_TRUE(names_.empty());
}

TEST_F(SoundInstanceRegistryTest, TheRegistryIsBuiltOnce) {
  // The registry lives at fixed words, so its address alone wouldn't reveal a second build. The
  // head node's address would change.
  const uint32_t head = ReadU32(registry_.address() + 4);
  EXPECT_EQ(api::GetSoundInstanceRegistry().address(), registry_.address());
  EXPECT_EQ(ReadU32(registry_.address() + 4), head);
}

}  // namespace
