// The process-wide registry chain: appending and unlinking through the entries' own slots,
// positions, the broadcasts in chain order and the instance count.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"

namespace {

namespace fw = tavo::online::foundation;

// Drives a singly linked chain of entries held in guest memory, where the word at +0 of an entry
// is its method table and the word at +4 the next entry. Test entries get a derived table whose
// three hooks are doubles that append to heard_, so a broadcast can be checked for who was called
// and in which order. Entries must be initialised before they are added, since initialising clears
// the next link. The instance count is set by the startup broadcast and returns to 1 on shutdown.
constexpr uint32_t kRegistry = 0x82600000;  // unused by the chain
constexpr uint32_t kEntries = 0x82600100;   // entry i at kEntries + 16 i
constexpr uint32_t kTable = 0x82610000;     // the test entries' class
constexpr uint32_t kStart = tavo::online::MethodBlockOf(42).Address(760);
constexpr uint32_t kStop = kStart + 4;
constexpr uint32_t kCreated = kStart + 8;

// Entries are 16 bytes apart, so Entry(2) is 0x82600120 and neighbours never overlap.
uint32_t Entry(uint32_t i) {
  return kEntries + 16 * i;
}

class RegistryChainTest : public OnlineTest {
 protected:
  // The base fixture is set up first because the code below already reads guest memory and
  // registers doubles.
  void SetUp() override {
    OnlineTest::SetUp();
    // A derived class: the base's slots 0, 4 and 5, its own hooks in 1 to 3.
    const uint32_t base = fw::RegistryEntryTable();
    // Slots 0, 4 and 5 are copied from the real base table, so only the three hooks differ from a
    // plain entry.
    PlantU32(kTable, ReadU32(base));
    PlantU32(kTable + 4, kStart);
    PlantU32(kTable + 8, kStop);
    PlantU32(kTable + 12, kCreated);
    PlantU32(kTable + 16, ReadU32(base + 16));
    PlantU32(kTable + 20, ReadU32(base + 20));
    RegisterDouble<void(uint32_t)>(kStart, [this](uint32_t entry) {
      // Recorded before the new entry is linked, so heard_ keeps the order of the calls.
      heard_.push_back(entry);
      // The tail's hook links a new entry behind itself: the walk must still meet it.
      if (entry == Entry(2) && link_during_start_) {
        // Cleared before the add, so the hook links Entry(9) only once even if it runs for
        // Entry(2) again.
        link_during_start_ = false;
        fw::GlobalRegistryAdd(kRegistry, MakeEntry(9));
      }
    });
    RegisterDouble<void(uint32_t)>(kStop, [this](uint32_t entry) { heard_.push_back(entry); });
    RegisterDouble<void(uint32_t, uint32_t)>(kCreated, [this](uint32_t entry, uint32_t instance) {
      // Entry and instance are folded into one number: Entry(0) with instance 3 is recorded as
      // 0x82600103. Instances below 16 cannot be confused with a neighbouring entry.
      heard_.push_back(entry + instance);
    });
  }

  // The table is planted after RegistryEntryInit, which writes the base table into the same word.
  // Do not call this for an entry already in the chain: the init clears its next link and would
  // cut off what follows.
  uint32_t MakeEntry(uint32_t i) {
    fw::RegistryEntryInit(Entry(i));
    PlantU32(Entry(i), kTable);
    return Entry(i);
  }

  std::vector<uint32_t> heard_;
  bool link_during_start_ = false;
};

TEST_F(RegistryChainTest, EntriesAreAppendedInOrder) {
  // A stale next link, so the 0 expected below proves that the init clears it.
  PlantU32(Entry(0) + 4, 0xDEAD);
  fw::RegistryEntryInit(Entry(0));
  EXPECT_EQ(ReadU32(Entry(0)), fw::RegistryEntryTable());
  EXPECT_EQ(ReadU32(Entry(0) + 4), 0u);
  EXPECT_EQ(fw::GlobalRegistryCount(), 0u);
  fw::GlobalRegistryAdd(kRegistry, MakeEntry(0));
  EXPECT_EQ(fw::GlobalRegistryHead(), Entry(0));
  EXPECT_EQ(fw::GlobalRegistryCount(), 1u);
  fw::GlobalRegistryAdd(kRegistry, MakeEntry(1));
  fw::GlobalRegistryAdd(kRegistry, MakeEntry(2));
  EXPECT_EQ(fw::GlobalRegistryCount(), 3u);
  EXPECT_EQ(ReadU32(Entry(0) + 4), Entry(1));
  EXPECT_EQ(ReadU32(Entry(1) + 4), Entry(2));
  EXPECT_EQ(ReadU32(Entry(2) + 4), 0u);
  EXPECT_EQ(fw::GlobalRegistryAt(0), Entry(0));
  EXPECT_EQ(fw::GlobalRegistryAt(2), Entry(2));
  EXPECT_EQ(fw::GlobalRegistryAt(3), 0u);  // beyond the chain: no entry
  EXPECT_EQ(fw::GlobalRegistryIndexOf(Entry(0)), 0u);
  EXPECT_EQ(fw::GlobalRegistryIndexOf(Entry(2)), 2u);
  // Entry(5) was never added; the answer for a missing entry is 0xFFFF, not a position.
  EXPECT_EQ(fw::GlobalRegistryIndexOf(Entry(5)), 0xFFFFu);
}

TEST_F(RegistryChainTest, RemovingRelinksAndClearsTheRemovedEntrysNext) {
  for (uint32_t i = 0; i < 4; ++i)
    fw::GlobalRegistryAdd(kRegistry, MakeEntry(i));
  // The head has no predecessor to relink, so the head itself must move on to Entry(1).
  fw::GlobalRegistryRemove(kRegistry, Entry(0));  // the head
  EXPECT_EQ(fw::GlobalRegistryHead(), Entry(1));
  EXPECT_EQ(ReadU32(Entry(0) + 4), 0u);
  EXPECT_EQ(fw::GlobalRegistryCount(), 3u);
  fw::GlobalRegistryRemove(kRegistry, Entry(2));  // a middle entry
  EXPECT_EQ(ReadU32(Entry(1) + 4), Entry(3));
  EXPECT_EQ(ReadU32(Entry(2) + 4), 0u);
  EXPECT_EQ(fw::GlobalRegistryCount(), 2u);
  fw::GlobalRegistryRemove(kRegistry, Entry(7));  // not linked: nothing changes
  EXPECT_EQ(fw::GlobalRegistryHead(), Entry(1));
  EXPECT_EQ(fw::GlobalRegistryCount(), 2u);
  // By now the chain is Entry(1), Entry(3), so removing the tail leaves Entry(1) as the single
  // entry with no next.
  fw::GlobalRegistryRemove(kRegistry, Entry(3));  // the tail
  EXPECT_EQ(ReadU32(Entry(1) + 4), 0u);
  EXPECT_EQ(fw::GlobalRegistryCount(), 1u);
}

TEST_F(RegistryChainTest, AnEntryAlreadyInTheChainIsNotAddedAgain) {
  for (uint32_t i = 0; i < 3; ++i)
    fw::GlobalRegistryAdd(kRegistry, MakeEntry(i));
  // The entry is passed as it stands, not through MakeEntry, which would clear the link to
  // Entry(2) and spoil the check.
  fw::GlobalRegistryAdd(kRegistry, Entry(1));  // a middle entry
  // The tail's next link is 0, just like that of an unlinked entry, so the link alone cannot tell
  // that it is already in the chain.
  fw::GlobalRegistryAdd(kRegistry, Entry(2));  // the tail
  fw::GlobalRegistryAdd(kRegistry, Entry(0));  // the head
  // A null entry is ignored as well, and the count stays at 3.
  fw::GlobalRegistryAdd(kRegistry, 0);
  EXPECT_EQ(fw::GlobalRegistryCount(), 3u);
  EXPECT_EQ(ReadU32(Entry(0) + 4), Entry(1));
  EXPECT_EQ(ReadU32(Entry(1) + 4), Entry(2));
  EXPECT_EQ(ReadU32(Entry(2) + 4), 0u);
  // The chain still ends: a broadcast hears each entry once.
  fw::GlobalRegistryStartup(kRegistry, 1);
  EXPECT_EQ(heard_, (std::vector<uint32_t>{Entry(0), Entry(1), Entry(2)}));
}

TEST_F(RegistryChainTest, BroadcastsReachEveryEntryHeadFirstAndEntriesLinkedOnTheWay) {
  for (uint32_t i = 0; i < 3; ++i)
    fw::GlobalRegistryAdd(kRegistry, MakeEntry(i));
  link_during_start_ = true;
  fw::GlobalRegistryStartup(kRegistry, 4);
  // Entry(9) is linked while Entry(2), the tail, is being called, so the walk has to read the next
  // link after the hook returns, not before.
  EXPECT_EQ(heard_, (std::vector<uint32_t>{Entry(0), Entry(1), Entry(2), Entry(9)}));
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 4u);
  heard_.clear();
  fw::GlobalRegistryInstanceCreated(kRegistry, 3);
  EXPECT_EQ(heard_,
            (std::vector<uint32_t>{Entry(0) + 3, Entry(1) + 3, Entry(2) + 3, Entry(9) + 3}));
  heard_.clear();
  fw::GlobalRegistryShutdown(kRegistry);
  EXPECT_EQ(heard_.size(), 4u);
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 1u);
}

TEST_F(RegistryChainTest, ThePerInstanceNamesRunTheSameBroadcasts) {
  fw::GlobalRegistryAdd(kRegistry, MakeEntry(0));
  fw::SetInstanceCount(3);
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 3u);
  fw::ResetInstanceAll(2);
  fw::ReleaseAllInstances();
  // One entry hears all three calls: the start hook from SetInstanceCount(3), the created hook
  // with instance 2, then the stop hook.
  EXPECT_EQ(heard_, (std::vector<uint32_t>{Entry(0), Entry(0) + 2, Entry(0)}));
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 1u);
}

TEST_F(RegistryChainTest, TheBaseHooksDoNothing) {
  // MakeEntry is avoided here so that the entry keeps the base table and its own hooks.
  fw::RegistryEntryInit(Entry(0));
  fw::GlobalRegistryAdd(kRegistry, Entry(0));
  fw::GlobalRegistryStartup(kRegistry, 2);
  fw::GlobalRegistryInstanceCreated(kRegistry, 1);
  fw::GlobalRegistryShutdown(kRegistry);
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 1u);
}

}  // namespace
