// The table registry: registering empties a table once, the release frees everything a table
// owns, the per-block release forgets pooled entries and frees the others, the registry's
// compaction renumbers the tables and compacts each, and the reset tears them all down.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The size is 4 + 4 bytes for the first two words, 12 for the entries list and 100 buckets of 12:
// 8 + 12 + 1200 = 1220.
constexpr uint32_t kTableSize = 1220;  // index, caller word, entries, 50 + 50 buckets

class TableRegistryTest : public ParserTest {
 protected:
  uint32_t NewTable() { return Scratch(kTableSize); }
  static vdk::GuestPtr<NamedEntryTable> T(uint32_t table) {
    return vdk::GuestPtr<NamedEntryTable>(table);
  }
  uint32_t Create(uint32_t table, std::string_view name, uint32_t value) {
    return CreateNamedEntry(T(table), Str(name), value, 1).address();
  }
  uint32_t RegistrySlots() const { return ReadU32(kTableRegistryAddress); }
  uint32_t RegistryCount() const { return ReadU32(kTableRegistryAddress + 4); }
  uint32_t RegistryCapacity() const { return ReadU32(kTableRegistryAddress + 8); }
  // A slot takes 8 bytes and its first word is the item, so item 1 is at slots + 8.
  uint32_t RegistryItem(uint32_t i) const { return ReadU32(RegistrySlots() + 8 * i); }
  uint32_t Count(uint32_t list) const { return ReadU32(list + 4); }
  // Entries, value buckets and name buckets share one list header (slots address, then count), so
  // this serves all three. It reads twice: the header for the slots address, then the slot.
  uint32_t Item(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i); }
  // Entries +8, value buckets +20, name buckets +620 (12 bytes each).
  static uint32_t Entries(uint32_t table) { return table + 8; }
  // b must stay below 50: bucket 49 starts at 608 and ends at 620, where the name buckets begin.
  static uint32_t ValueBucket(uint32_t table, uint32_t b) { return table + 20 + 12 * b; }
  static uint32_t NameBucket(uint32_t table, uint32_t b) { return table + 620 + 12 * b; }

  // The table is consistent: every entry's slot index is its slot, and its nodes lead back to it.
  void ExpectConsistent(uint32_t table) {
    const uint32_t entries = Entries(table);
    // Call this only when the entries have no holes, as after a compaction. An empty slot reads as
    // 0, and the assertion then ends this helper but not the calling test.
    for (uint32_t i = 0; i < Count(entries); ++i) {
      const uint32_t e = Item(entries, i);
      ASSERT_NE(e, 0u) << "slot " << i;
      EXPECT_EQ(ReadU32(e), i);
      // An entry keeps its name bucket at +16 and its node's slot in that bucket at +20. The node
      // keeps its own slot at +0 and the entry's address at +8, so a move that updates only one
      // side shows up here.
      const uint32_t name_bucket = ReadU32(e + 16);
      const uint32_t name_node = Item(NameBucket(table, name_bucket), ReadU32(e + 20));
      EXPECT_EQ(ReadU32(name_node + 8), e);
      EXPECT_EQ(ReadU32(name_node), ReadU32(e + 20));
      const uint32_t value_bucket = ReadU32(e + 24);
      // An entry with a bucket number of 50 or more has no value node to check; bucket 50 would
      // already be name bucket 0 (20 + 600 = 620).
      if (value_bucket < 50) {
        const uint32_t value_node = Item(ValueBucket(table, value_bucket), ReadU32(e + 28));
        EXPECT_EQ(ReadU32(value_node + 8), e);
      }
    }
  }
};

TEST_F(TableRegistryTest, RegisteringEmptiesATableOnceAndRecordsItsSlot) {
  const uint32_t a = NewTable();
  const uint32_t b = NewTable();
  PlantU32(b + 8, 0x12345678);  // earlier contents: forgotten, not freed
  PlantU32(b + 12, 3);
  PlantU32(b + 620 + 4, 9);
  RegisterNamedEntryTable(T(a));
  RegisterNamedEntryTable(T(b));
  EXPECT_EQ(RegistryCount(), 2u);
  EXPECT_EQ(RegistryItem(1), b);
  EXPECT_EQ(ReadU32(b), 1u) << "registry index";
  // The comparison starts at +8 because the first word now holds the registry index.
  EXPECT_EQ(ReadBytes(b + 8, kTableSize - 8), std::vector<uint8_t>(kTableSize - 8, 0));

  // This entry is the witness: if the second registration emptied the table, the count below would
  // be 0 instead of 1.
  Create(b, "kept", 5);
  RegisterNamedEntryTable(T(b));  // again: ignored, nothing cleared
  EXPECT_EQ(RegistryCount(), 2u);
  EXPECT_EQ(Count(Entries(b)), 1u);

  const uint32_t slot = Scratch(4);
  // A value that is no valid slot here, so the 1 read back must have been written by the call.
  PlantU32(slot, 0xEEEE);
  EXPECT_EQ(FindRegisteredTable(T(b), vdk::GuestPtr<vdk::be_u32>(slot)), 1u);
  EXPECT_EQ(ReadU32(slot), 1u);
  EXPECT_EQ(FindRegisteredTable(T(NewTable()), vdk::GuestPtr<vdk::be_u32>(slot)), 0u);
  EXPECT_EQ(ReadU32(slot), 1u) << "nothing written when not found";
  // The result is a found flag, not the slot: a is in slot 0 and still gives 1. The slot pointer
  // may be null.
  EXPECT_EQ(FindRegisteredTable(T(a), {}), 1u);
}

TEST_F(TableRegistryTest, AFailedRegistrationLeavesTheTableUnregistered) {
  const uint32_t a = NewTable();
  FailAllocation(1);
  RegisterNamedEntryTable(T(a));
  // 18 is the code raised when an allocation fails.
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(FindRegisteredTable(T(a), {}), 0u);
  // A depth of -1 means the failed call left no recovery context open.
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(TableRegistryTest, ReleasingATableFreesItsContentsAndUnregistersIt) {
  const uint32_t a = NewTable();
  const uint32_t b = NewTable();
  RegisterNamedEntryTable(T(a));
  RegisterNamedEntryTable(T(b));
  Create(b, "one", 0x10);
  Create(b, "two", 0x20);
  ReleaseNamedEntryTable(T(b));
  EXPECT_EQ(FindRegisteredTable(T(b), {}), 0u);
  EXPECT_EQ(RegistryCount(), 1u) << "the top slot was given back";
  EXPECT_EQ(ReadBytes(b + 8, kTableSize - 8), std::vector<uint8_t>(kTableSize - 8, 0));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TableRegistryTest, ReleasingAnUnregisteredTableStillReleasesItsLists) {
  const uint32_t a = NewTable();
  const uint32_t loose = NewTable();
  RegisterNamedEntryTable(T(a));
  RegisterNamedEntryTable(T(loose));
  Create(loose, "x", 1);
  // Taken out of the registry by hand: slot 1 released, the count back at 1.
  PlantU32(RegistrySlots() + 8, 0);
  // This is the second word of slot 1 (8 + 4); the line above cleared its first word, the table's
  // address.
  PlantU32(RegistrySlots() + 12, 1);
  PlantU32(kTableRegistryAddress + 4, 1);
  ReleaseNamedEntryTable(T(loose));
  EXPECT_EQ(RegistryCount(), 1u);
  EXPECT_EQ(RegistryItem(0), a);
  EXPECT_EQ(ReadBytes(loose + 8, kTableSize - 8), std::vector<uint8_t>(kTableSize - 8, 0));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TableRegistryTest, ReleasingAPooledBlockForgetsItsEntriesAndCompactionRenumbers) {
  SetUpBlocks({0, 0, 0x4000, 0, 0, 0, 0, 0, 0});
  const uint32_t table = NewTable();
  RegisterNamedEntryTable(T(table));
  // The block set here applies to the entries created after it, so block 2's entry lands in slot
  // 1, between two entries of block 0.
  SetNamedEntryMemoryBlock(0);
  Create(table, "a0", 0x100);
  SetNamedEntryMemoryBlock(2);
  const uint32_t pooled = Create(table, "b2", 0x200);
  SetNamedEntryMemoryBlock(0);
  const uint32_t last = Create(table, "c0", 0x300);

  RunRecoverable([] {
    // The table lets go of block 2's entries before their pool is destroyed, or it would be left
    // pointing into freed memory. Compaction comes last, to close the hole.
    ReleaseRegistryBlocks(2, 2);
    DestroyMemoryBlockPools(2, 2);
    CompactTableRegistry();
  });
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Count(Entries(table)), 2u);
  // Slots a0, b2, c0 become a0, hole, c0 and then a0, c0, so the index stored in c0 goes from 2 to
  // 1.
  EXPECT_EQ(Item(Entries(table), 1), last) << "the last entry moved into the hole";
  EXPECT_NE(Item(Entries(table), 0), pooled);
  ExpectConsistent(table);
}

TEST_F(TableRegistryTest, ReleasingABlockWithoutAPoolFreesItsEntriesOneByOne) {
  const uint32_t table = NewTable();
  RegisterNamedEntryTable(T(table));
  SetNamedEntryMemoryBlock(4);
  Create(table, "a4", 0x100);
  SetNamedEntryMemoryBlock(0);
  Create(table, "b0", 0x200);
  SetNamedEntryMemoryBlock(4);
  Create(table, "c4", 0x300);
  RunRecoverable([] {
    // Both ends of the range count, as the 2, 2 of the previous test shows. Block 4 is inside 3 to
    // 5 and block 0 is not, so only b0 stays and moves from slot 1 to slot 0.
    ReleaseRegistryBlocks(3, 5);
    CompactTableRegistry();
  });
  EXPECT_EQ(Count(Entries(table)), 1u);
  ExpectConsistent(table);
  EXPECT_EQ(ReadString(ReadU32(Item(Entries(table), 0) + 8)), "b0");
  // Freed through the general allocator: the checking heap's accounting stays clean (TearDown).
}

TEST_F(TableRegistryTest, TheRegistrysCompactionRenumbersTheTables) {
  const uint32_t a = NewTable();
  const uint32_t b = NewTable();
  const uint32_t c = NewTable();
  for (const uint32_t t : {a, b, c})
    RegisterNamedEntryTable(T(t));
  // Table a is in slot 0, below the top, so its release leaves a hole for the compaction to fill.
  ReleaseNamedEntryTable(T(a));
  RunRecoverable([] { CompactTableRegistry(); });
  EXPECT_EQ(RegistryCount(), 2u);
  EXPECT_EQ(RegistryCapacity(), 2u);
  // The last table fills the hole: hole, b, c becomes c, b. Table order is therefore not kept, and
  // c's stored index must change from 2 to 0.
  EXPECT_EQ(RegistryItem(0), c);
  EXPECT_EQ(RegistryItem(1), b);
  EXPECT_EQ(ReadU32(c), 0u);
  EXPECT_EQ(ReadU32(b), 1u);
}

TEST_F(TableRegistryTest, TheResetEmptiesEveryTableAndTheRegistry) {
  std::vector<uint32_t> tables;
  for (int i = 0; i < 3; ++i) {
    tables.push_back(NewTable());
    RegisterNamedEntryTable(T(tables.back()));
    Create(tables.back(), "e" + std::to_string(i), 0x10 * i);
  }
  RunRecoverable([] { ResetTableRegistry(); });
  // The twelve bytes are the registry's slots address, count and capacity.
  EXPECT_EQ(ReadBytes(kTableRegistryAddress, 12), std::vector<uint8_t>(12, 0));
  // The tables are the test's own scratch memory, so they can still be read after the reset; it
  // empties their lists.
  for (const uint32_t t : tables)
    EXPECT_EQ(ReadBytes(t + 8, kTableSize - 8), std::vector<uint8_t>(kTableSize - 8, 0));
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace tavo::script::parser::test
