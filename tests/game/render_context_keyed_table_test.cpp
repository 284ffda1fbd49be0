// Keyed tables: creation on either channel (and the refusal of counts the 16-bit count cannot
// hold), the entry accessors with their index bounds and the indirect flag, and the lookup by key
// (NaN, boundaries, a 7-entry table against the one-step scan, an empty table).
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"
#include "support/guest_test.h"

namespace {

namespace context = tavo::render::context;

// Exercises keyed tables in guest memory, either one planted by hand at a fixed address or ones
// the creation functions build through a stubbed engine allocator. The stub logs the arguments of
// each request, hands out blocks from a rising pointer and can fail a chosen request. The tests
// then read the header and its arrays directly, so they pin the layout (count at +4, indirect flag
// at +6, key array address at +8, value array address at +12) as well as the results.
constexpr uint32_t kHeap = 0x30000000;
constexpr uint32_t kHeapSize = 0x80000;
constexpr uint32_t kTable = 0x30100000;  // hand-planted tables
constexpr uint32_t kKeys = kTable + 0x100;
constexpr uint32_t kValues = kTable + 0x200;
constexpr uint32_t kCells = kTable + 0x300;
constexpr uint32_t kOut = kTable + 0x400;
constexpr uint32_t kZeroConstant = 0x82005390;

class KeyedTableTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kHeap, kHeapSize);
    Commit(kTable, 0x1000);
    PlantFloat(kZeroConstant, 0.0f);
    InstallRegisteredFunctions();
    RegisterDouble(
        tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) -> uint32_t {
          // Logged before the failure check, so a refused request is counted too and fail_at_
          // matches it by its 1-based position.
          allocs_.push_back({size, second});
          if (fail_at_ == allocs_.size()) return 0u;
          const uint32_t block = next_;
          // First-channel blocks are zero-filled, second-channel ones are not.
          for (uint32_t i = 0; i < size; ++i)
            PlantU8(block + i, second == 0 ? 0 : 0xAB);
          // Rounds up to 16 bytes to keep blocks aligned and apart: a 24-byte header advances the
          // pointer by 32, a 12-byte array by 16.
          next_ += (size + 15) & ~15u;
          return block;
        });
  }

  // A table of count entries with the keys and values given, indirect flag 0.
  void PlantTable(const std::vector<float>& keys, const std::vector<uint32_t>& values) {
    PlantU32(kTable + 0, 0);
    PlantU16(kTable + 4, static_cast<uint16_t>(keys.size()));
    PlantU16(kTable + 6, 0);
    PlantU32(kTable + 8, kKeys);
    PlantU32(kTable + 12, kValues);
    PlantU32(kTable + 16, 0);
    PlantU32(kTable + 20, 0);
    // The key count drives the loop, so values needs at least as many elements. Beyond 64 entries
    // the keys would run into kValues, 0x100 bytes further on.
    for (size_t i = 0; i < keys.size(); ++i) {
      PlantFloat(kKeys + 4 * i, keys[i]);
      PlantU32(kValues + 4 * i, values[i]);
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocs_;
  // Compared with the length of allocs_, so clearing that log restarts the numbering.
  size_t fail_at_ = 0;  // 1-based allocation that fails, 0 none
  uint32_t next_ = kHeap;
};

// Entry i wins when key i+1 is the first successor strictly above the argument; otherwise the last
// entry does. For 10, 10 > 10 fails and 20 > 10 holds, giving entry 1. -5 gets entry 0 although it
// lies below the first key, and NaN fails every comparison and ends at the last.
TEST_F(KeyedTableTest, LookUpSelectsTheEntryWhoseSuccessorKeyIsAbove) {
  PlantTable({0, 10, 20}, {0xA, 0xB, 0xC});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, uint32_t> cases[] = {{-5, 0xA},  {0, 0xA},     {9.99f, 0xA},
                                              {10, 0xB},  {19, 0xB},    {20, 0xC},
                                              {1000, 0xC}, {nan, 0xC}};
  for (const auto& [key, value] : cases)
    EXPECT_EQ(context::kLookUpKeyedTable(kTable, key), value) << key;
}

TEST_F(KeyedTableTest, ASevenEntryTableAgreesWithTheOneStepScan) {
  const std::vector<float> keys = {0, 1, 2.5f, 4, 8, 16, 32};
  PlantTable(keys, {1, 2, 3, 4, 5, 6, 7});
  // Reference answer by linear scan. The planted values are index + 1, so for 2.5 the first larger
  // successor is 4 at index 3, and the result is 3.
  const auto scan = [&](float key) -> uint32_t {
    for (size_t i = 0; i + 1 < keys.size(); ++i)
      if (keys[i + 1] > key) return static_cast<uint32_t>(i + 1);
    return 7;
  };
  for (float key : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 2.5f, 3.0f, 4.0f, 7.99f, 8.0f, 12.0f, 16.0f,
                    31.0f, 32.0f, 100.0f})
    EXPECT_EQ(context::kLookUpKeyedTable(kTable, key), scan(key)) << key;
}

TEST_F(KeyedTableTest, AnIndirectTableAndAnEmptyOneLookUpNothing) {
  PlantTable({0}, {0x55});
  EXPECT_EQ(context::kLookUpKeyedTable(kTable, 3.0f), 0x55u);  // one entry: always values[0]
  PlantU16(kTable + 6, 1);
  EXPECT_EQ(context::kLookUpKeyedTable(kTable, 3.0f), 0u);
  // No entries: no value slot is read (the values word points nowhere).
  PlantTable({}, {});
  // Replanting has reset the indirect flag to 0, so the zero results below come from the count
  // alone.
  PlantU32(kTable + 12, 0xFFFFFFF0);
  EXPECT_EQ(context::kLookUpKeyedTable(kTable, 0.0f), 0u);
  PlantU16(kTable + 4, 0x8000);  // a count read back as -32768
  EXPECT_EQ(context::kLookUpKeyedTable(kTable, 0.0f), 0u);
  EXPECT_EQ(context::kGetKeyedTableCount(kTable), -32768);
}

TEST_F(KeyedTableTest, CreationFillsKeysWithZeroAndValuesWithNothing) {
  const uint32_t table = context::CreateKeyedTable(3);
  ASSERT_EQ(table, kHeap);
  // The header comes first, then two arrays of 3 x 4 bytes, all with second argument 0.
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 0}, {12, 0}, {12, 0}}));
  EXPECT_EQ(ReadU16(table + 4), 3u);
  EXPECT_EQ(ReadU16(table + 6), 0u);
  EXPECT_EQ(ReadU32(table + 16), 0u);
  EXPECT_EQ(ReadU32(table + 20), 0u);
  // Every key equals ZeroFloat, none is above it: the last value, 0.
  EXPECT_EQ(context::kLookUpKeyedTable(table, 0.0f), 0u);

  allocs_.clear();
  // This channel's blocks arrive filled with 0xAB, so each zero read below was written by the
  // creation itself.
  const uint32_t second = context::kNewKeyedTable(2);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 1}, {8, 1}, {8, 1}}));
  EXPECT_EQ(ReadU16(second + 4), 2u);
  EXPECT_EQ(ReadU16(second + 6), 0u);
  EXPECT_EQ(ReadU32(second + 16), 0u);  // set although the block is not cleared
  EXPECT_EQ(ReadU32(second + 20), 0u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(ReadFloat(ReadU32(second + 8) + 4 * i), 0.0f);
    EXPECT_EQ(ReadU32(ReadU32(second + 12) + 4 * i), 0u);
  }
  EXPECT_EQ(context::kGetKeyedTableCount(second), 2);
}

TEST_F(KeyedTableTest, CreationStopsAtTheFirstFailedAllocation) {
  for (size_t failing = 1; failing <= 3; ++failing) {
    allocs_.clear();
    fail_at_ = failing;
    EXPECT_EQ(context::kNewKeyedTable(4), 0u) << failing;
    // The log ends at the failing request: nothing more is asked for after a failure.
    EXPECT_EQ(allocs_.size(), failing);
  }
}

TEST_F(KeyedTableTest, CountsTheSixteenBitCountCannotHoldAreRefused) {
  // Cut to 16 bits, 65536 would become 0 and 40000 would become -25536, so the check has to see
  // the full 32-bit count, and before anything is allocated.
  for (int32_t count : {32768, 40000, 65536, -1}) {
    allocs_.clear();
    EXPECT_EQ(context::CreateKeyedTable(count), 0u) << count;
    EXPECT_EQ(context::kNewKeyedTable(count), 0u) << count;
    EXPECT_TRUE(allocs_.empty()) << count;
  }
  // The largest positive signed 16-bit count. Its two arrays of 131068 bytes and the header fit in
  // the 0x80000-byte heap.
  const uint32_t largest = context::kNewKeyedTable(32767);
  ASSERT_NE(largest, 0u);
  EXPECT_EQ(context::kGetKeyedTableCount(largest), 32767);
}

TEST_F(KeyedTableTest, EntryAccessorsStayInsideTheCount) {
  PlantTable({0, 10}, {0xA, 0xB});
  PlantU32(kOut, 0x11111111);
  PlantU32(kOut + 4, 0x22222222);
  // 0x10000 has zero low 16 bits, so an index narrowed before the bounds check would pass as entry
  // 0.
  for (int32_t index : {-1, 2, 0x10000}) {
    context::kGetKeyedTableEntry(kTable, index, kOut, kOut + 4);
    EXPECT_EQ(ReadU32(kOut), 0x11111111u) << index;
    EXPECT_EQ(ReadU32(kOut + 4), 0x22222222u) << index;
    context::SetKeyedTableEntry(kTable, index, 5.0f, 0x77);
    context::SetKeyedTableEntryIndirect(kTable, index, kCells);
  }
  EXPECT_EQ(ReadU32(kValues + 8), 0u);  // past the count: untouched
  // A rejected indirect set must not switch the table's flag either.
  EXPECT_EQ(ReadU16(kTable + 6), 0u);
  context::kGetKeyedTableEntry(kTable, 1, kOut, kOut + 4);
  EXPECT_EQ(ReadFloat(kOut), 10.0f);
  EXPECT_EQ(ReadU32(kOut + 4), 0xBu);
}

TEST_F(KeyedTableTest, AnIndirectEntryReadsItsCellUntilADirectSetClearsTheFlag) {
  PlantTable({0, 10, 20}, {0xA, 0xB, 0xC});
  PlantU32(kCells, 0xCE11);
  // The flag belongs to the whole table: making one entry indirect also changes how the others are
  // read.
  context::SetKeyedTableEntryIndirect(kTable, 1, kCells);
  EXPECT_EQ(ReadU16(kTable + 6), 1u);
  EXPECT_EQ(ReadFloat(kKeys + 4), 10.0f);  // the key stays
  context::kGetKeyedTableEntry(kTable, 1, kOut, kOut + 4);
  EXPECT_EQ(ReadU32(kOut + 4), 0xCE11u);
  for (float key : {-1.0f, 10.0f, 50.0f})
    EXPECT_EQ(context::kLookUpKeyedTable(kTable, key), 0u);
  // Clears the flag for every entry and moves the last key to 30, so 15 now falls to entry 1 and
  // 31 to entry 2.
  context::SetKeyedTableEntry(kTable, 2, 30.0f, 0xD);
  EXPECT_EQ(ReadU16(kTable + 6), 0u);
  EXPECT_EQ(context::kLookUpKeyedTable(kTable, 31.0f), 0xDu);
  EXPECT_EQ(context::kLookUpKeyedTable(kTable, 15.0f), kCells);  // the slot holds the address
}

TEST_F(KeyedTableTest, AnIndirectTableReadsNoCellOutsideCommittedMemory) {
  // One entry made indirect: the others' slots still hold plain values, not cell addresses.
  PlantTable({0, 10, 20}, {0xA, 0xB, 0x5F000000});
  PlantU32(kCells, 0xCE11);
  context::SetKeyedTableEntryIndirect(kTable, 1, kCells);
  for (int32_t index : {0, 2}) {
    // Planted anew for each index, so the 0 expected below shows that the value was written, not
    // skipped.
    PlantU32(kOut + 4, 0x22222222);
    context::kGetKeyedTableEntry(kTable, index, kOut, kOut + 4);
    EXPECT_EQ(ReadFloat(kOut), 10.0f * static_cast<float>(index)) << index;
    EXPECT_EQ(ReadU32(kOut + 4), 0u) << index;
  }
  context::kGetKeyedTableEntry(kTable, 1, kOut, kOut + 4);
  EXPECT_EQ(ReadU32(kOut + 4), 0xCE11u);
}

}  // namespace
