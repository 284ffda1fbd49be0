// Blocks at fixed addresses: placed exactly there or refused, never elsewhere; in checking mode
// with their red zones around them.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/guest_heap.h>

#include "heap_fixture.h"

namespace {

using vdk::heap::HeapFault;
using vdk::heap::kLargeAlignment;
using vdk::heap::kRedZoneFill;
using vdk::heap::kRedZoneSize;

// The fixture's arena: 16 MB from the main arena's base.
constexpr uint32_t kBase = vdk::heap::kMainArenaBase;
constexpr uint32_t kEnd = kBase + (16u << 20);

TEST_F(HeapTest, AFixedAddressGivesTheBlockExactlyThereOrZero) {
  struct Case {
    const char* what;
    uint32_t address;
    uint32_t size;
    bool placed;
  };
  const Case cases[] = {
      {"free, small", kBase + 0x200000, 100, true},
      {"free, large on 64 KB", kBase + 0x400000, 0x100000, true},
      {"at the arena's start", kBase, 16, true},
      {"ending at the arena's end", kEnd - 0x10000, 0x10000, true},
      {"small, off 16 bytes", kBase + 0x200008, 16, false},
      {"large, off 64 KB", kBase + 0x410000 + 0x1000, 0x10000, false},
      {"below the arena", kBase - 0x10000, 16, false},
      {"past the arena's end", kEnd - 0x10000, 0x10010, false},
      {"beyond the arena", kEnd + 0x10000, 16, false},
      {"wrapping", 0xFFFFFFF0, 0x100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeHeap({});
    const uint32_t block = heap().AllocateAt(c.address, c.size);
    EXPECT_EQ(block, c.placed ? c.address : 0);
    EXPECT_EQ(heap().IsLive(c.address), c.placed);
    EXPECT_EQ(heap().Stats().live_blocks, c.placed ? 1u : 0u);
    if (c.placed) {
      EXPECT_EQ(heap().Size(block), c.size);
      Fill(block, 0x5A, c.size);  // committed: writable
      EXPECT_TRUE(heap().Free(block));
    }
  }
}

TEST_F(HeapTest, AFixedAddressInsideOrOverlappingALiveBlockIsRefused) {
  const uint32_t taken = heap().AllocateAt(kBase + 0x100000, 0x1000);
  ASSERT_EQ(taken, kBase + 0x100000);
  EXPECT_EQ(heap().AllocateAt(taken, 16), 0u);             // the same start
  EXPECT_EQ(heap().AllocateAt(taken + 0x800, 16), 0u);     // inside
  EXPECT_EQ(heap().AllocateAt(taken - 0x10, 0x20), 0u);    // running into it
  EXPECT_EQ(heap().AllocateAt(taken + 0xFF0, 0x20), 0u);   // its last bytes
  EXPECT_EQ(heap().AllocateAt(taken + 0x1000, 16), taken + 0x1000);  // right after it
  EXPECT_EQ(heap().AllocateAt(taken - 0x10, 0x10), taken - 0x10);    // right before it
  // A block the heap placed itself takes its range too.
  const uint32_t anywhere = heap().Allocate(64);
  ASSERT_NE(anywhere, 0u);
  EXPECT_EQ(heap().AllocateAt(anywhere, 64), 0u);
  EXPECT_EQ(heap().Stats().live_blocks, 4u);
}

TEST_F(HeapTest, AFreedRangeIsAvailableAtItsAddressAgain) {
  // Small freed blocks wait in the heap's bins; a fixed request reaches them all the same.
  const uint32_t small = heap().Allocate(48);
  const uint32_t large = heap().Allocate(0x20000);
  ASSERT_NE(small, 0u);
  ASSERT_NE(large, 0u);
  ASSERT_TRUE(heap().Free(small));
  ASSERT_TRUE(heap().Free(large));
  EXPECT_EQ(heap().AllocateAt(small, 48), small);
  EXPECT_EQ(heap().AllocateAt(large, 0x20000), large);
  // The heap places later blocks around the fixed ones.
  const uint32_t next = heap().Allocate(0x100);
  EXPECT_TRUE(next + 0x100 <= small || next >= small + 48);
  EXPECT_TRUE(next + 0x100 <= large || next >= large + 0x20000);
}

TEST_F(HeapTest, FreedFixedBlocksLeaveTheArenaWholeAgain) {
  const uint64_t free_before = heap().Stats().free_bytes;
  // A large block, a small one right after it (its freed range waits in a bin) and one between
  // two blocks the heap placed itself.
  const uint32_t large = heap().AllocateAt(kBase + 0x200000, 0x30000);
  const uint32_t small = heap().AllocateAt(kBase + 0x230000, 100);
  const uint32_t left = heap().Allocate(0x40);
  ASSERT_EQ(large, kBase + 0x200000);
  ASSERT_EQ(small, kBase + 0x230000);
  ASSERT_NE(left, 0u);
  const uint32_t middle = heap().AllocateAt(left + 0x40, 0x20);
  ASSERT_EQ(middle, left + 0x40);
  EXPECT_EQ(heap().Stats().free_bytes, free_before - 0x30000 - 112 - 0x40 - 0x20);
  for (uint32_t block : {small, large, middle, left})
    EXPECT_TRUE(heap().Free(block));
  EXPECT_EQ(heap().Stats().free_bytes, free_before);
  // Every range was given back and joins its neighbours: the whole arena is one block again.
  const uint32_t all = heap().Allocate(kEnd - kBase);
  EXPECT_EQ(all, kBase);
  EXPECT_TRUE(heap().Free(all));
  EXPECT_EQ(heap().AllocateAt(kBase + 0x230000, 100), kBase + 0x230000);
}

TEST_F(HeapTest, AFixedBlockIsResizedAndFreedLikeAnyOther) {
  const uint32_t block = heap().AllocateAt(kBase + 0x300000, 0x100);
  ASSERT_EQ(block, kBase + 0x300000);
  Fill(block, 0x11, 0x100);
  const uint32_t grown = heap().Reallocate(block, 0x200);
  ASSERT_NE(grown, 0u);
  EXPECT_TRUE(AllAre(grown, 0x11, 0x100));
  EXPECT_TRUE(heap().Free(grown));
  EXPECT_EQ(heap().Stats().live_blocks, 0u);
  EXPECT_EQ(heap().AllocateAt(kBase + 0x300000, 0x100), kBase + 0x300000);
}

TEST_F(HeapTest, InjectedFailuresRefuseFixedBlocks) {
  heap().FailNthAllocation(1);
  EXPECT_EQ(heap().AllocateAt(kBase + 0x100000, 16), 0u);
  EXPECT_EQ(heap().AllocateAt(kBase + 0x100000, 16), kBase + 0x100000);
}

TEST_F(HeapTest, CheckingModePutsRedZonesAroundAFixedBlockWithoutMovingIt) {
  MakeHeap({.checking = true});
  const uint32_t address = kBase + 0x100000;
  const uint32_t block = heap().AllocateAt(address, 40);
  ASSERT_EQ(block, address);
  EXPECT_TRUE(AllAre(block - kRedZoneSize, kRedZoneFill, kRedZoneSize));
  EXPECT_TRUE(AllAre(block + 40, kRedZoneFill, kRedZoneSize));
  // The red zones are part of the block's footprint: neighbours may not take them.
  EXPECT_EQ(heap().AllocateAt(block - kRedZoneSize - 16, 16), 0u);
  EXPECT_EQ(heap().AllocateAt(block + 48, 16), 0u);
  // No room below the arena's start for the lower zone.
  EXPECT_EQ(heap().AllocateAt(kBase, 16), 0u);
  // Damage on either side is reported with the first damaged byte.
  Host(block - 1)[0] = 0;
  Host(block + 40)[0] = 0;
  const auto reports = heap().Check();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].fault, HeapFault::kUnderrun);
  EXPECT_EQ(reports[0].address, block - 1);
  EXPECT_EQ(reports[1].fault, HeapFault::kOverrun);
  EXPECT_EQ(reports[1].address, block + 40);
  EXPECT_TRUE(heap().Free(block));
}

TEST_F(HeapTest, CheckingModeGivesBackQuarantinedBlocksUnderAFixedAddress) {
  MakeHeap({.checking = true});
  const uint32_t block = heap().AllocateAt(kBase + 0x100000, 64);
  ASSERT_NE(block, 0u);
  ASSERT_TRUE(heap().Free(block));
  // A write through a stale pointer to the freed block is still found when it leaves the
  // quarantine for the fixed block.
  Host(block + 8)[0] = 0;
  EXPECT_EQ(heap().AllocateAt(block, 64), block);
  const auto reports = heap().TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].fault, HeapFault::kUseAfterFree);
  EXPECT_EQ(reports[0].address, block + 8);
  EXPECT_TRUE(heap().Check().empty());
}

TEST_F(HeapTest, LargeFixedBlocksNeedTheLargeAlignment) {
  EXPECT_EQ(heap().AllocateAt(kBase + kLargeAlignment + 16, kLargeAlignment), 0u);
  EXPECT_EQ(heap().AllocateAt(kBase + kLargeAlignment + 16, kLargeAlignment - 16),
            kBase + kLargeAlignment + 16);
}

}  // namespace
