// Named-entry tables: lookups by name (through the guest entry) and by value, creating, binding
// and deleting entries, the compaction, and allocation failures that leave the table whole.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/named/entries.h"
#include "script_parser_named_entry_checks.h"

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kPlaceholder = 0x12345678;

class ParserNamedEntriesTest : public NamedEntryTableTest {
 protected:
  uint32_t Find(std::string_view name) {
    return kFindNamedEntry(table(), Str(name)).address();  // through the function table
  }
  uint32_t ByValue(uint32_t value) { return FindEntryByValue(table(), value).address(); }
  uint32_t Create(std::string_view name, uint32_t value, uint32_t hashed) {
    return CreateNamedEntry(table(), Str(name), value, hashed).address();
  }
  uint32_t Set(std::string_view name, uint32_t value) {
    return SetNamedEntryValue(table(), Str(name), value).address();
  }
  uint32_t FindOrCreate(std::string_view name) {
    return FindOrCreateNamedEntry(table(), Str(name)).address();
  }
  void Delete(uint32_t entry) { DeleteNamedEntry(table(), vdk::GuestPtr<NamedEntry>(entry)); }
};

TEST_F(ParserNamedEntriesTest, ACreatedEntryHoldsItsFieldsAndLivesInItsBuckets) {
  SetNamedEntryMemoryBlock(3);  // not set up: the general allocator, recorded as 3
  const struct {
    const char* name;
    uint32_t value;
    uint32_t hashed;
    uint32_t name_bucket;
    uint32_t value_bucket;
  } cases[] = {
      {"a", 0x1234, 1, 47, 41},         {"ABC", 0x1234, 1, 16, 41}, {"", 5, 0, 0, kNoBucket},
      {"\xE9", 0x10, 2, 23, kNoBucket}, {"Abc", 0x320, 1, 16, 0},  // 0x320 >> 4 = 50
  };
  uint32_t slot = 0;
  for (const auto& c : cases) {
    const uint32_t entry = Create(c.name, c.value, c.hashed);
    ASSERT_NE(entry, 0u) << c.name;
    EXPECT_EQ(ReadU32(entry), slot) << c.name;
    EXPECT_EQ(ReadU8(entry + 4), 3) << c.name;
    EXPECT_EQ(EntryName(entry), c.name);
    EXPECT_NE(ReadU32(entry + 8), 0u);
    EXPECT_EQ(ReadU32(entry + 12), c.value) << c.name;
    EXPECT_EQ(ReadU32(entry + 16), c.name_bucket) << c.name;
    EXPECT_EQ(ReadU32(entry + 24), c.value_bucket) << c.name;
    EXPECT_EQ(ReadU32(entry + 32), c.hashed) << c.name;
    EXPECT_EQ(ReadBytes(entry + 36, 16), std::vector<uint8_t>(16, 0)) << c.name;
    // The name node, in the entry's block.
    const uint32_t node = SlotItem(NameBucket(c.name_bucket), ReadU32(entry + 20));
    EXPECT_EQ(ReadU32(node + 8), entry);
    EXPECT_EQ(ReadU8(node + 4), 3);
    ++slot;
  }
  EXPECT_EQ(Count(Entries()), 5u);
  EXPECT_EQ(Capacity(Entries()), 100u);
  EXPECT_EQ(Count(NameBucket(16)), 2u);  // ABC and Abc
  EXPECT_EQ(Count(ValueBucket(41)), 2u);
  EXPECT_EQ(ReadU8(kMemoryStateAddress + 5), 0) << "the record block is put back";
  EXPECT_EQ(Problems(), "");
}

TEST_F(ParserNamedEntriesTest, NamesMatchIgnoringTheCaseOfAsciiLettersOnly) {
  const uint32_t alpha = Create("Alpha", 1, 1);
  const uint32_t accented = Create("caf\xE9", 2, 1);
  const struct {
    const char* name;
    uint32_t expected;
  } cases[] = {
      {"Alpha", alpha},      {"ALPHA", alpha},      {"alpha", alpha}, {"Alph", 0}, {"Alphas", 0},
      {"caf\xE9", accented}, {"CAF\xE9", accented}, {"caf\xC9", 0},   {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Find(c.name), c.expected) << c.name;
  // No name or no table: nothing is found, nothing is read at address 0.
  EXPECT_EQ(kFindNamedEntry(table(), 0).address(), 0u);
  EXPECT_EQ(kFindNamedEntry(vdk::GuestPtr<NamedEntryTable>(), Str("Alpha")).address(), 0u);
  EXPECT_EQ(FindEntryByValue(vdk::GuestPtr<NamedEntryTable>(), 1).address(), 0u);
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(ParserNamedEntriesTest, DuplicateNamesAndValuesFindTheOneInTheLowerSlot) {
  const uint32_t first = Create("Door", 0x40, 1);
  const uint32_t second = Create("DOOR", 0x40, 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(Find("door"), first);
  EXPECT_EQ(ByValue(0x40), first);
  Delete(first);
  EXPECT_EQ(Find("door"), second);
  EXPECT_EQ(ByValue(0x40), second);
  EXPECT_EQ(Problems(), "");
}

TEST_F(ParserNamedEntriesTest, PlaceholderEntriesAreFoundByNameOnly) {
  const uint32_t entry = FindOrCreate("Gate");
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadU32(entry + 12), kPlaceholder);
  EXPECT_EQ(ReadU32(entry + 24), kNoBucket);
  EXPECT_EQ(ReadU32(entry + 32), 0u);
  EXPECT_EQ(FindOrCreate("GATE"), entry);
  EXPECT_EQ(Count(Entries()), 1u);
  EXPECT_EQ(ByValue(kPlaceholder), 0u);
  // Value bucket of 0x12345678: (0x12345678 >> 4) mod 50 = 19088743 mod 50 = 43.
  EXPECT_EQ(Count(ValueBucket(43)), 0u);
  EXPECT_EQ(Problems(), "");
}

TEST_F(ParserNamedEntriesTest, BindingAValueRelinksTheEntryByItsNewValue) {
  const uint32_t entry = FindOrCreate("Lamp");
  EXPECT_EQ(Set("lamp", 0x1234), entry);  // a placeholder: no node released, one added
  EXPECT_EQ(ReadU32(entry + 12), 0x1234u);
  EXPECT_EQ(ReadU32(entry + 24), 41u);
  EXPECT_EQ(ReadU32(entry + 32), 1u);
  EXPECT_EQ(ByValue(0x1234), entry);

  // Rebinding: the old node's slot is released (the top one, so the count drops), a new one
  // added in the new value's bucket; the old value finds nothing.
  EXPECT_EQ(Set("LAMP", 0x20), entry);
  EXPECT_EQ(Count(ValueBucket(41)), 0u);
  EXPECT_EQ(ReadU32(entry + 24), 2u);
  EXPECT_EQ(ByValue(0x1234), 0u);
  EXPECT_EQ(ByValue(0x20), entry);

  // The same value again: a new node at the end of the bucket.
  const uint32_t other = Set("Torch", 0x20);  // missing: made value-hashed
  EXPECT_NE(other, entry);
  EXPECT_EQ(ReadU32(other + 32), 1u);
  EXPECT_EQ(Set("Lamp", 0x20), entry);
  EXPECT_EQ(Count(ValueBucket(2)), 3u);
  EXPECT_EQ(SlotState(ValueBucket(2), 0), 1u);
  EXPECT_EQ(ReadU32(entry + 28), 2u);
  EXPECT_EQ(ByValue(0x20), other);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Problems(), "");
}

TEST_F(ParserNamedEntriesTest, DeletingReleasesSlotsAndLowersOnlyTopCounts) {
  // Three names of bucket 47 (a, A and their kin hash alike).
  const uint32_t a = Create("a", 0x1234, 1);
  const uint32_t b = Create("A", 0x1234, 1);
  const uint32_t c = FindOrCreate("Q");  // a placeholder: no value node
  (void)c;
  Delete(a);  // middle-free: a released slot stays at the bottom
  EXPECT_EQ(Count(NameBucket(47)), 2u);
  EXPECT_EQ(SlotState(NameBucket(47), 0), 1u);
  EXPECT_EQ(SlotItem(NameBucket(47), 0), 0u);
  EXPECT_EQ(Count(ValueBucket(41)), 2u);
  EXPECT_EQ(Count(Entries()), 3u);
  EXPECT_EQ(Find("a"), b);

  Delete(c);  // the top entry slot: the count drops by one; no value bucket touched
  EXPECT_EQ(Count(Entries()), 2u);
  EXPECT_EQ(Find("Q"), 0u);
  Delete(b);  // the top slot again; the released one below stays until compaction
  EXPECT_EQ(Count(Entries()), 1u);
  EXPECT_EQ(Count(NameBucket(47)), 1u);
  EXPECT_EQ(Count(ValueBucket(41)), 1u);
  EXPECT_EQ(Find("a"), 0u);
  Delete(b);  // deleted already: nothing happens
  EXPECT_EQ(Count(Entries()), 1u);
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(Problems(), "");
}

TEST_F(ParserNamedEntriesTest, CompactionMovesTopNodesIntoHolesAndKeepsNodeIndicesInStep) {
  // Values 0x70, 0x390 and 0x6B0 all hash to value bucket 7 (7, 57 and 107 mod 50).
  const uint32_t p = Create("P", 0x70, 1);
  const uint32_t q = Create("Q", 0x390, 1);
  const uint32_t r = Create("R", 0x6B0, 1);
  (void)q;
  Delete(p);
  EXPECT_EQ(Count(ValueBucket(7)), 3u);
  CompactNamedEntryTable(table());
  EXPECT_EQ(Count(ValueBucket(7)), 2u);
  EXPECT_EQ(Capacity(ValueBucket(7)), 2u);
  EXPECT_EQ(ReadU32(r + 28), 0u);
  EXPECT_EQ(ReadU32(q + 28), 1u);
  EXPECT_EQ(ReadU32(SlotItem(ValueBucket(7), 0)), 0u);  // R's node renumbered
  EXPECT_EQ(ReadU32(SlotItem(ValueBucket(7), 0) + 8), r);
  // Entries: R moved into P's slot.
  EXPECT_EQ(Count(Entries()), 2u);
  EXPECT_EQ(ReadU32(r), 0u);
  EXPECT_EQ(ReadU32(q), 1u);
  EXPECT_EQ(Problems(), "");

  const std::vector<uint8_t> before = ReadBytes(table_, kTableSize);
  CompactNamedEntryTable(table());
  EXPECT_EQ(ReadBytes(table_, kTableSize), before) << "a second compaction changes nothing";
  EXPECT_EQ(Find("r"), r);
  EXPECT_EQ(ByValue(0x6B0), r);
}

TEST_F(ParserNamedEntriesTest, CompactingATableWithoutEntriesFreesEveryArray) {
  std::vector<uint32_t> made;
  for (int i = 0; i < 120; ++i)
    made.push_back(Create("n" + std::to_string(i), static_cast<uint32_t>(i) * 16, i % 2));
  EXPECT_EQ(Capacity(Entries()), 200u);
  for (uint32_t entry : made)
    Delete(entry);
  CompactNamedEntryTable(table());
  EXPECT_EQ(ReadBytes(table_ + 8, kTableSize - 8), std::vector<uint8_t>(kTableSize - 8, 0));
  EXPECT_EQ(ErrorCode(), 0u);
}

TEST_F(ParserNamedEntriesTest, ManyEntriesStayConsistentThroughDeletesAndCompactions) {
  std::vector<uint32_t> made;
  for (uint32_t i = 0; i < 300; ++i) {
    made.push_back(i % 3 == 0 ? FindOrCreate("k" + std::to_string(i))
                              : Set("k" + std::to_string(i), i * 7));
  }
  for (uint32_t i = 0; i < 300; i += 4)
    Delete(made[i]);
  for (uint32_t i = 1; i < 300; i += 8)
    Set("K" + std::to_string(i), i);
  EXPECT_EQ(Problems(), "");
  CompactNamedEntryTable(table());
  EXPECT_EQ(Problems(), "");
  EXPECT_EQ(LiveEntries().size(), 225u);
  for (uint32_t i = 0; i < 300; ++i) {
    EXPECT_EQ(Find("k" + std::to_string(i)), i % 4 == 0 ? 0u : made[i]) << i;
  }
  EXPECT_EQ(ByValue(9), made[9]);
}

TEST_F(ParserNamedEntriesTest, AnAllocationFailureAtEachStepLeavesTheTableWhole) {
  Create("Kept", 0x50, 1);
  // Creating a value-hashed entry allocates the record, the value node, the name copy and the
  // name node (the arrays exist already for the first two, not for the last buckets).
  uint32_t failed_steps = 0;
  for (uint32_t nth = 1; nth <= 8; ++nth) {
    errors_.clear();
    FailAllocation(nth);
    const uint32_t entry = Create("New", 0x1234, 1);
    FailAllocation(0);
    if (entry != 0) {
      Delete(entry);
      CompactNamedEntryTable(table());
      break;
    }
    ++failed_steps;
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18}) << nth;
    EXPECT_EQ(RecoveryDepth(), -1);
    EXPECT_EQ(Problems(), "") << "failure at allocation " << nth;
    EXPECT_EQ(Find("new"), 0u);
    EXPECT_EQ(ReadU8(kMemoryStateAddress + 5), 0) << "record block put back";
    CompactNamedEntryTable(table());
    EXPECT_EQ(Problems(), "");
  }
  EXPECT_GE(failed_steps, 4u);
  EXPECT_EQ(Find("kept"), ReadU32(ReadU32(Entries())));
  EXPECT_EQ(Problems(), "");
}

}  // namespace
}  // namespace tavo::script::parser::test
