// The child link (queued entry): its key copied, borrowed or shared, consecutive serials, the
// related object's event queries, unlinking through the anchor, and the pool.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/playback/emitter/queued_entries_api.h"

namespace tavo::sound::test {
namespace {

using namespace tavo::sound::playback;

// Builds queued entries at fixed guest addresses and checks their raw fields by offset, along with
// the side effects of each call. Apart from the pool case, the cases get entries from Entry, which
// constructs them in place, then fill them through SoundQueueEntryInit or link them by hand. The
// inherited doubles record messages, deletions and live allocations, while the two counters added
// here record calls on a shared key. Child and related objects use separate index ranges where
// both appear, so their recorded messages can be told apart.
class QueuedEntriesTest : public RoutesTest {
 protected:
  static constexpr uint32_t kEntries = 0x826A4000;  // 40-byte entries, 0x40 apart
  static constexpr uint32_t kKey = 0x826A5000;
  // A shared key object: slot 0 release, slot 1 add reference.
  static constexpr uint32_t kShared = 0x826A5100;
  static constexpr uint32_t kSharedTable = 0x826A5200;

  // The planted table leads a call through either slot of the shared object to a double that only
  // counts, so a case can compare references taken with references given back.
  void SetUp() override {
    RoutesTest::SetUp();
    PlantU32(kShared, kSharedTable);
    PlantU32(kSharedTable, 0x82100A00);
    PlantU32(kSharedTable + 4, 0x82100A08);
    RegisterDouble<void(uint32_t)>(0x82100A00, [this](uint32_t) { ++released_; });
    RegisterDouble<void(uint32_t)>(0x82100A08, [this](uint32_t) { ++referenced_; });
  }

  // Each call constructs the entry anew, so asking twice for one index wipes what the first call's
  // user stored. Indices below 64 stay clear of kKey, since 0x40 * 64 is 0x1000.
  ChildLinkPtr Entry(uint32_t i) {
    const ChildLinkPtr entry{kEntries + 0x40 * i};
    SoundQueueEntryConstruct(entry);
    return entry;
  }

  int released_ = 0;
  int referenced_ = 0;
};

TEST_F(QueuedEntriesTest, AConstructedEntryIsEmptyWithThePackedByteSet) {
  // All-ones filling makes a later zero proof that the constructor wrote the field, not that the
  // memory happened to be clear.
  for (uint32_t offset = 0; offset < 40; offset += 4)
    PlantU32(kEntries + offset, 0xFFFFFFFF);
  const ChildLinkPtr entry = Entry(0);
  EXPECT_EQ(ReadU32(kEntries), 0u);
  EXPECT_EQ(ReadU8(kEntries + 12), 1);
  EXPECT_EQ(ReadU8(kEntries + 13), 0);
  EXPECT_EQ(ReadU8(kEntries + 14), 0);
  // The words at 4, 8 and 32 and the byte at 15 are left out, so this case promises nothing about
  // them.
  for (uint32_t offset : {16u, 20u, 24u, 28u, 36u})
    EXPECT_EQ(ReadU32(kEntries + offset), 0u);
  (void)entry;
}

TEST_F(QueuedEntriesTest, AKeyOfTwelveBytesIsCopiedAndFreedWhenReplaced) {
  // Twelve different bytes, 0xA0 to 0xAB, make a shifted or shortened copy visible.
  for (uint32_t i = 0; i < 12; ++i)
    PlantU8(kKey + i, static_cast<uint8_t>(0xA0 + i));
  const ChildLinkPtr entry = Entry(0);
  const int before = live_blocks_;
  SoundQueueEntryInit(entry, Child(0), kKey, 12, 0);
  const uint32_t copy = ReadU32(kEntries + 16);
  EXPECT_NE(copy, kKey);
  EXPECT_EQ(ReadBytes(copy, 12), ReadBytes(kKey, 12));
  EXPECT_EQ(live_blocks_, before + 1);
  // A size of 0 stores the given address itself. The count falling back to its starting value
  // shows that the earlier copy was freed on replacement.
  SoundQueueEntrySetPayload(entry, kKey, 0, false);
  EXPECT_EQ(live_blocks_, before);
  EXPECT_EQ(ReadU32(kEntries + 16), kKey);
}

TEST_F(QueuedEntriesTest, ASharedKeyIsReferencedOnceAndReleasedOnceWhenCleared) {
  const ChildLinkPtr entry = Entry(0);
  SoundQueueEntryInit(entry, Child(0), 0, 0, 0);
  // Size -1 with the last argument true selects the shared form: the object is referenced through
  // its own table instead of being copied.
  SoundQueueEntrySetPayload(entry, kShared, -1, true);
  EXPECT_EQ(referenced_, 1);
  // Clearing also deletes the child handed over at Init, through slot 0 of its table, so the entry
  // owns that child.
  SoundQueueEntryClear(entry);
  EXPECT_EQ(released_, 1);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{Child(0)}));
  EXPECT_EQ(ReadU32(kEntries), 0u);
  EXPECT_EQ(ReadU32(kEntries + 16), 0u);
  EXPECT_EQ(ReadU32(kEntries + 20), 0u);
}

TEST_F(QueuedEntriesTest, ABorrowedKeyIsKeptAndNeverFreed) {
  const ChildLinkPtr entry = Entry(0);
  const int before = live_blocks_;
  SoundQueueEntryInit(entry, Child(0), kKey, 0, 0);
  EXPECT_EQ(ReadU32(kEntries + 16), kKey);
  SoundQueueEntryClear(entry);
  EXPECT_EQ(live_blocks_, before);
}

TEST_F(QueuedEntriesTest, AKeyCopyThatCannotBeAllocatedLeavesNoKey) {
  const ChildLinkPtr entry = Entry(0);
  RefuseAllocationsAfter(0);
  SoundQueueEntryInit(entry, Child(0), kKey, 12, 0);
  // On failure the field must not fall back to the caller's address, which would turn a requested
  // copy into a borrowed key.
  EXPECT_EQ(ReadU32(kEntries + 16), 0u);
  EXPECT_EQ(ReadU32(kEntries + 20), 0u);
}

TEST_F(QueuedEntriesTest, EntriesFilledOneAfterTheOtherHaveConsecutiveSerials) {
  SoundQueueEntryInit(Entry(0), Child(0), 0, 0, 0);
  SoundQueueEntryInit(Entry(1), Child(1), 0, 0, 0);
  // Only the difference is checked, so the case does not depend on the first serial. Unsigned
  // arithmetic also lets a step from 0xFFFFFFFF to 0 pass.
  EXPECT_EQ(ReadU32(kEntries + 0x40 + 4), ReadU32(kEntries + 4) + 1);
}

// A related object whose owner is of the tested class is asked about events 6, 12, 18 and 22
// until one is handled.
TEST_F(QueuedEntriesTest, TheRelatedObjectIsAskedAboutEventsUntilOneIsHandled) {
  struct Case {
    std::vector<uint32_t> handled;
    int queries;
    uint8_t packed;
  };
  // With 12 handled, event 6 is asked and passed over, 12 stops the search: two queries, packed 0.
  // With only 22 handled all four are asked, as with none, and only the packed byte tells the two
  // apart.
  const Case cases[] = {{{12}, 2, 0}, {{}, 4, 1}, {{6, 22}, 1, 0}, {{22}, 4, 0}};
  uint32_t i = 0;
  for (const Case& c : cases) {
    const uint32_t related = Child(10 + i, Owner(i, kAssetRefClass));
    // The double keys its answer to message 1000 on the pair of object and offered event, so a
    // refusal there is what counts as handled here.
    for (uint32_t event : c.handled)
      refused_.insert({related, event});
    messages_.clear();
    const ChildLinkPtr entry = Entry(i);
    SoundQueueEntryInit(entry, Child(i), 0, 0, related);
    EXPECT_EQ(static_cast<int>(MessageIdsTo(related).size()), c.queries) << i;
    EXPECT_EQ(ReadU8(entry.address() + 12), c.packed) << i;
    // This byte follows the owner's class, not the answer: it is 1 even in the row where no event
    // is handled.
    EXPECT_EQ(ReadU8(entry.address() + 13), 1) << i;
    ++i;
  }
  // Of another class: not asked, the filter byte clear.
  const uint32_t plain = Child(20, Owner(9, 0x826A1200));
  messages_.clear();
  SoundQueueEntryInit(Entry(9), Child(9), 0, 0, plain);
  EXPECT_TRUE(MessageIdsTo(plain).empty());
  EXPECT_EQ(ReadU8(kEntries + 9 * 0x40 + 13), 0);
}

TEST_F(QueuedEntriesTest, TheChildsAnswersAndClassFlagsFillTheOptionBytes) {
  static constexpr uint32_t kInfo = 0x826A6000;
  PlantU8(kInfo, 1);      // first flag: values
  PlantU8(kInfo + 2, 1);  // third flag: asked for activity
  const uint32_t child = Child(0);
  // Child plants 0 in this word, so the class info has to be attached after that call.
  PlantU32(child + 4, kInfo);
  true_answers_.insert({child, 31});
  SoundQueueEntryInit(Entry(0), child, 0, 0, 0);
  EXPECT_EQ(ReadU8(kEntries + 8), 1);
  EXPECT_EQ(ReadU8(kEntries + 9), 1);
  EXPECT_EQ(ReadU8(kEntries + 10), 1);  // answer to 31
  EXPECT_EQ(ReadU8(kEntries + 11), 1);  // 30 reads the same reference, not reset
  // The order matters: the double answers 31 and leaves 30 unanswered, so byte 11 is 1 only
  // through the value that 31 left behind.
  EXPECT_EQ(MessageIdsTo(child), (std::vector<uint32_t>{31, 30}));
}

TEST_F(QueuedEntriesTest, UnlinkingTheFirstEntryMakesTheSecondTheHeadThroughTheAnchor) {
  const ChildLinkPtr anchor = Entry(0), first = Entry(1), second = Entry(2);
  // The word at 24 leads to the next entry and the word at 28 back to the previous one. The anchor
  // is an ordinary entry whose next link serves as the head.
  PlantU32(anchor.address() + 24, first.address());
  PlantU32(first.address() + 28, anchor.address());
  PlantU32(first.address() + 24, second.address());
  PlantU32(second.address() + 28, first.address());
  SoundQueueEntryUnlink(first);
  EXPECT_EQ(ReadU32(anchor.address() + 24), second.address());
  EXPECT_EQ(ReadU32(second.address() + 28), anchor.address());
  EXPECT_EQ(ReadU32(first.address() + 24), 0u);
  EXPECT_EQ(ReadU32(first.address() + 28), 0u);
  // With both links zero there is no neighbour to update, and the entry simply stays unlinked.
  const ChildLinkPtr alone = Entry(3);
  SoundQueueEntryUnlink(alone);
  EXPECT_EQ(ReadU32(alone.address() + 24), 0u);
}

TEST_F(QueuedEntriesTest, AcquireAfterReleaseReturnsTheReleasedEntry) {
  const auto pool = GetSoundQueueEntryPool();
  const ChildLinkPtr made = SoundQueueEntryPoolAcquire(pool);
  ASSERT_NE(made.address(), 0u);
  SoundQueueEntryPoolRelease(pool, made);
  EXPECT_EQ(SoundQueueEntryPoolAcquire(pool).address(), made.address());
  EXPECT_EQ(ReadU32(made.address() + 24), 0u);
  // The entry goes back before the drain because the drain frees what the pool holds. One released
  // entry accounts for the drop of exactly one block.
  SoundQueueEntryPoolRelease(pool, made);
  const int before = live_blocks_;
  SoundQueueEntryPoolDrain(pool);
  EXPECT_EQ(live_blocks_, before - 1);
  EXPECT_EQ(pool->first_free, 0u);
}

}  // namespace
}  // namespace tavo::sound::test
