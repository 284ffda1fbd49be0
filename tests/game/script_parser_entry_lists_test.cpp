// Slot lists and bucket arrays: growth in steps of 100, the release walk, the
// live walk, the per-block release, the compaction with its move reports, the
// two hashes, bucket nodes, and the four-word entry records by word and by kind
// (also through their guest entries).
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// A list header and a bucket array planted in scratch memory by the tests.
class EntryListsTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    // A list header is three words: the slot array's address, the count and the capacity. A bucket
    // array is 50 such headers in a row, 50 * 12 = 600 bytes.
    list_ = Scratch(12);
    buckets_ = Scratch(600);
  }
  vdk::GuestPtr<SlotList> List() const { return vdk::GuestPtr<SlotList>(list_); }
  // Read from the header on each call, because growing or compacting a list can move its array; an
  // address kept from before could be stale.
  uint32_t Slots() const { return ReadU32(list_); }
  uint32_t Count() const { return ReadU32(list_ + 4); }
  uint32_t Capacity() const { return ReadU32(list_ + 8); }
  // A slot is 8 bytes, the item's address and then its state.
  uint32_t SlotItem(uint32_t i) const { return ReadU32(Slots() + 8 * i); }
  uint32_t SlotState(uint32_t i) const { return ReadU32(Slots() + 8 * i + 4); }

  // An item of 8 bytes (slot index, block) in block 0, put into a new slot with
  // the state.
  uint32_t AddItem(uint32_t state, uint8_t block = 0) {
    // Gives the item's address, or 0 if an allocation raised.
    return RunRecoverable(0u, [&] {
      const uint32_t i = AddListSlot(List(), true);
      // The block is selected after the slot is added and before the item is allocated, so the
      // item comes from the block that its byte 4 names. The selection stays in force after the
      // call.
      SelectMemoryBlock(block);
      const uint32_t item = ParserAlloc(8);
      PlantU32(item, i);
      PlantU8(item + 4, block);
      // A released slot holds no item, so the address returned for it is one that the list does
      // not know.
      PlantU32(Slots() + 8 * i, state == kSlotReleased ? 0 : item);
      PlantU32(Slots() + 8 * i + 4, state);
      return item;
    });
  }

  uint32_t list_ = 0;
  uint32_t buckets_ = 0;
};

TEST_F(EntryListsTest, TheFirstSlotAllocates100AndThe101stGrowsTo200) {
  // The fallback 9 can't be mistaken for the expected index 0.
  EXPECT_EQ(RunRecoverable(9u, [&] { return AddListSlot(List(), false); }), 0u);
  EXPECT_NE(Slots(), 0u);
  EXPECT_EQ(Capacity(), 100u);
  EXPECT_EQ(ReadU32(kMemoryStateAddress + 44), 800u) << "800 bytes counted in block 0";
  for (uint32_t i = 1; i < 100; ++i)
    RunRecoverable(9u, [&] { return AddListSlot(List(), false); });
  // Slots 0 to 99 are full, so this call has to grow the array before it can hand out index 100.
  EXPECT_EQ(RunRecoverable(9u, [&] { return AddListSlot(List(), true); }), 100u);
  EXPECT_EQ(Capacity(), 200u);
  EXPECT_EQ(Count(), 101u);
  // 200 slots of 8 bytes are 1600. The count is not 2400, so the old array's 800 bytes were given
  // back after the move.
  EXPECT_EQ(ReadU32(kMemoryStateAddress + 44), 1600u);
  // The added half must come zeroed, since a walk takes the state and the item of a slot at their
  // word.
  for (uint32_t i = 100; i < 200; ++i) {
    EXPECT_EQ(SlotItem(i), 0u);
    EXPECT_EQ(SlotState(i), 0u);
  }
}

TEST_F(EntryListsTest, AFailedGrowthLeavesTheListAsItWas) {
  for (uint32_t i = 0; i < 100; ++i)
    RunRecoverable(9u, [&] { return AddListSlot(List(), false); });
  const uint32_t slots = Slots();
  FailAllocation(1);
  // The 9 is the fallback of RunRecoverable: the growth raised code 18 and no index was given. The
  // old array, count and capacity all stay, so the list can still be used.
  EXPECT_EQ(RunRecoverable(9u, [&] { return AddListSlot(List(), true); }), 9u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(Slots(), slots);
  EXPECT_EQ(Count(), 100u);
  EXPECT_EQ(Capacity(), 100u);
}

TEST_F(EntryListsTest, ClearingForgetsTheArrayWithoutFreeingIt) {
  AddItem(kSlotInUse);
  ClearSlotList(List());
  EXPECT_EQ(ReadBytes(list_, 12), std::vector<uint8_t>(12, 0));
}

TEST_F(EntryListsTest, TheReleaseWalkFreesEveryItemAndTheArray) {
  std::vector<uint32_t> owned;
  const uint32_t a = AddItem(kSlotInUse);
  AddItem(kSlotReleased);
  const uint32_t c = AddItem(kSlotInUse, 5);
  RunRecoverable([&] { ReleaseSlotList(List(), [&](uint32_t item) { owned.push_back(item); }); });
  // The callback sees a and c in slot order and is not called for the released slot between them,
  // which has no item to hand over. The item c sits in another block than a, so the walk must free
  // each item by its own block.
  EXPECT_EQ(owned, (std::vector<uint32_t>{a, c}));
  EXPECT_EQ(ReadBytes(list_, 12), std::vector<uint8_t>(12, 0));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EntryListsTest, TheLiveWalkSkipsReleasedSlotsAndStopsAtAnEmptyOne) {
  const uint32_t a = AddItem(kSlotInUse);
  AddItem(kSlotReleased);
  const uint32_t c = AddItem(kSlotInUse);
  // This slot gets neither an item nor a state and ends the walk, so the item added behind it in
  // slot 4 is not visited. The released slot 1, by contrast, is only stepped over.
  RunRecoverable(0u, [&] { return AddListSlot(List(), true); });  // in use by state 0, no item
  AddItem(kSlotInUse);
  std::vector<std::pair<uint32_t, uint32_t>> visited;
  WalkLiveSlots(List(), [&](uint32_t i, uint32_t item) {
    visited.push_back({i, item});
    // Returning false lets the walk go on to the next slot.
    return false;
  });
  EXPECT_EQ(visited, (std::vector<std::pair<uint32_t, uint32_t>>{{0, a}, {2, c}}));
}

TEST_F(EntryListsTest, ThePerBlockReleaseForgetsPooledItemsAndFreesTheOthers) {
  // Only block 3 gets a pool here, so items of blocks 3 and 4 take different paths although both
  // lie in the range 3 to 5.
  SetUpBlocks({0, 0, 0, 0x400, 0, 0, 0, 0, 0});
  const uint32_t a = AddItem(kSlotInUse, 3);  // pooled: forgotten
  const uint32_t b = AddItem(kSlotInUse, 4);  // not set up: freed
  const uint32_t c = AddItem(kSlotInUse, 6);  // outside the range
  const uint32_t d = AddItem(kSlotInUse, 4);  // the top: the count drops
  std::vector<uint32_t> owned;
  RunRecoverable(
      [&] { ReleaseSlotListBlocks(List(), 3, 5, [&](uint32_t item) { owned.push_back(item); }); });
  // The callback runs for the freed items b and d only. The pooled item a leaves its slot without
  // a call, so whatever it owns must not depend on the callback for its release.
  EXPECT_EQ(owned, (std::vector<uint32_t>{b, d}));
  // Releasing d empties the last slot, so the count drops from 4 to 3. The slots of a and b lie
  // below the live c; they stay counted and are marked released.
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(SlotState(0), 1u);
  EXPECT_EQ(SlotItem(0), 0u);
  EXPECT_EQ(SlotState(1), 1u);
  EXPECT_EQ(SlotItem(2), c);
  EXPECT_EQ(SlotState(2), 2u);
  EXPECT_EQ(SlotItem(3), 0u);
  EXPECT_EQ(ReadU32(a), 0u) << "a forgotten item is not touched";
}

TEST_F(EntryListsTest, CompactionTrimsFillsShrinksAndRenumbers) {
  const uint32_t a = AddItem(kSlotInUse);
  AddItem(kSlotReleased);
  const uint32_t c = AddItem(kSlotInUse);
  AddItem(kSlotReleased);
  ASSERT_EQ(Count(), 4u);
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> moves;
  // The slots start as a, released, c, released. The trailing slot is trimmed, c moves from slot 2
  // into the hole at 1, and the array shrinks to the two slots in use.
  RunRecoverable([&] {
    CompactSlotList(List(), [&](uint32_t item, uint32_t from, uint32_t to) {
      moves.push_back({item, from, to});
    });
  });
  EXPECT_EQ(moves, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{{c, 2, 1}}));
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Capacity(), 2u);
  EXPECT_EQ(SlotItem(0), a);
  EXPECT_EQ(SlotItem(1), c);
  // Each item's first word must equal its slot index again after the move; a is not moved and so
  // gets no report.
  EXPECT_EQ(ReadU32(a), 0u);
  EXPECT_EQ(ReadU32(c), 1u);
}

TEST_F(EntryListsTest, CompactionOfAnAllReleasedListFreesTheArray) {
  AddItem(kSlotReleased);
  AddItem(kSlotReleased);
  RunRecoverable([&] { CompactSlotList(List()); });
  EXPECT_EQ(ReadBytes(list_, 12), std::vector<uint8_t>(12, 0));
}

TEST_F(EntryListsTest, AFailedShrinkLeavesTheItemsNumberedAndTheArrayValid) {
  const uint32_t a = AddItem(kSlotReleased);
  (void)a;
  const uint32_t b = AddItem(kSlotInUse);
  const uint32_t c = AddItem(kSlotInUse);
  const uint32_t slots = Slots();
  // The shrink needs an allocation, and it is made to fail after the items have already been
  // moved.
  FailAllocation(1);
  RunRecoverable([&] { CompactSlotList(List()); });
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(Slots(), slots);
  // The capacity must go on describing the 100 slots of the old array; a capacity of 2 would no
  // longer match the memory the list holds.
  EXPECT_EQ(Capacity(), 100u) << "the array it still has";
  EXPECT_EQ(Count(), 2u);
  // The hole at slot 0 is filled from the end, so c lands before b. Compaction doesn't keep the
  // order of the items.
  EXPECT_EQ(SlotItem(0), c);
  EXPECT_EQ(SlotItem(1), b);
  EXPECT_EQ(ReadU32(c), 0u) << "renumbered before the shrink";
  EXPECT_EQ(ReadU32(b), 1u);
}

TEST_F(EntryListsTest, NameHashesFoldCaseAndSignedBytes) {
  // For "abc" the rule gives 97, then 97 * 33 + 98 = 3299, then 3299 * 33 + 99 = 108966, and
  // modulo 50 that is 16. The byte 0xE9 counts as -23, which wraps to 4294967273 and gives 23; as
  // an unsigned 233 it would give 33.
  const struct {
    const char* text;
    uint32_t hash;
  } cases[] = {{"", 0}, {"a", 47}, {"A", 47}, {"abc", 16}, {"ABC", 16}, {"Abc", 16}, {"\xE9", 23}};
  for (const auto& c : cases)
    EXPECT_EQ(HashEntryName(Str(c.text)), c.hash) << c.text;
}

// Longer names, of every length modulo four, by the same rule: h = h * 33 + the lowered signed
// byte, modulo 2^32, then modulo 50.
TEST_F(EntryListsTest, LongerNameHashesFollowTheSameRule) {
  const struct {
    const char* text;
    uint32_t hash;
  } cases[] = {{"abcd", 28},           {"ABCDE", 25},
               {"abcdefg", 14},        {"ABCDEFG", 14},
               {"Door:d123", 12},      {"Level^Door:d12", 13},
               {"entry_\xE9\xE9x7", 32}, {"bench.scr^Level:l123^Door:d123", 40}};
  for (const auto& c : cases)
    EXPECT_EQ(HashEntryName(Str(c.text)), c.hash) << c.text;
}

TEST_F(EntryListsTest, ValueHashesDropTheLowFourBits) {
  // 0x1234 without its low four bits is 0x123, or 291, and 291 modulo 50 is 41. The shift is
  // unsigned, so 0xFFFFFFFF becomes 0x0FFFFFFF.
  EXPECT_EQ(HashEntryValue(0x1234), 41u);
  EXPECT_EQ(HashEntryValue(0xF), 0u);
  EXPECT_EQ(HashEntryValue(0xFFFFFFFF), 0x0FFFFFFFu % 50);
}

TEST_F(EntryListsTest, ABucketNodeLivesInTheRecordBlockAndNamesItsEntry) {
  SetUpBlocks({0, 0, 0, 0, 0, 0x400, 0, 0, 0});
  // Nodes are allocated from the record block, which must be set up and chosen before the first
  // one is added.
  SetRecordMemoryBlock(5);
  const uint32_t out = Scratch(4);
  const uint32_t bucket7 = buckets_ + 7 * 12;
  const uint32_t node = RunRecoverable(0u, [&] {
    AddBucketNode(7, vdk::GuestPtr<BucketArray>(buckets_), 0x1111, vdk::GuestPtr<vdk::be_u32>(out));
    return AddBucketNode(7, vdk::GuestPtr<BucketArray>(buckets_), 0x2222,
                         vdk::GuestPtr<vdk::be_u32>(out))
        .address();
  });
  // Both calls write to the same word, so it holds the index of the second node, whose slot starts
  // 8 bytes into the array.
  EXPECT_EQ(ReadU32(out), 1u);
  EXPECT_EQ(ReadU32(bucket7 + 4), 2u) << "count";
  const uint32_t slots = ReadU32(bucket7);
  EXPECT_EQ(ReadU32(slots + 8), node);
  EXPECT_EQ(ReadU32(slots + 12), 2u) << "in use";
  // A node starts with its slot index and the number of its block, like the items of any slot
  // list, and holds the entry's address at byte 8. The release and the compaction rely on the
  // first two.
  EXPECT_EQ(ReadU32(node), 1u);
  EXPECT_EQ(ReadU8(node + 4), 5u);
  EXPECT_EQ(ReadU32(node + 8), 0x2222u);
  EXPECT_EQ(ReadU32(buckets_ + 6 * 12 + 4), 0u) << "other buckets untouched";

  RunRecoverable([&] { ReleaseBucketArray(vdk::GuestPtr<BucketArray>(buckets_)); });
  EXPECT_EQ(ReadBytes(bucket7, 12), std::vector<uint8_t>(12, 0));
}

TEST_F(EntryListsTest, AFailedNodeAllocationLeavesAReleasedSlot) {
  const uint32_t out = Scratch(4);
  PlantU32(out, 0x7777);
  // The first allocation succeeds and the second fails, so the bucket already has a slot when the
  // node can't be made.
  FailAllocation(2);  // the bucket's slot array, then the node
  RunRecoverable([&] {
    AddBucketNode(3, vdk::GuestPtr<BucketArray>(buckets_), 1, vdk::GuestPtr<vdk::be_u32>(out));
  });
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  const uint32_t bucket3 = buckets_ + 3 * 12;
  const uint32_t slots = ReadU32(bucket3);
  ASSERT_NE(slots, 0u);
  EXPECT_EQ(ReadU32(slots), 0u) << "no item";
  // The slot is left marked as released, not as in use without an item, so a live walk steps over
  // it and the compaction can remove it.
  EXPECT_EQ(ReadU32(slots + 4), 1u) << "released";
  EXPECT_EQ(ReadU32(out), 0x7777u) << "no index handed out";
  RunRecoverable([&] { CompactSlotList(vdk::GuestPtr<SlotList>(bucket3)); });
  EXPECT_EQ(ReadBytes(bucket3, 12), std::vector<uint8_t>(12, 0)) << "the compaction drops it";
}

TEST_F(EntryListsTest, ABucketNumberPastTheArrayIsRefused) {
  const uint32_t out = Scratch(4);
  // The header of a bucket 50 would start here, at 50 * 12 = 600, so a write through the refused
  // number would change this word.
  PlantU32(buckets_ + 600, 0xA5A5A5A5);  // the word after the array
  RunRecoverable([&] {
    AddBucketNode(50, vdk::GuestPtr<BucketArray>(buckets_), 1, vdk::GuestPtr<vdk::be_u32>(out));
  });
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{56});
  EXPECT_EQ(ReadU32(buckets_ + 600), 0xA5A5A5A5u);
}

TEST_F(EntryListsTest, ClearingABucketArrayEmptiesAll50Buckets) {
  // Every bucket gets a count other than zero, b + 1, so a bucket that is missed shows up, the
  // first one included.
  for (uint32_t b = 0; b < 50; ++b)
    PlantU32(buckets_ + 12 * b + 4, b + 1);
  ClearBucketArray(vdk::GuestPtr<BucketArray>(buckets_));
  EXPECT_EQ(ReadBytes(buckets_, 600), std::vector<uint8_t>(600, 0));
}

TEST_F(EntryListsTest, EntryWordsByWordAndByKind) {
  const uint32_t record = Scratch(16);
  const vdk::GuestPtr<EntryRecord> r(record);
  SetEntryWord0(r, 0xA0);
  SetEntryWord1(r, 0xA1);
  SetEntryWord2(r, 0xA2);
  SetEntryWord3(r, 0xA3);
  EXPECT_EQ(ReadU32(record), 0xA0u);
  EXPECT_EQ(ReadU32(record + 4), 0xA1u);
  EXPECT_EQ(ReadU32(record + 8), 0xA2u);
  EXPECT_EQ(ReadU32(record + 12), 0xA3u);
  // Through the guest entries, as other subsystems call them.
  EXPECT_EQ(kGetEntryWord0(r), 0xA0u);
  EXPECT_EQ(kGetEntryWord1(r), 0xA1u);
  EXPECT_EQ(kGetEntryWord2(r), 0xA2u);
  EXPECT_EQ(kGetEntryWord3(r), 0xA3u);
  // Kinds 0 and 1 are crossed: kind 0 gives word 1 and kind 1 gives word 0, while 2 and 3 give the
  // words of their own number. Only the low byte of the kind counts, so 0x100 acts as kind 0.
  // Unknown kinds give 0.
  const struct {
    uint32_t kind;
    uint32_t value;
  } kinds[] = {{0, 0xA1}, {1, 0xA0}, {2, 0xA2}, {3, 0xA3}, {4, 0}, {0x100, 0xA1}, {0xFF, 0}};
  for (const auto& k : kinds) {
    EXPECT_EQ(GetEntryWordByKind(k.kind, r), k.value) << k.kind;
    EXPECT_EQ(kGetEntryWordByKind(k.kind, r), k.value) << k.kind;
  }
  // Setting by kind crosses the first two words in the same way, so 0xB1 goes to word 1 and a
  // value set by kind is read back by the same kind.
  SetEntryWordByKind(0, r, 0xB1);
  SetEntryWordByKind(1, r, 0xB0);
  SetEntryWordByKind(2, r, 0xB2);
  SetEntryWordByKind(3, r, 0xB3);
  EXPECT_EQ(ReadU32(record), 0xB0u);
  EXPECT_EQ(ReadU32(record + 4), 0xB1u);
  EXPECT_EQ(ReadU32(record + 8), 0xB2u);
  EXPECT_EQ(ReadU32(record + 12), 0xB3u);
  const std::vector<uint8_t> before = ReadBytes(record, 16);
  // Setting an unknown kind writes nothing and leaves all 16 bytes of the record as they were.
  SetEntryWordByKind(5, r, 0xEE);
  SetEntryWordByKind(4, r, 0xEE);
  EXPECT_EQ(ReadBytes(record, 16), before);
}

}  // namespace
}  // namespace tavo::script::parser::test
