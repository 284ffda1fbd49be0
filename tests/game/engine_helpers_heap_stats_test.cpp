// Pool statistics of a heap: one debug line per pool, for unused, free-list and linear pools.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

// Collects the debug output in place of the platform's debug string call, so a test can compare
// whole lines in the order they were printed.
class HeapStatsTest : public EngineMemoryTest {
 protected:
  void SetUp() override {
    EngineMemoryTest::SetUp();
    RegisterDouble(script::errors::kDebugOutputString,
                   [this](uint32_t text) { lines_.push_back(ReadString(text, 256)); });
  }
  std::vector<std::string> lines_;
};

TEST_F(HeapStatsTest, EachPoolGetsALine) {
  // Three records but only pools 1 and 2 are created below, which leaves record 0 to give the
  // unused line.
  CreateHeap(kTestHeap, 3);
  const vdk::GuestPtr<PoolRecord> records = HeapRecords(kTestHeap);
  CreatePool(1, kTestHeap, records, 0x100, 4, 0);
  CreatePool(2, kTestHeap, records, 0x40, 4, kPoolLinear);
  SetAllocSlot(kTestHeap, 1, 1);
  // The pool was made with 0x100 = 256 bytes, so 256 - 64 leaves the 192 free bytes expected
  // below.
  ASSERT_NE(SlotAlloc(60, 1), 0u);  // 64 bytes of the free-list pool in use

  helpers::DumpHeapStats(kTestHeap, records.address(), 3);

  // Records are 16 bytes apart: pool 1 starts at +16 and pool 2 at +32, with its top 12 bytes in,
  // at +44.
  const uint32_t free_start = ReadU32(records.address() + 16);
  const uint32_t free_last = ReadU32(records.address() + 20);
  const uint32_t linear_start = ReadU32(records.address() + 32);
  const uint32_t linear_last = ReadU32(records.address() + 36);
  const uint32_t linear_top = ReadU32(records.address() + 44);
  EXPECT_EQ(lines_,
            (std::vector<std::string>{
                "heap 2 pool 0: unused",
                fmt::format("heap 2 pool 1: {:08X}-{:08X}, 192 bytes free", free_start, free_last),
                fmt::format("heap 2 pool 2: linear {:08X}-{:08X}, top {:08X}", linear_start,
                            linear_last, linear_top),
            }));
  EXPECT_EQ(ReadU32(records.address() + 16), free_start) << "the heap is not changed";
}

TEST_F(HeapStatsTest, AHeapWithoutRecordsPrintsNothing) {
  // The count of 9 is deliberately nonzero: the null record address alone must stop the walk.
  helpers::DumpHeapStats(kTestHeap, 0, 9);
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace tavo::engine::memory::test
