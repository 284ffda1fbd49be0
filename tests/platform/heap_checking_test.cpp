// Checking mode: red zones and the quarantine catch guest writes outside live blocks.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/guest_heap.h>

#include "heap_fixture.h"
#include "support/log_capture.h"

namespace {

using vdk::heap::HeapFault;
using vdk::heap::HeapReport;

// Runs the heap in checking mode, makes deliberate stray writes through host pointers and compares
// the reports that follow. Damage comes to light when a block is freed, when Check walks the heap,
// or when a freed block leaves the quarantine. Findings also collect in a list inside the heap,
// which TakeReports hands over and empties, so a test that takes reports twice sees only the newer
// ones the second time. SetUp replaces the base fixture's heap with a checking one, and a test may
// replace it again with its own options.
class HeapCheckingTest : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    MakeHeap({.checking = true});
  }
};

struct StrayWrite {
  const char* what;
  int32_t offset;  // from the block's start; the block is 20 bytes
  HeapFault fault;
};

// A request for 20 bytes is rounded up to 32, and the upper zone takes the next 32. Offsets 20 to
// 31 are therefore padding, 32 to 63 the zone, and a write to either counts as an overrun.
TEST_F(HeapCheckingTest, FreeReportsWritesJustOutsideTheBlock) {
  const StrayWrite writes[] = {
      {"one past the end", 20, HeapFault::kOverrun},
      {"inside the rounding", 31, HeapFault::kOverrun},
      {"far end of the upper zone", 63, HeapFault::kOverrun},
      {"one before the start", -1, HeapFault::kUnderrun},
      {"start of the lower zone", -32, HeapFault::kUnderrun},
  };
  for (const StrayWrite& w : writes) {
    SCOPED_TRACE(w.what);
    const uint32_t block = heap().Allocate(20);
    Fill(block, 0, 20);
    // The cast makes the addition wrap modulo 2^32: offset -1 becomes 0xFFFFFFFF, and the sum is
    // block - 1.
    const uint32_t stray = block + static_cast<uint32_t>(w.offset);
    *Host(stray) = 0x42;
    tavo::test::LogCapture log;
    // Damage doesn't make the free fail: it returns true and the fault goes to the report list and
    // the log.
    EXPECT_TRUE(heap().Free(block, 0x82004444));
    // Comparing the whole list proves there was exactly one report, and taking it leaves the list
    // empty for the next pass of the loop.
    EXPECT_EQ(heap().TakeReports(),
              (std::vector<HeapReport>{{w.fault, stray, block, 20, 0x82004444}}));
    EXPECT_TRUE(log.Contains(
        fmt::format("at {:08X}, block {:08X} of 20 bytes (caller 82004444)", stray, block)));
  }
}

TEST_F(HeapCheckingTest, CheckReportsDamageToLiveBlocksOnceAndRepairsIt) {
  const uint32_t first = heap().Allocate(100);
  const uint32_t second = heap().Allocate(7);
  *Host(second + 7) = 1;
  *Host(first - 3) = 1;
  // Check has no guest caller to name, so the last field is 0.
  EXPECT_EQ(heap().Check(),
            (std::vector<HeapReport>{{HeapFault::kUnderrun, first - 3, first, 100, 0},
                                     {HeapFault::kOverrun, second + 7, second, 7, 0}}));
  // The first Check restored the damaged bytes, so neither this one nor the frees below find them
  // again.
  EXPECT_TRUE(heap().Check().empty());
  EXPECT_TRUE(heap().Free(first));
  EXPECT_TRUE(heap().Free(second));
  // Check returned its two reports but also left them in the list. A count of 2 shows that the
  // frees added none.
  EXPECT_EQ(heap().TakeReports().size(), 2u);
}

TEST_F(HeapCheckingTest, CheckFindsDamageToBlocksAnywhereInTheArena) {
  // Blocks near the start, a large one, one past the first megabyte and one of size 0.
  const uint32_t first = heap().Allocate(24);
  const uint32_t large = heap().Allocate(0x30000);
  std::vector<uint32_t> filler;
  // Stops at the first filler that starts a megabyte or more into the arena. The empty test comes
  // first because back() needs an element.
  while (filler.empty() || filler.back() < kArenaBase + 0x100000)
    filler.push_back(heap().Allocate(0x8000));
  const uint32_t far = heap().Allocate(40, 0x10000);
  const uint32_t empty = heap().Allocate(0);
  ASSERT_GT(far, kArenaBase + 0x100000);
  *Host(first + 24) = 1;
  *Host(large - 32) = 1;
  *Host(far + 40 + 20) = 1;
  *Host(empty) = 1;  // a block of size 0 owns no byte
  // The far block's 40 bytes round up to 48, so offset 60 is 12 bytes into its upper zone, whereas
  // first + 24 is still padding, as 24 rounds up to 32.
  std::vector<HeapReport> expected{{HeapFault::kOverrun, first + 24, first, 24, 0},
                                   {HeapFault::kUnderrun, large - 32, large, 0x30000, 0},
                                   {HeapFault::kOverrun, far + 60, far, 40, 0},
                                   {HeapFault::kOverrun, empty, empty, 0, 0}};
  // Reported block by block in address order.
  std::sort(expected.begin(), expected.end(),
            [](const HeapReport& a, const HeapReport& b) { return a.block < b.block; });
  EXPECT_EQ(heap().Check(), expected);
  EXPECT_TRUE(heap().Check().empty());
  for (uint32_t block : filler)
    EXPECT_TRUE(heap().Free(block));
  EXPECT_EQ(heap().TakeReports().size(), 4u);
}

// The freed block stays in the quarantine under a fill pattern, which is how Check can notice the
// changed byte and still name the block and its size.
TEST_F(HeapCheckingTest, WritesIntoFreedBlocksAreReported) {
  const uint32_t block = heap().Allocate(64);
  heap().Free(block);
  *Host(block + 4) = 9;
  EXPECT_EQ(heap().Check(),
            (std::vector<HeapReport>{{HeapFault::kUseAfterFree, block + 4, block, 64, 0}}));
  EXPECT_TRUE(heap().Check().empty());
}

TEST_F(HeapCheckingTest, AWriteIntoAFreedBlockIsFoundWhenItLeavesTheQuarantine) {
  MakeHeap({.checking = true, .quarantine_bytes = 1024});
  const uint32_t victim = heap().Allocate(64);
  heap().Free(victim);
  *Host(victim + 60) = 9;
  // These frees add up to 4000 bytes against a quarantine of 1024, which pushes the victim out.
  // Its fill is compared at that point, without any call to Check.
  for (int i = 0; i < 20; ++i)
    heap().Free(heap().Allocate(200));  // another footprint: never the victim's place
  const std::vector<HeapReport> reports = heap().TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (HeapReport{HeapFault::kUseAfterFree, victim + 60, victim, 64, 0}));
  // Out of the quarantine the block is no longer known: freeing it again is an invalid free.
  tavo::test::LogCapture log;
  EXPECT_FALSE(heap().Free(victim, 0x82000030));
  EXPECT_TRUE(log.Contains(fmt::format("invalid free of {:08X} (caller 82000030)", victim)));
  EXPECT_EQ(heap().TakeReports(),
            (std::vector<HeapReport>{{HeapFault::kInvalidFree, victim, 0, 0, 0x82000030}}));
}

TEST_F(HeapCheckingTest, ADoubleFreeIsToldApartFromAnInvalidOne) {
  const uint32_t block = heap().Allocate(16);
  heap().Free(block);
  tavo::test::LogCapture log;
  // The block is still in the quarantine, so the heap recognises its address. The next call passes
  // block + 16, which never was the start of a block.
  EXPECT_FALSE(heap().Free(block, 0x82000020));
  EXPECT_FALSE(heap().Free(block + 16));
  EXPECT_TRUE(log.Contains(fmt::format("double free of {:08X} (caller 82000020)", block)));
  const std::vector<HeapReport> reports = heap().TakeReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].fault, HeapFault::kDoubleFree);
  EXPECT_EQ(reports[1].fault, HeapFault::kInvalidFree);
}

TEST_F(HeapCheckingTest, ReallocationMovesSoThatTheOldAddressIsGuarded) {
  const uint32_t block = heap().Allocate(32);
  Fill(block, 0x33, 32);
  // Sixteen bytes would fit in the old place. Moving anyway puts the old block under guard, so use
  // of the stale address shows up.
  const uint32_t moved = heap().Reallocate(block, 16);
  ASSERT_NE(moved, block);
  EXPECT_TRUE(AllAre(moved, 0x33, 16));
  *Host(block) = 0;  // through the stale pointer
  const std::vector<HeapReport> reports = heap().Check();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].fault, HeapFault::kUseAfterFree);
  EXPECT_EQ(reports[0].address, block);
}

TEST_F(HeapCheckingTest, CorrectUseReportsNothing) {
  std::vector<uint32_t> blocks;
  // Sizes run 0, 37, 74 up to 2997, and each third block gets the 256 byte alignment. Filling
  // every block to its last byte checks that the zones begin no earlier than the block ends.
  for (uint32_t size = 0; size < 3000; size += 37) {
    const uint32_t block = heap().Allocate(size, size % 3 == 0 ? 256 : 16);
    Fill(block, 0xEE, size);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < blocks.size(); i += 2)
    heap().Free(blocks[i]);
  for (size_t i = 1; i < blocks.size(); i += 2)
    blocks[i] = heap().Reallocate(blocks[i], 5000);
  EXPECT_TRUE(heap().Check().empty());
  // Covers what Check alone would miss: faults recorded earlier, during the frees and
  // reallocations.
  EXPECT_TRUE(heap().TakeReports().empty());
}

TEST_F(HeapCheckingTest, FreshBlocksAreFilledWithThePattern) {
  const uint32_t block = heap().Allocate(40);
  EXPECT_TRUE(AllAre(block, vdk::heap::kFreshFill, 40));
  // The four elements of 10 bytes must read as zero, so clearing has to win over the fresh
  // pattern.
  EXPECT_TRUE(AllAre(heap().AllocateZeroed(4, 10), 0, 40));
}

}  // namespace
