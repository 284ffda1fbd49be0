// The bank registry: banks by name in the registry's order, lookups by id, destroying every bank,
// the deferred-start queue helpers, and removing a bank from a running engine (shared objects
// kept, queued starts dropped, playing nodes paused and stopped, ten updates, limit groups
// destroyed, the bank's own objects destroyed, all under the engine lock).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_data_bank_fixture.h"

namespace tavo::sound::data::test {
namespace {

using vdk::GuestPtr;

constexpr uint32_t kRegistry = kEngine;  // a registry of the test's own (12 bytes)

class SoundDataBankRegistryTest : public SoundBankTest {
 protected:
  void SetUp() override {
    SoundBankTest::SetUp();
    SoundBankRegistryConstruct(Banks());
  }
  void TearDown() override {
    SoundBankRegistryDestruct(Banks());
    SoundBankTest::TearDown();
  }

  static GuestPtr<SoundBankRegistry> Banks() { return GuestPtr<SoundBankRegistry>(kRegistry); }

  GuestPtr<SoundBank> Bank(std::string_view name) {
    return SoundBankRegistryGetOrCreate(Banks(), Name(name, next_name_++));
  }
  uint32_t Remove(std::string_view name) { return RemoveSoundBank(Banks(), Name(name, 60)); }

  // The bank acquires a registered object of the id (made once per id).
  void Give(GuestPtr<SoundBank> bank, uint64_t id) {
    if (ObjectOf(id) == 0) MakeObject(next_object_++, id);
    SoundBankAcquireObject(bank, Id(id, 9));
  }

  // The registry's names in its order (elements: name text word, bank).
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    const uint32_t end = fw::SoundTreeEnd(Banks());
    for (uint32_t node = fw::SoundTreeBegin(Banks()); node != end; node = fw::SoundTreeNext(node))
      names.push_back(ReadString(ReadU32(node + 16)));
    return names;
  }

  uint32_t next_name_ = 0;
  uint32_t next_object_ = 0;
};

TEST_F(SoundDataBankRegistryTest, GetOrCreateAnswersOneBankPerNameCaseSensitively) {
  const auto level = Bank("Level");
  EXPECT_TRUE(level);
  EXPECT_EQ(ReadString(ReadU32(level.address() + 16)), "Level");
  EXPECT_EQ(Bank("Level"), level);
  const auto lower = Bank("level");
  EXPECT_TRUE(lower);
  EXPECT_NE(lower, level);
  EXPECT_EQ(ReadU32(kRegistry + 8), 2u);
}

TEST_F(SoundDataBankRegistryTest, NamesOrderAsUnsignedBytesWithTheEmptyNameFirst) {
  for (std::string_view name : {"b", "ab", "\xE9t\xE9", "a", "", "B"})
    Bank(name);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "B", "a", "ab", "b", "\xE9t\xE9"}));
}

TEST_F(SoundDataBankRegistryTest, StringLessFollowsTheRegistryOrder) {
  struct Case {
    const char* first;
    const char* second;
    uint32_t less;
  };
  const Case cases[] = {{"", "a", 1},     {"a", "", 0},    {"", "", 0},   {"a", "ab", 1},
                        {"ab", "a", 0},   {"ab", "b", 1},  {"a", "a", 0}, {"B", "a", 1},
                        {"a", "\xE9", 1}, {"\xE9", "a", 0}};
  for (const Case& c : cases) {
    const uint32_t a = kScratch + 0x800;
    const uint32_t b = kScratch + 0x804;
    fw::kSoundStringFromCString(GuestPtr<fw::SoundString>(a), Name(c.first, 50));
    fw::kSoundStringFromCString(GuestPtr<fw::SoundString>(b), Name(c.second, 51));
    EXPECT_EQ(SoundStringLess(GuestPtr<fw::SoundString>(a), GuestPtr<fw::SoundString>(b)), c.less)
        << '"' << c.first << "\" < \"" << c.second << '"';
    EXPECT_EQ(SoundStringIsEmpty(GuestPtr<fw::SoundString>(a)), c.first[0] == 0 ? 1u : 0u);
    fw::kSoundStringRelease(GuestPtr<fw::SoundString>(a));
    fw::kSoundStringRelease(GuestPtr<fw::SoundString>(b));
  }
}

TEST_F(SoundDataBankRegistryTest, ABankThatCannotBeAllocatedStaysRegisteredAsNoBank) {
  // The name key, then the bank block: refuse the block.
  RefuseAllocation(2);
  EXPECT_FALSE(Bank("big"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"big"}));
  EXPECT_FALSE(Bank("big")) << "later calls for the name answer no bank too";
  EXPECT_EQ(DestroyAllSoundBanks(Banks()), 1u);
  EXPECT_EQ(ReadU32(kRegistry + 8), 0u);
}

TEST_F(SoundDataBankRegistryTest, FindForIdAnswersTheFirstBankInNameOrder) {
  const auto beta = Bank("beta");
  const auto alpha = Bank("alpha");
  Give(beta, 0x10);
  Give(beta, 0x20);
  Give(alpha, 0x20);
  EXPECT_EQ(FindSoundBankForId(Banks(), Id(0x10, 3)), beta);
  EXPECT_EQ(FindSoundBankForId(Banks(), Id(0x20, 3)), alpha);
  EXPECT_FALSE(FindSoundBankForId(Banks(), Id(0x30, 3)));
}

TEST_F(SoundDataBankRegistryTest, DestroyAllDeletesEveryBanksObjectsAndEmptiesTheRegistry) {
  Give(Bank("one"), 0x10);
  Give(Bank("two"), 0x20);
  Give(Bank("two"), 0x30);
  EXPECT_EQ(DestroyAllSoundBanks(Banks()), 1u);
  EXPECT_EQ(deleted_, (std::vector<uint64_t>{0x10, 0x20, 0x30}));
  EXPECT_TRUE(Names().empty());
  EXPECT_NE(ReadU32(kRegistry), 0u) << "the registry stays usable";
  EXPECT_TRUE(Bank("one"));
}

// ---- The deferred-start queue

class SoundDataPendingStartTest : public SoundDataBankRegistryTest {
 protected:
  // Nodes newest first: node i at kEngine + 0x100 + 32 i, its event a target of the id.
  void PlantQueue(const std::vector<uint64_t>& ids) {
    for (uint32_t i = 0; i < ids.size(); ++i) {
      const uint32_t node = NodeAt(i);
      PlantU32(node + 0, i + 1 < ids.size() ? NodeAt(i + 1) : 0);  // next older
      PlantU32(node + 4, i > 0 ? NodeAt(i - 1) : 0);               // next newer
      PlantU32(node + 8, Target(i, ids[i]));
    }
    PlantU32(kQueueHead, ids.empty() ? 0 : NodeAt(0));
    PlantU32(kQueueTail, ids.empty() ? 0 : NodeAt(static_cast<uint32_t>(ids.size()) - 1));
    PlantU32(kQueueFree, 0);
  }
  static uint32_t NodeAt(uint32_t i) { return kEngine + 0x100 + 32 * i; }

  // The queue from its head following the older links, as node indices.
  std::vector<uint32_t> Queue() {
    std::vector<uint32_t> nodes;
    for (uint32_t node = ReadU32(kQueueHead); node != 0 && nodes.size() < 16; node = ReadU32(node))
      nodes.push_back((node - NodeAt(0)) / 32);
    return nodes;
  }
  std::vector<uint32_t> FreeList() {
    std::vector<uint32_t> nodes;
    for (uint32_t node = ReadU32(kQueueFree); node != 0 && nodes.size() < 16; node = ReadU32(node))
      nodes.push_back((node - NodeAt(0)) / 32);
    return nodes;
  }
};

TEST_F(SoundDataPendingStartTest, NextOfNoNodeIsTheHead) {
  PlantQueue({1, 2, 3});
  EXPECT_EQ(PendingSoundStartNext(GuestPtr<api::PendingSoundStart>(0)).address(), NodeAt(0));
  EXPECT_EQ(PendingSoundStartNext(GuestPtr<api::PendingSoundStart>(NodeAt(1))).address(),
            NodeAt(2));
  EXPECT_EQ(PendingSoundStartNext(GuestPtr<api::PendingSoundStart>(NodeAt(2))).address(), 0u);
}

TEST_F(SoundDataPendingStartTest, RemovalRelinksTheQueueAndPushesTheNodeOnTheFreeList) {
  struct Case {
    uint32_t removed;
    std::vector<uint32_t> queue;
    uint32_t tail;
  };
  const Case cases[] = {{0, {1, 2}, NodeAt(2)}, {1, {0, 2}, NodeAt(2)}, {2, {0, 1}, NodeAt(1)}};
  for (const Case& c : cases) {
    PlantQueue({1, 2, 3});
    PlantU32(kQueueFree, NodeAt(7));
    PlantU32(NodeAt(7), 0);
    PendingSoundStartRemove(GuestPtr<api::PendingSoundStart>(NodeAt(c.removed)));
    EXPECT_EQ(Queue(), c.queue) << c.removed;
    EXPECT_EQ(ReadU32(kQueueTail), c.tail) << c.removed;
    EXPECT_EQ(FreeList(), (std::vector<uint32_t>{c.removed, 7})) << c.removed;
    EXPECT_EQ(ReadU32(NodeAt(c.removed) + 4), 0u) << "previous link cleared";
    // The newer link of the queue's new head is 0, the older link of its tail is 0.
    EXPECT_EQ(ReadU32(ReadU32(kQueueHead) + 4), 0u);
    EXPECT_EQ(ReadU32(ReadU32(kQueueTail)), 0u);
  }
  PlantQueue({1});
  PendingSoundStartRemove(GuestPtr<api::PendingSoundStart>(NodeAt(0)));
  EXPECT_EQ(ReadU32(kQueueHead), 0u);
  EXPECT_EQ(ReadU32(kQueueTail), 0u);
  PendingSoundStartRemove(GuestPtr<api::PendingSoundStart>(0));  // ignored
  EXPECT_EQ(FreeList(), (std::vector<uint32_t>{0}));
}

TEST_F(SoundDataPendingStartTest, RemovingABankDropsItsQueuedStartsOnly) {
  const auto bank = Bank("level");
  Give(bank, 0x10);
  Give(bank, 0x30);
  PlantQueue({0x10, 0x20, 0x30, 0x20});
  EXPECT_EQ(Remove("level"), 1u);
  EXPECT_EQ(Queue(), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(ReadU32(kQueueTail), NodeAt(3));
  EXPECT_EQ(FreeList(), (std::vector<uint32_t>{2, 0}));
  EXPECT_EQ(ReadU32(NodeAt(0) + 4), 0u);
  EXPECT_EQ(ReadU32(NodeAt(2) + 4), 0u);
}

// ---- Removing a bank from a running engine

class SoundDataBankRemovalTest : public SoundDataBankRegistryTest {
 protected:
  void SetUp() override {
    SoundDataBankRegistryTest::SetUp();
    PlantU32(kQueueHead, 0);
    PlantU32(kQueueTail, 0);
  }

  // One instance (id 1) of the instance registry with one slot; voices are added to the slot.
  void MakeInstance() {
    api::GetSoundInstanceRegistry();
    const uint32_t element = kEngine + 0x2000;
    PlantU32(element, 1);
    PlantU32(element + 4, kInstance);
    fw::SoundTreeInsert(GuestPtr<fw::SoundTree>(kInstanceRegistry), api::kSoundInstanceMapOrder,
                        element);
    PlantU32(kInstance + 120, kSlot);  // the instance's first slot
    PlantU32(kSlot + 116, 0);          // no further slot
    PlantU32(kSlot + 12, 0);           // no voice yet
  }

  // A voice pushed at the front of the slot, its player at kPlayers + 0x100 i (its hook owner at
  // player + 0x40, busy or not), its sound nodes (callback records) with targets of the ids.
  uint32_t AddVoice(uint32_t i, bool busy, const std::vector<uint64_t>& node_ids,
                    uint32_t player_owner = kEngine + 0x7800) {
    const uint32_t voice = kVoices + i * 0x80;
    const uint32_t player = PlayerOf(i);
    PlantU32(voice + 0, ReadU32(kSlot + 12));
    PlantU32(kSlot + 12, voice);
    PlantU32(voice + 12, player);
    PlantU32(player, kPlayerTable);
    PlantU32(player + 8, player_owner);
    PlantU32(player + 0x40, kHookOwnerTable);
    if (busy) busy_owners_.insert(player + 0x40);
    // Newest record first through the previous links, from +80 (the embedded head's previous).
    uint32_t link = voice + 80;
    for (uint32_t n = 0; n < node_ids.size(); ++n) {
      const uint32_t record = RecordOf(i, n);
      PlantU32(link, record);
      PlantU32(record + 20, Target(i * 8 + n, node_ids[n]));
      link = record + 4;
    }
    PlantU32(link, 0);
    return voice;
  }
  static uint32_t PlayerOf(uint32_t i) { return kPlayers + i * 0x100; }
  static uint32_t RecordOf(uint32_t i, uint32_t n) { return kRecords + i * 0x100 + n * 32; }

  std::vector<std::string> Messages(uint32_t i, uint32_t n) {
    const std::string tail = " owner " + Hex(PlayerOf(i) + 0x40) + " key " + Hex(RecordOf(i, n));
    return {"message 2" + tail, "message 1" + tail};
  }
  static std::vector<std::string> Updates() { return std::vector<std::string>(10, "update"); }

  static constexpr uint32_t kInstance = kEngine + 0x3000;
  static constexpr uint32_t kSlot = kEngine + 0x3100;
  static constexpr uint32_t kVoices = kEngine + 0x4000;
  static constexpr uint32_t kPlayers = kEngine + 0x5000;
  static constexpr uint32_t kRecords = kEngine + 0x6000;
};

TEST_F(SoundDataBankRemovalTest, ANameThatIsNotRegisteredChangesNothingAndTakesNoLock) {
  Give(Bank("kept"), 0x10);
  EXPECT_EQ(Remove("gone"), 0u);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(ObjectOf(0x10), kObjects);
}

TEST_F(SoundDataBankRemovalTest, SharedObjectsSurviveUntilTheLastBankListingThemGoes) {
  const auto first = Bank("first");
  const auto second = Bank("second");
  Give(first, 0x10);  // only the first
  Give(first, 0x20);  // both
  Give(second, 0x20);
  Give(second, 0x30);  // only the second
  EXPECT_EQ(Remove("first"), 1u);
  EXPECT_EQ(deleted_, (std::vector<uint64_t>{0x10}));
  EXPECT_NE(ObjectOf(0x20), 0u);
  EXPECT_EQ(IdsOf(second), (std::vector<uint64_t>{0x20, 0x30}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"second"}));
  EXPECT_EQ(Remove("second"), 1u);
  EXPECT_EQ(deleted_, (std::vector<uint64_t>{0x10, 0x20, 0x30}));
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(Remove("second"), 0u) << "removed once";
}

TEST_F(SoundDataBankRemovalTest, PlayingNodesArePausedThenStoppedBeforeTheEngineSettles) {
  const auto bank = Bank("level");
  Give(bank, 0x10);
  Give(bank, 0x11);
  Give(Bank("other"), 0x20);
  MakeInstance();
  AddVoice(0, true, {0x20, 0x10});  // the bank's node is the older one
  AddVoice(1, false, {0x10});       // its hooks have no work: left alone
  AddVoice(2, true, {0x11, 0x20, 0x11});
  EXPECT_EQ(Remove("level"), 1u);

  // Voices in list order (the newest first), each voice's nodes newest first.
  std::vector<std::string> expected = {"lock"};
  for (const auto& m : Messages(2, 0))
    expected.push_back(m);
  for (const auto& m : Messages(2, 2))
    expected.push_back(m);
  for (const auto& m : Messages(0, 1))
    expected.push_back(m);
  for (const auto& u : Updates())
    expected.push_back(u);
  expected.insert(expected.end(), {"clear limit groups", "delete 10", "delete 11", "unlock"});
  EXPECT_EQ(events_, expected);
  EXPECT_EQ(ReadU32(kUpdateTick), 5u);
  EXPECT_NE(ObjectOf(0x20), 0u);
}

TEST_F(SoundDataBankRemovalTest, PlayersOfTheStartupObjectAreQueriedAndFlushed) {
  const auto bank = Bank("level");
  Give(bank, 0x10);
  MakeInstance();
  const uint32_t startup = kEngine + 0x7000;
  PlantU32(kInstanceRegistry + 16, startup);
  PlantU32(kStartupStopName, 0x8200ABCD);
  AddVoice(0, false, {0x10}, startup);
  AddVoice(1, false, {0x10}, startup + 4);
  EXPECT_EQ(Remove("level"), 1u);
  ASSERT_GE(events_.size(), 3u);
  EXPECT_EQ(events_[0], "lock");
  EXPECT_EQ(events_[1], "query " + Hex(PlayerOf(0)) + " 8200abcd");
  EXPECT_EQ(events_[2], "flush " + Hex(PlayerOf(0)));
  EXPECT_EQ(events_[3], "update");
}

TEST_F(SoundDataBankRemovalTest, TheSettleLoopRunsTenUpdatesFromAnyTick) {
  for (uint32_t tick : {0u, 3u, 4u, 7u, 0xFFFFFFFFu}) {
    Give(Bank("b"), 0x10 + tick);
    PlantU32(kUpdateTick, tick);
    events_.clear();
    EXPECT_EQ(Remove("b"), 1u);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "update"), 10) << tick;
    EXPECT_EQ(ReadU32(kUpdateTick), 5u) << tick;
  }
}

TEST_F(SoundDataBankRemovalTest, ANameWithoutABankIsStillRemovedUnderTheLock) {
  RefuseAllocation(2);
  EXPECT_FALSE(Bank("nobank"));
  MakeInstance();
  AddVoice(0, true, {0x10});
  EXPECT_EQ(Remove("nobank"), 1u);
  std::vector<std::string> expected = {"lock"};
  for (const auto& u : Updates())
    expected.push_back(u);
  expected.insert(expected.end(), {"clear limit groups", "unlock"});
  EXPECT_EQ(events_, expected);
  EXPECT_TRUE(Names().empty());
}

TEST_F(SoundDataBankRemovalTest, LoopingStartQueueAndNodeListEndTheRemoval) {
  const auto bank = Bank("level");
  Give(bank, 0x10);
  // A queued start of another object whose older link points back at itself.
  const uint32_t start = kEngine + 0x100;
  PlantU32(start, start);
  PlantU32(start + 4, 0);
  PlantU32(start + 8, Target(40, 0x20));
  PlantU32(kQueueHead, start);
  PlantU32(kQueueTail, start);
  // A playing node of the bank whose older link points back at itself.
  MakeInstance();
  AddVoice(0, true, {0x10});
  PlantU32(RecordOf(0, 0) + 4, RecordOf(0, 0));
  EXPECT_EQ(Remove("level"), 1u);
  EXPECT_EQ(ReadU32(kQueueHead), start) << "the other object's start stays queued";
  EXPECT_EQ(events_.back(), "unlock");
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "update"), 10);
  EXPECT_EQ(ObjectOf(0x10), 0u);
}

}  // namespace
}  // namespace tavo::sound::data::test
