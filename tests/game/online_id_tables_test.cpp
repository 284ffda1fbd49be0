// Id tables (sorted 8-byte entries): the halving lower bound, unique insertion, insertion of
// copies with growth, the byte-keyed table's removal; the short-id address map's subscript and
// the name map's order.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/containers/byte_keyed_table.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace collections = tavo::online::collections;
namespace containers = tavo::online::containers;
namespace strings = tavo::online::strings;
namespace core = tavo::online::core_runtime;

// The three header words sit at +0, +4 and +8. Entries run from first up to last, and the room
// from last up to end is free. An entry is 8 bytes: the id at +0, one or two bytes wide, and the
// object word at +4.
constexpr uint32_t kTable = 0x82600000;  // {first, last, end of storage}
constexpr uint32_t kEntry = 0x82600100;
constexpr uint32_t kMap = 0x82600200;

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;  // {id, object}

// Fixture for tables whose header is planted at kTable and whose entries live in framework
// storage. The helpers read the header again on each call, so they keep working after an insertion
// has moved the entries. The tree map tests use kMap instead and leave the header word at zero.
class OnlineContainersIdTablesTest : public OnlineTest {
 protected:
  // Releases whatever storage the header names at the end of the test, which after growth is not
  // the block MakeTable allocated. A zero first word means that the test made no table.
  void TearDown() override {
    if (ReadU32(kTable) != 0)
      core::FrameworkRelease(ReadU32(kTable), core::AllocationCategory::kContainer);
    OnlineTest::TearDown();
  }
  // A table in container storage of `capacity` entries holding `entries`.
  void MakeTable(uint32_t capacity, const Entries& entries, bool byte_ids) {
    // The category has to match the one given at release, in TearDown and in the removal test.
    const uint32_t storage =
        core::FrameworkAllocate(capacity * 8, core::AllocationCategory::kContainer);
    ASSERT_NE(storage, 0u);
    PlantU32(kTable, storage);
    // Needs entries.size() <= capacity, and ids already ascending for the lookups to work. With
    // capacity 4 and three entries, last is storage + 24 and end is storage + 32, leaving room for
    // one more.
    PlantU32(kTable + 4, storage + static_cast<uint32_t>(entries.size()) * 8);
    PlantU32(kTable + 8, storage + capacity * 8);
    for (uint32_t i = 0; i < entries.size(); ++i)
      PlantEntry(storage + i * 8, entries[i], byte_ids);
  }
  void PlantEntry(uint32_t at, std::pair<uint32_t, uint32_t> entry, bool byte_ids) {
    // The whole first word is cleared before the id goes in at its own width, so the bytes behind
    // a one-byte or two-byte id are zero and not left from an earlier entry.
    PlantU32(at, 0);
    if (byte_ids) {
      PlantU8(at, static_cast<uint8_t>(entry.first));
    } else {
      PlantU16(at, static_cast<uint16_t>(entry.first));
    }
    PlantU32(at + 4, entry.second);
  }
  // Stops at last, not at the end of storage, so free room does not show up in comparisons.
  // `byte_ids` must match the width the entries were planted with.
  Entries Read(bool byte_ids) {
    Entries out;
    for (uint32_t at = ReadU32(kTable); at < ReadU32(kTable + 4); at += 8)
      out.push_back({byte_ids ? ReadU8(at) : ReadU16(at), ReadU32(at + 4)});
    return out;
  }
  // Computed from the current first word: called after a growth, it gives a position in the new
  // storage. At(count) equals last.
  uint32_t At(uint32_t index) { return ReadU32(kTable) + 8 * index; }
};

// Ids arrive as 9, 3, 5 and again 5, so the cases are an empty table, an insertion in front, one
// in the middle and a refused duplicate. Capacity 4 is enough for the three entries kept.
TEST_F(OnlineContainersIdTablesTest, UniqueInsertionKeepsTheIdsAscendingAndOnce) {
  MakeTable(4, {}, false);
  PlantEntry(kEntry, {9, 0x90}, false);
  auto [at, inserted] = collections::ShortIdTableInsertUnique(kTable, kEntry);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(at, At(0));  // an empty table: the first position
  PlantEntry(kEntry, {3, 0x30}, false);
  collections::ShortIdTableInsertUnique(kTable, kEntry);
  PlantEntry(kEntry, {5, 0x50}, false);
  std::tie(at, inserted) = collections::ShortIdTableInsertUnique(kTable, kEntry);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(at, At(1));  // between 3 and 9
  PlantEntry(kEntry, {5, 0x55}, false);
  std::tie(at, inserted) = collections::ShortIdTableInsertUnique(kTable, kEntry);
  EXPECT_FALSE(inserted);  // another object, the same id
  EXPECT_EQ(at, At(1));
  // The object of id 5 is still 0x50: a refused insertion does not overwrite it with 0x55.
  EXPECT_EQ(Read(false), (Entries{{3, 0x30}, {5, 0x50}, {9, 0x90}}));

  EXPECT_EQ(collections::ShortIdTableFind(kTable, 9), At(2));
  EXPECT_EQ(collections::ShortIdTableFind(kTable, 4), ReadU32(kTable + 4));   // absent
  EXPECT_EQ(collections::ShortIdTableFind(kTable, 10), ReadU32(kTable + 4));  // above all
  // Among 3, 5 and 9 the lower bound of 4 is the entry of 5, where 4 would be inserted, while the
  // find above answers last for the same id.
  EXPECT_EQ(collections::ShortIdTableLowerBound(kTable, 4), At(1));
  EXPECT_EQ(collections::ShortIdTableFind(kTable, 0xFFFF), ReadU32(kTable + 4));
}

TEST_F(OnlineContainersIdTablesTest, AFullTableGrowsByHalfAndAnswersThePositionInTheNewStorage) {
  MakeTable(2, {{1, 0x10}, {9, 0x90}}, true);
  // Kept just to be compared with the new address; after the insertion the entries are read
  // through the header.
  const uint32_t old_storage = ReadU32(kTable);
  PlantEntry(kEntry, {5, 0x50}, true);
  const auto [at, inserted] = containers::InsertByteKeyedEntry(kTable, kEntry);
  EXPECT_TRUE(inserted);
  EXPECT_NE(ReadU32(kTable), old_storage);
  EXPECT_EQ(at, At(1));
  EXPECT_EQ(ReadU32(kTable + 8) - ReadU32(kTable), 3u * 8);  // 2 + 1, the need being 3
  EXPECT_EQ(Read(true), (Entries{{1, 0x10}, {5, 0x50}, {9, 0x90}}));
  // Keys compare unsigned: 0x90 after 0x10.
  PlantEntry(kEntry, {0x90, 0x900}, true);
  containers::InsertByteKeyedEntry(kTable, kEntry);
  PlantEntry(kEntry, {0x10, 0x100}, true);
  containers::InsertByteKeyedEntry(kTable, kEntry);
  // As signed bytes 0x90 would be -112 and come first; unsigned it is 144 and follows 0x10, which
  // is 16.
  EXPECT_EQ(Read(true), (Entries{{1, 0x10}, {5, 0x50}, {9, 0x90}, {0x10, 0x100}, {0x90, 0x900}}));
  EXPECT_EQ(ReadU32(kTable + 8) - ReadU32(kTable), 6u * 8);  // 3 + 1 = 4, then 4 + 2 = 6
}

// The cases remove a middle entry, the last entry and a key that is absent. The result is 1 when
// an entry was removed and 0 when none matched.
TEST_F(OnlineContainersIdTablesTest, RemovalMovesTheLaterEntriesForwardAndKeepsTheStorage) {
  struct Case {
    uint32_t key;
    uint32_t result;
    Entries after;
  };
  const std::vector<Case> cases{
      {5, 1, {{1, 0x10}, {9, 0x90}}},
      {9, 1, {{1, 0x10}, {5, 0x50}}},
      {3, 0, {{1, 0x10}, {5, 0x50}, {9, 0x90}}},
  };
  for (const Case& c : cases) {
    // MakeTable overwrites the header, so the storage of the previous case is released first or
    // its address would be lost. On the first pass the word is still zero.
    if (ReadU32(kTable) != 0)
      core::FrameworkRelease(ReadU32(kTable), core::AllocationCategory::kContainer);
    MakeTable(4, {{1, 0x10}, {5, 0x50}, {9, 0x90}}, true);
    const uint32_t storage_end = ReadU32(kTable + 8);
    EXPECT_EQ(containers::RemoveByteKeyedEntry(kTable, static_cast<uint8_t>(c.key)), c.result);
    EXPECT_EQ(Read(true), c.after);
    // Removal moves last back by 8 bytes but leaves end alone, so the capacity stays at four
    // entries.
    EXPECT_EQ(ReadU32(kTable + 8), storage_end);
  }
  // Works on the table the last case left; each case keeps key 1, so the first call finds it and
  // the second does not.
  EXPECT_EQ(containers::RemoveByteKeyedEntry(kTable, 1), 1u);
  EXPECT_EQ(containers::RemoveByteKeyedEntry(kTable, 1), 0u);  // twice: 1, then 0
  core::FrameworkRelease(ReadU32(kTable), core::AllocationCategory::kContainer);
  MakeTable(1, {}, true);
  // The table has storage for one entry but first equals last, so whatever bytes lie in that free
  // entry must not be taken for key 0.
  EXPECT_EQ(containers::RemoveByteKeyedEntry(kTable, 0), 0u);  // empty
  EXPECT_EQ(containers::FindByteKeyedEntry(kTable, 0), ReadU32(kTable + 4));
}

TEST_F(OnlineContainersIdTablesTest, InsertingCopiesAtAPositionMovesTheRestUp) {
  MakeTable(3, {{1, 0x10}, {9, 0x90}}, false);
  PlantEntry(kEntry, {4, 0x40}, false);
  // Two entries plus three copies need 5 places. Growing 3 by half gives just 4, so the need
  // decides the new capacity. At(1) is worked out before the call and names the old storage; the
  // answer names the new one.
  const uint32_t at = collections::IdTableInsertCopies(kTable, At(1), 3, kEntry);
  EXPECT_EQ(at, At(1));
  EXPECT_EQ(Read(false), (Entries{{1, 0x10}, {4, 0x40}, {4, 0x40}, {4, 0x40}, {9, 0x90}}));
  // A copy of an entry of the table itself, at the end.
  // The table is full (5 of 5): it grows, and the answer is in the new storage.
  const uint32_t placed = collections::IdTableInsert(kTable, ReadU32(kTable + 4), At(0));
  EXPECT_EQ(placed, At(5));
  EXPECT_EQ(ReadU32(kTable + 8) - ReadU32(kTable), 7u * 8);  // 5 + 2
  // The source was At(0), inside the storage being replaced, so its value has to survive the move
  // to arrive here as {1, 0x10}.
  EXPECT_EQ(Read(false).back(), (std::pair<uint32_t, uint32_t>{1, 0x10}));
  // A position that is no entry of the table is refused.
  const Entries before = Read(false);
  // At(1) + 2 lies inside an entry, not at a multiple of 8 from first. The next call's last + 8 is
  // within the 7-entry storage but beyond the six entries in use. Both answer last, which by
  // itself is a valid place to insert.
  EXPECT_EQ(collections::IdTableInsert(kTable, At(1) + 2, kEntry), ReadU32(kTable + 4));
  EXPECT_EQ(collections::IdTableInsert(kTable, ReadU32(kTable + 4) + 8, kEntry),
            ReadU32(kTable + 4));
  EXPECT_EQ(Read(false), before);
}

TEST_F(OnlineContainersIdTablesTest, TheShortIdAddressSubscriptMakesOneEntryOnce) {
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  const uint32_t made = collections::ShortIdAddressMapSubscript(kMap, 7);
  ASSERT_NE(made, strings::TreeEnd(kMap));
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  // The element starts 16 bytes into the node: the id at +0, then family, port and address from
  // +4.
  const uint32_t element = made + 16;
  EXPECT_EQ(ReadU16(element), 7u);
  EXPECT_EQ(ReadU16(element + 4), 2u);  // family 2
  EXPECT_EQ(ReadU16(element + 6), 0u);  // port 0
  EXPECT_EQ(ReadU32(element + 8), 0u);  // address 0
  // Port 80 serves as a mark: a second subscript with id 7 must return the same node and not put
  // the default port 0 back.
  PlantU16(element + 6, 80);
  EXPECT_EQ(collections::ShortIdAddressMapSubscript(kMap, 7), made);
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  EXPECT_EQ(ReadU16(element + 6), 80u);
  // The ids come unsorted, so neither end of the tree is simply the first or last one made. Read
  // as signed, 0xFFFF would be -1 and end up leftmost.
  for (uint16_t id : {3, 0xFFFF, 1, 5})
    collections::ShortIdAddressMapSubscript(kMap, id);
  EXPECT_EQ(ReadU32(kMap + 4), 5u);
  EXPECT_EQ(ReadU16(ReadU32(ReadU32(kMap)) + 16), 1u);           // leftmost: the smallest id
  EXPECT_EQ(ReadU16(ReadU32(ReadU32(kMap) + 8) + 16), 0xFFFFu);  // rightmost: the largest
  collections::ContainerTreeDestroy(kMap);
}

TEST_F(OnlineContainersIdTablesTest, TheNameMapOrdersByTheStringOrderWithNullAsEmpty) {
  // One buffer is rewritten for each name while kName keeps pointing at it, so the map can hold
  // distinct keys just by copying the characters.
  constexpr uint32_t kText = 0x82601000;
  constexpr uint32_t kName = 0x82601100;  // a FrameworkString word holding kText
  constexpr uint32_t kNullName = 0x82601104;
  PlantU32(kName, kText);
  PlantU32(kNullName, 0);
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  for (const char* name : {"b", "a", "c"}) {
    PlantString(kText, name);
    EXPECT_TRUE(collections::NameMapInsert(kMap, kName, name[0]).second);
  }
  PlantString(kText, "a");
  EXPECT_FALSE(collections::NameMapInsert(kMap, kName, 0).second);
  EXPECT_TRUE(collections::NameMapInsert(kMap, kNullName, 0x4E).second);  // the null name
  PlantString(kText, "");
  EXPECT_FALSE(collections::NameMapInsert(kMap, kName, 0).second);  // "" is the null name's key

  // In order: null, a, b, c (the walk by successors is the tree search's: lower bounds).
  std::vector<std::string> order;
  for (const char* name : {"", "a", "b", "c"}) {
    PlantString(kText, name);
    const uint32_t node = collections::NameMapFind(kMap, kName);
    ASSERT_NE(node, strings::TreeEnd(kMap));
    // The node's string word is read directly, to tell a stored null from a pointer to an empty
    // string. Looking up "" finds the node inserted with the null name.
    const uint32_t chars = ReadU32(node + 16);
    order.push_back(chars == 0 ? "(null)" : ReadString(chars));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"(null)", "a", "b", "c"}));
  // The value at +20 is still 0x4E, so the refused insertion of "" with value 0 changed nothing.
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(kMap)) + 20), 0x4Eu);  // leftmost: the null name
  EXPECT_EQ(ReadString(ReadU32(ReadU32(ReadU32(kMap) + 8) + 16)), "c");
  PlantString(kText, "b");
  EXPECT_NE(ReadU32(collections::NameMapFind(kMap, kName) + 16), kText);  // a copy of its own
  collections::NameMapDestroy(kMap);
}

}  // namespace

namespace {

TEST_F(OnlineContainersIdTablesTest, TheByteArrayMapHoldsACopyOfItsOwn) {
  constexpr uint32_t kArray = 0x82602000;  // {table, count, first, last, end}
  constexpr uint32_t kBytes = 0x82602100;
  PlantBytes(kBytes, std::vector<uint8_t>{1, 2, 3});
  PlantU32(kArray, 0x82700000);
  // The source's count is 5 so that a copied count would differ from the 1 expected in the new
  // element.
  PlantU32(kArray + 4, 5);
  PlantU32(kArray + 8, kBytes);
  PlantU32(kArray + 12, kBytes + 3);
  // Room for 8 bytes with 3 in use: the copy's length must come from last - first, not from the
  // end word.
  PlantU32(kArray + 16, kBytes + 8);
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  const auto [node, inserted] = collections::ByteArrayMapInsert(kMap, 0x80000000, kArray);
  ASSERT_TRUE(inserted);
  const uint32_t element = node + 16;
  EXPECT_EQ(ReadU32(element), 0x80000000u);
  EXPECT_EQ(ReadU32(element + 4), 0x82700000u);  // the source's class
  EXPECT_EQ(ReadU32(element + 8), 1u);           // a reference count of its own
  const uint32_t first = ReadU32(element + 12);
  EXPECT_NE(first, kBytes);
  EXPECT_EQ(ReadU32(element + 16), first + 3);
  EXPECT_EQ(ReadBytes(first, 3), (std::vector<uint8_t>{1, 2, 3}));
  PlantU8(kBytes, 9);  // the source changes, the copy does not
  EXPECT_EQ(ReadU8(first), 1u);

  EXPECT_FALSE(collections::ByteArrayMapInsert(kMap, 0x80000000, kArray).second);
  // Setting last equal to first makes the source empty although its first word is not zero; the
  // copy's first word must still be 0.
  PlantU32(kArray + 12, kBytes);  // an empty array takes no storage
  const auto [empty, made] = collections::ByteArrayMapInsert(kMap, 7, kArray);
  ASSERT_TRUE(made);
  EXPECT_EQ(ReadU32(empty + 16 + 12), 0u);
  // Compared as signed, 0x80000000 would be negative and stand before 7.
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(kMap)) + 16), 7u);  // unsigned: 7 before 0x80000000
  EXPECT_EQ(ReadU32(kMap + 4), 2u);
  collections::ByteArrayMapDestroy(kMap);
}

}  // namespace
