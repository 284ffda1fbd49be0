// The registry's list: where new entries go, finding, dropping, restoring by tag mask and purging
// the level's entries, with head and tail kept right.
#include <vector>

#include "saved_values_fixture.h"

namespace tavo::engine::transform::test {
namespace {

// Drives the saved-value list through its save, find, drop, restore and purge calls, then checks
// the order of owners and the head and tail. Saves read the memory at the owner address, and
// restores write it back there. Each test builds a small list whose order follows from the kinds
// saved, so the expected lists depend on where each save inserts. The owners lie 16 bytes apart,
// so a saved word never overlaps its neighbour.
constexpr uint32_t kA = kOwners;
constexpr uint32_t kB = kA + 0x10;
constexpr uint32_t kC = kA + 0x20;
constexpr uint32_t kD = kA + 0x30;

using SavedListTest = SavedValuesTest;

// Words and bytes go in front, bit fields at the back: A, then B A, then B A C, then D B A C.
TEST_F(SavedListTest, EntriesGoBeforeTheHeadAndBitFieldsAfterTheTail) {
  kSaveBitFieldValue(kA, 1, 1);  // a first entry is head and tail
  EXPECT_EQ(Head(), Tail());
  kSaveWordValue(kB, 1);
  kSaveBitFieldValue(kC, 1, 1);
  kSaveByteValue(kD, 1);
  EXPECT_EQ(Owners(), (std::vector<uint32_t>{kD, kB, kA, kC}));
  EXPECT_EQ(Tail()->owner, kC);
  EXPECT_FALSE(Tail()->next.get());
}

TEST_F(SavedListTest, OneOwnerKeepsOneEntryPerKey) {
  kSaveWordValue(kA, 1);
  kSaveWordValue(kA, 2);
  kSaveByteValue(kA, 1);  // same key: the word entry becomes a byte entry
  EXPECT_EQ(Owners(), (std::vector<uint32_t>{kA, kA}));
  // The entry for tag 1 was saved first, so it is the tail. Its kind bits went from 0x3000 for a
  // word to 0x1000 for a byte, while the key stayed 1.
  EXPECT_EQ(Tail()->kind_and_key, 0x1001);
}

TEST_F(SavedListTest, FindGivesTheValueFieldOrZero) {
  kSaveWordValue(kA, 1);
  // The result is the address of the value field inside the entry, not the value itself.
  EXPECT_EQ(kFindSavedValue(kA, 1), Head().address() + offsetof(SavedValueEntry, value));
  EXPECT_EQ(kFindSavedValue(kA, 2), 0u);
  EXPECT_EQ(kFindSavedValue(kB, 1), 0u);
}

TEST_F(SavedListTest, DroppingTheOnlyEntryEmptiesTheList) {
  kSaveWordValue(kA, 1);
  EXPECT_EQ(kDropSavedValue(kA, 1), 1u);
  EXPECT_FALSE(Head());
  EXPECT_FALSE(Tail());
  // A second drop finds nothing and reports 0, even with the list empty.
  EXPECT_EQ(kDropSavedValue(kA, 1), 0u);
}

TEST_F(SavedListTest, DroppingTheTailLeavesTheTailAtItsPredecessor) {
  kSaveWordValue(kA, 1);
  kSaveWordValue(kB, 1);
  kSaveWordValue(kC, 1);  // list C, B, A
  // Taken before the drop, so the new tail can be compared with the very entry that preceded the
  // old one.
  const auto middle = Head()->next.get();
  EXPECT_EQ(kDropSavedValue(kA, 1), 1u);
  EXPECT_EQ(Owners(), (std::vector<uint32_t>{kC, kB}));
  EXPECT_EQ(Tail(), middle);
  // A link left here would lead a walk on into the dropped entry.
  EXPECT_FALSE(Tail()->next.get());
}

TEST_F(SavedListTest, DroppingTheHeadOrAMiddleEntryRelinksTheRest) {
  kSaveWordValue(kA, 1);
  kSaveWordValue(kB, 1);
  kSaveWordValue(kC, 1);
  kSaveWordValue(kD, 1);  // D, C, B, A
  EXPECT_EQ(kDropSavedValue(kD, 1), 1u);
  // B lies between C and A by now, so C must be linked straight to A.
  EXPECT_EQ(kDropSavedValue(kB, 1), 1u);
  EXPECT_EQ(Owners(), (std::vector<uint32_t>{kC, kA}));
  EXPECT_EQ(Tail()->owner, kA);
}

TEST_F(SavedListTest, DropDerivesTheKeyFromTheTag) {
  kSaveWordValue(kA, 0x40);
  EXPECT_EQ(kDropSavedValue(kA, 0x40), 1u);
  EXPECT_FALSE(Head());
}

TEST_F(SavedListTest, RestoreByTagTakesEntriesHoldingEveryBitOfTheMaskInListOrder) {
  PlantU32(kA, 1);
  PlantU32(kB, 2);
  PlantU32(kC, 3);
  kSaveWordValue(kA, 0x01);
  kSaveWordValue(kB, 0x11);
  kSaveWordValue(kC, 0x10);
  // Two entries with one owner, saved with different keys: list order decides what stays.
  PlantU8(kD, 0xAA);
  // 0x30 contains the mask bit 0x10, so this entry is restored as well as the one saved with 0x10.
  kSaveByteValue(kD, 0x30);
  PlantU8(kD, 0xBB);
  kSaveByteValue(kD, 0x10);  // now the head
  // Clears the owners so that a value found afterwards can only come from the restore.
  for (uint32_t owner : {kA, kB, kC})
    PlantU32(owner, 0);
  PlantU8(kD, 0);

  kRestoreSavedValuesByTag(0x10);

  // Tag 0x01 lacks bit 0x10 and is skipped; 0x11 has it along with another bit and is taken.
  EXPECT_EQ(ReadU32(kA), 0u);
  EXPECT_EQ(ReadU32(kB), 2u);
  EXPECT_EQ(ReadU32(kC), 3u);
  EXPECT_EQ(ReadU8(kD), 0xAA) << "restored from head to tail: the later entry wins";
}

TEST_F(SavedListTest, TheKindBitsCountInTheRestoreMask) {
  PlantU32(kA, 1);
  PlantU8(kB, 2);
  kSaveWordValue(kA, 1);  // 0x3001
  kSaveByteValue(kB, 1);  // 0x1001
  PlantU32(kA, 0);
  PlantU8(kB, 0);
  // 0x3001 holds every bit of 0x2001 and is restored. 0x1001 shares only the low bit, so the byte
  // stays 0.
  kRestoreSavedValuesByTag(0x2001);
  EXPECT_EQ(ReadU32(kA), 1u);
  EXPECT_EQ(ReadU8(kB), 0);
}

TEST_F(SavedListTest, PurgeUnlinksTheLevelChannelsEntriesAndKeepsTheOthersInOrder) {
  // The channel set at the time of a save decides whether that entry later counts as the level's,
  // so it is switched before the saves.
  first_channel_ = kLevelChannel;
  kSaveWordValue(kA, 1);
  first_channel_ = 0;
  kSaveWordValue(kB, 1);
  first_channel_ = kLevelChannel;
  kSaveWordValue(kC, 1);
  first_channel_ = 0;
  kSaveBitFieldValue(kD, 1, 1);
  first_channel_ = kLevelChannel;
  // Puts a level entry at the tail, so the purge has to remove the head, a middle entry and the
  // tail in one pass.
  kSaveBitFieldValue(kA + 1, 1, 1);  // list C, B, A, D, A+1

  kPurgeLevelSavedValues();

  EXPECT_EQ(Owners(), (std::vector<uint32_t>{kB, kD}));
  EXPECT_EQ(Tail()->owner, kD);
  EXPECT_FALSE(Tail()->next.get());
  EXPECT_EQ(kFindSavedValue(kA, 1), 0u);
}

TEST_F(SavedListTest, PurgingAListOfOnlyLevelEntriesEmptiesIt) {
  first_channel_ = kLevelChannel;
  kSaveWordValue(kA, 1);
  kSaveWordValue(kB, 1);
  kPurgeLevelSavedValues();
  EXPECT_FALSE(Head());
  EXPECT_FALSE(Tail());
}

TEST_F(SavedListTest, RemovingAnotherChannelLeavesTheLevelsEntries) {
  first_channel_ = kLevelChannel;
  kSaveWordValue(kA, 1);
  first_channel_ = 8;
  kSaveWordValue(kB, 1);
  // B, the head, goes with channel 8; A remains as both head and tail.
  RemoveSavedValuesOfChannel(8);
  EXPECT_EQ(Owners(), std::vector<uint32_t>{kA});
  EXPECT_EQ(Head(), Tail());
}

}  // namespace
}  // namespace tavo::engine::transform::test
