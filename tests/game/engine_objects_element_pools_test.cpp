// Element pools: runs of elements taken from the current table by kind, per-table buffers, the
// table index counter and its end, the saved levels and the 32 shared records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine_objects_pool_fixture.h"
#include "render/core/core_api.h"

namespace tavo::engine::objects::pool_test {
namespace {

// Tests here plant words at fixed guest addresses, call the game's functions through their
// handles, and compare both the results and the words left in memory. A record lies in a 100 by 13
// grid of table and kind, while the buffer address for the same pair lies in a separate array.
// Allocation works on whichever table the current-table word names, so tests of it set that word
// first. Where the order of calls or the arguments matter, a callee is replaced by a double that
// logs them. Markers just outside a structure show whether a bound was respected.
constexpr uint32_t kTables = 0x82BD0680;
// The grid spans 100 tables of 260 bytes, so this address is also where a record (100, 0) or (99,
// 13) would start.
constexpr uint32_t kTablesEnd = kTables + 26000;
constexpr uint32_t kCurrentTable = 0x82885FBC;
constexpr uint32_t kCounter = 0x82837328;
constexpr uint32_t kMask = 0x82885FC0;
constexpr uint32_t kShared = 0x82BCEF20;
constexpr uint32_t kOut = 0x82600000;

// A table is 13 records of 20 bytes. As the tests use them, +0 is the first index of the latest
// run, +4 the next free index, +8 the capacity and +12 the saved next index.
constexpr uint32_t RecordAt(uint32_t table, uint32_t kind) {
  return kTables + 260 * table + 20 * kind;
}
// Buffer arrays run downwards by kind: kind 1 starts 416 bytes below kind 0. 100 tables need 400
// bytes, which leaves 16 spare after each array.
constexpr uint32_t BufferAt(uint32_t table, uint32_t kind) {
  return 0x82BD04E0 - 416 * kind + 4 * table;
}
// Element size in bytes, indexed by kind; a pool's allocation is this times its capacity.
constexpr uint32_t kSizes[13] = {60, 12, 8, 4, 6, 14, 16, 2, 4, 14, 12, 38, 8};

class ElementPoolsTest : public ObjectPoolTest {};

// One call on a record with the given next index and capacity. A first_after of 0xAAAA means the
// marker planted at +0 must survive, so a refusal leaves the record untouched.
struct AllocCase {
  uint32_t next, capacity;
  uint16_t count;
  uint32_t result, next_after, first_after;
};

TEST_F(ElementPoolsTest, AllocateElementsTakesRunsWhileTheyFit) {
  // A run fits when next + count does not exceed capacity: 7 + 3 = 10 fits, 10 + 1 does not. In
  // the last row 0xFFFFFFF0 + 0x20 wraps to 0x10, which a plain 32-bit sum would take for a fit.
  // In the row before it, a signed comparison would read the capacity as -1 and refuse.
  const AllocCase cases[] = {
      {7, 10, 3, 7, 10, 7},                       // fills the pool exactly
      {10, 10, 1, 0xFFFFFFFF, 10, 0xAAAA},        // one past: refused, nothing changed
      {7, 10, 0, 7, 7, 7},                        // nothing asked: next, recorded as the first
      {0, 0, 1, 0xFFFFFFFF, 0, 0xAAAA},           // no buffer of this kind
      {5, 0xFFFFFFFF, 0xFFFF, 5, 5 + 0xFFFF, 5},  // capacity compared unsigned
      {0xFFFFFFF0, 0xFFFFFFFF, 0x20, 0xFFFFFFFF, 0xFFFFFFF0, 0xAAAA},  // the end would wrap
  };
  PlantU32(kCurrentTable, 5);
  for (const AllocCase& c : cases) {
    const uint32_t record = RecordAt(5, 6);
    PlantU32(record + 0, 0xAAAA);
    PlantU32(record + 4, c.next);
    PlantU32(record + 8, c.capacity);
    EXPECT_EQ(kAllocateElements(6, c.count), c.result) << c.next << " + " << c.count;
    EXPECT_EQ(ReadU32(record + 4), c.next_after);
    EXPECT_EQ(ReadU32(record + 0), c.first_after);
    EXPECT_EQ(ReadU32(record + 8), c.capacity);
  }
}

TEST_F(ElementPoolsTest, AllocateElementsRefusesTablesAndKindsPastTheTable) {
  // What lies after the tables must be neither read as a record nor written.
  PlantU32(kTablesEnd + 4, 0);
  // With next 0 and capacity 100 the words past the grid look like a record with room, so a
  // refusal can come only from the index check.
  PlantU32(kTablesEnd + 8, 100);
  PlantU32(kCurrentTable, 100);
  EXPECT_EQ(kAllocateElements(0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kTablesEnd + 4), 0u);
  PlantU32(kCurrentTable, 99);
  PlantU32(RecordAt(99, 12) + 8, 50);
  EXPECT_EQ(kAllocateElements(12, 1), 0u);  // the last record of the last table works
  // Kind 13 of table 99 computes to the same address as kTablesEnd, where the capacity of 100 is
  // still planted. Checking the table alone would let this through.
  EXPECT_EQ(kAllocateElements(13, 1), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(RecordAt(99, 12) + 4), 1u);
}

TEST_F(ElementPoolsTest, AllocateElementPoolsGivesEveryKindWithACapacityItsBuffer) {
  // Non-zero capacities give 2 * 60 = 120, 5 * 8 = 40, 1 * 14 = 14 and 3 * 38 = 114 bytes,
  // requested in order of kind.
  const uint32_t capacities[13] = {2, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0};
  for (uint32_t k = 0; k < 13; ++k) {
    PlantU32(RecordAt(7, k) + 8, capacities[k]);
    // The marker tells a buffer word left alone from one cleared to 0, which a kind without a
    // capacity must not get.
    PlantU32(BufferAt(7, k), 0xDEAD);
  }
  kAllocateElementPools(7);

  std::vector<Allocation> expected;
  for (uint32_t k = 0; k < 13; ++k)
    if (capacities[k] != 0) expected.push_back({capacities[k] * kSizes[k], 0});
  EXPECT_EQ(allocations_, expected);
  uint32_t block = kHeap;
  for (uint32_t k = 0; k < 13; ++k) {
    if (capacities[k] == 0) {
      EXPECT_EQ(ReadU32(BufferAt(7, k)), 0xDEADu) << "kind " << k;
      continue;
    }
    EXPECT_EQ(ReadU32(BufferAt(7, k)), block) << "kind " << k;
    // Blocks are expected at the next multiple of 16: a 120-byte block moves the address on by 128
    // when it starts on such a multiple.
    block = (block + capacities[k] * kSizes[k] + 15) & ~15u;
  }
}

TEST_F(ElementPoolsTest, AllocateElementPoolsOfATablePastTheLastDoesNothing) {
  PlantU32(kTablesEnd + 8, 4);  // would be the capacity of (100, 0)
  kAllocateElementPools(100);
  kAllocateElementPools(255);
  EXPECT_TRUE(allocations_.empty());
  // Entry (100, 0) falls in the spare 16 bytes after the kind 0 array, so a stray write would show
  // here without touching another table's buffer.
  EXPECT_EQ(ReadU32(BufferAt(100, 0)), 0u);
}

TEST_F(ElementPoolsTest, FixedPoolsAreMadeInChannelPairOneAndTheChannelsComeBack) {
  // Every double logs into this one list, so the order between channel calls and allocations can
  // be compared, not just their number.
  std::vector<std::string> calls;
  RegisterDouble(memory::kGetFirstChannel, [&] {
    calls.push_back("first?");
    return uint8_t{4};
  });
  RegisterDouble(memory::kGetSecondChannel, [&] {
    calls.push_back("second?");
    return uint8_t{5};
  });
  RegisterDouble(memory::kSelectChannelPair1, [&] { calls.push_back("pair1"); });
  RegisterDouble(memory::kGetChannelPair1Id, [&] {
    calls.push_back("pair1 id");
    return 2u;
  });
  RegisterDouble(render::core::kSetRenderMemoryChannel,
                 [&](uint8_t c) { calls.push_back("render " + std::to_string(c)); });
  RegisterDouble(memory::kSetFirstChannel,
                 [&](uint8_t c) { calls.push_back("first " + std::to_string(c)); });
  RegisterDouble(memory::kSetSecondChannel,
                 [&](uint8_t c) { calls.push_back("second " + std::to_string(c)); });
  RegisterDouble(memory::kEngineAlloc, [&](uint32_t size, uint32_t) {
    calls.push_back("alloc " + std::to_string(size));
    return Allocate(size);
  });
  // Tables 0 and 5 get capacities too. Their 40 and 60 byte requests must be absent, which pins
  // the range to tables 1 to 4.
  for (uint32_t t = 0; t <= 5; ++t)
    PlantU32(RecordAt(t, 3) + 8, 10 + t);  // kind 3: 4 bytes each

  kAllocateFixedElementPools();

  // The old channels have to be read before pair 1 is selected, or there would be nothing right to
  // restore. The render channel follows the pair's id, 2, during the allocations and ends on the
  // old first channel, 4.
  EXPECT_EQ(calls, (std::vector<std::string>{"first?", "second?", "pair1", "pair1 id", "render 2",
                                             "alloc 44", "alloc 48", "alloc 52", "alloc 56",
                                             "first 4", "second 5", "render 4"}));
  EXPECT_EQ(ReadU32(BufferAt(0, 3)), 0u);
  EXPECT_NE(ReadU32(BufferAt(1, 3)), 0u);
  EXPECT_NE(ReadU32(BufferAt(4, 3)), 0u);
  EXPECT_EQ(ReadU32(BufferAt(5, 3)), 0u);
}

TEST_F(ElementPoolsTest, TableIndicesRunToNinetyNineThenReportAndStayAtTheEnd) {
  PlantU8(kCounter, 0);
  EXPECT_EQ(kNextElementTableIndex(), 0);
  EXPECT_EQ(ReadU8(kCounter), 1);
  PlantU8(kCounter, 99);
  EXPECT_EQ(kNextElementTableIndex(), 99);
  EXPECT_EQ(ReadU8(kCounter), 100);
  EXPECT_TRUE(TakeErrors().empty());
  for (int call = 0; call < 3; ++call) {
    // Index 100 is what the pool functions refuse as a table, so a caller that ignores the error
    // gets no records from it.
    EXPECT_EQ(kNextElementTableIndex(), 100);
    EXPECT_EQ(ReadU8(kCounter), 100);  // never wraps back to indices handed out before
    const std::vector<ErrorEvent> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 28);
    EXPECT_EQ(errors[0].fatal_below, 48);
    EXPECT_EQ(errors[0].module, kModule);
  }
  // A counter already beyond the end still yields 100, not its own value.
  PlantU8(kCounter, 200);
  EXPECT_EQ(kNextElementTableIndex(), 100);
}

TEST_F(ElementPoolsTest, MarkElementPoolsSavesEveryRecordsNextIndex) {
  // The first record, one in the middle and the last one, with next indices 3, 14 and 25, show
  // that the walk covers the grid and copies +4 to +12 per record.
  const uint32_t records[] = {RecordAt(0, 0), RecordAt(42, 7), RecordAt(99, 12)};
  uint32_t value = 3;
  for (uint32_t r : records) {
    PlantU32(r + 4, value);
    PlantU32(r + 12, 0xEEEE);
    PlantU32(r + 16, 0x1616);
    value += 11;
  }
  // One step too many would overwrite this word with the one at +4 of the same place.
  PlantU32(kTablesEnd + 12, 0x5151);
  kMarkElementPools();
  value = 3;
  for (uint32_t r : records) {
    EXPECT_EQ(ReadU32(r + 12), value);
    EXPECT_EQ(ReadU32(r + 16), 0x1616u);
    value += 11;
  }
  EXPECT_EQ(ReadU32(RecordAt(50, 5) + 12), 0u);
  EXPECT_EQ(ReadU32(kTablesEnd + 12), 0x5151u);
}

TEST_F(ElementPoolsTest, SelectBaseElementTableSelectsTableZero) {
  std::vector<uint32_t> selected;
  RegisterDouble(kSelectElementPools, [&](uint32_t t) { selected.push_back(t); });
  kSelectBaseElementTable();
  EXPECT_EQ(selected, (std::vector<uint32_t>{0}));
}

// Table 1 with a kind-0 capacity keeps its capacities and buffers; without one it takes the level
// capacities (the program's own values: none) and its pools; both end with table 1 current.
TEST_F(ElementPoolsTest, PrepareLevelElementTableSelectsTableOne) {
  std::vector<uint32_t> selected;
  RegisterDouble(kSelectElementPools, [&](uint32_t t) { selected.push_back(t); });
  // Only the kind 0 capacity decides whether the table counts as set up; the 9 in kind 3 shows
  // that the others are then left as they are.
  PlantU32(RecordAt(1, 0) + 8, 5);
  PlantU32(RecordAt(1, 3) + 8, 9);
  kPrepareLevelElementTable();
  EXPECT_EQ(ReadU32(RecordAt(1, 3) + 8), 9u);
  EXPECT_TRUE(allocations_.empty());
  PlantU32(RecordAt(1, 0) + 8, 0);
  // This time the 9 in kind 3 is overwritten with 0 as well, and with no capacity left there is
  // nothing to allocate.
  kPrepareLevelElementTable();
  for (uint32_t kind = 0; kind < 13; ++kind)
    EXPECT_EQ(ReadU32(RecordAt(1, kind) + 8), 0u) << kind;
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(selected, (std::vector<uint32_t>{1, 1}));
}

TEST_F(ElementPoolsTest, SharedSlotsGoLowestFirstAndComeBack) {
  const vdk::GuestPtr<vdk::be_u16> out(kOut);
  // A set bit means taken. With bits 0 and 1 set the lowest clear bit is 2, so the result is the
  // record at 2 * 16 = 32 bytes and the mask becomes 0x7.
  PlantU32(kMask, 0x3);
  PlantU16(kOut, 0xBEEF);
  EXPECT_EQ(kAllocateSharedSlot(out), kShared + 32);
  EXPECT_EQ(ReadU16(kOut), 2);
  EXPECT_EQ(ReadU32(kMask), 0x7u);
  kFreeSharedSlot(0);
  EXPECT_EQ(ReadU32(kMask), 0x6u);
  EXPECT_EQ(kAllocateSharedSlot(out), kShared);
  EXPECT_EQ(ReadU16(kOut), 0);

  PlantU32(kMask, 0x7FFFFFFF);
  EXPECT_EQ(kAllocateSharedSlot(out), kShared + 16 * 31);
  EXPECT_EQ(ReadU16(kOut), 31);
  PlantU16(kOut, 0xBEEF);
  EXPECT_EQ(kAllocateSharedSlot(out), 0u);  // all taken: nothing written
  EXPECT_EQ(ReadU16(kOut), 0xBEEF);
}

TEST_F(ElementPoolsTest, FreeSharedSlotClearsBitOfTheLowFiveBitsUnlessBitFiveIsSet) {
  struct Case {
    uint16_t slot;
    uint32_t mask_after;
  };
  // The slot acts as a shift count modulo 64, where 32 to 63 push the bit out and clear nothing.
  // So 65 behaves as 1 and gives 0xFFFFFFFD. A plain 32-bit C++ shift by 32 or more is undefined,
  // so this case needs explicit handling.
  const Case cases[] = {{0, 0xFFFFFFFE},  {31, 0x7FFFFFFF}, {32, 0xFFFFFFFF},
                        {63, 0xFFFFFFFF}, {64, 0xFFFFFFFE}, {65, 0xFFFFFFFD}};
  for (const Case& c : cases) {
    PlantU32(kMask, 0xFFFFFFFF);
    kFreeSharedSlot(c.slot);
    EXPECT_EQ(ReadU32(kMask), c.mask_after) << c.slot;
  }
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
