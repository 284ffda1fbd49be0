// The fixed span: a part of the arena kept for blocks at fixed addresses. Ordinary blocks never
// take its room, freed fixed blocks go back to it, and checking mode works in it as elsewhere.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/guest_heap.h>

#include "heap_fixture.h"

namespace {

using vdk::heap::HeapFault;
using vdk::heap::kRedZoneFill;
using vdk::heap::kRedZoneSize;

// The fixture's arena is 16 MB from the main arena's base; the span is 4 MB of it, from 4 MB up.
constexpr uint32_t kBase = vdk::heap::kMainArenaBase;
constexpr uint32_t kEnd = kBase + (16u << 20);
constexpr uint32_t kSpanBegin = kBase + 0x400000;
constexpr uint32_t kSpanEnd = kBase + 0x800000;
constexpr uint32_t kPlace = 0x10000;  // a place of 64 KB
constexpr uint32_t kGap = 0x100;      // room left at a place's end for checking mode's zones

bool InSpan(uint32_t address, uint32_t size) {
  return address < kSpanEnd && kSpanBegin < address + size;
}

class HeapFixedSpanTest : public HeapTest {
 protected:
  void MakeSpanHeap(bool checking) {
    MakeHeap({.checking = checking});
    ASSERT_TRUE(heap().ReserveFixedSpan(kSpanBegin, kSpanEnd));
  }
};

// A file of half its place, then an ordinary block, then a larger file for the same place: the
// ordinary block takes none of the place's unused room, so the larger file still fits.
TEST_F(HeapFixedSpanTest, TheRoomAPlaceLeavesStaysForALargerBlockLater) {
  for (const bool checking : {false, true}) {
    SCOPED_TRACE(checking ? "checking" : "plain");
    MakeSpanHeap(checking);
    const uint32_t place = kSpanBegin;
    // The next place is full, so the room left in the first is the best fit for small blocks.
    ASSERT_EQ(heap().AllocateAt(place + kPlace, kPlace - kGap), place + kPlace);
    ASSERT_EQ(heap().AllocateAt(place, 0x8000), place);
    const uint32_t ordinary = heap().Allocate(256);
    ASSERT_NE(ordinary, 0u);
    EXPECT_FALSE(InSpan(ordinary, 256)) << std::hex << ordinary;
    ASSERT_TRUE(heap().Free(place));
    EXPECT_EQ(heap().AllocateAt(place, kPlace - kGap), place);
  }
}

TEST_F(HeapFixedSpanTest, OrdinaryBlocksNeverLandInTheSpanWhileItHasRoom) {
  for (const bool checking : {false, true}) {
    SCOPED_TRACE(checking ? "checking" : "plain");
    MakeSpanHeap(checking);
    // Fixed blocks freed again (small ones too, which would otherwise wait in the bins for
    // ordinary blocks of their size).
    for (uint32_t size : {48u, 0x300u, 0x20000u}) {
      const uint32_t at = kSpanBegin + 0x100000;
      ASSERT_EQ(heap().AllocateAt(at, size), at);
      ASSERT_TRUE(heap().Free(at));
    }
    // Ordinary blocks of every kind until they fill the arena outside the span: small ones from
    // the bins' sizes, aligned ones, large 64 KB-aligned ones, grown ones.
    const uint32_t sizes[] = {48, 16, 1000, 0x300, 0x10000, 0x30000, 0x100000};
    uint64_t total = 0;
    for (int round = 0; round < 64 && total < (12u << 20); ++round) {
      for (uint32_t size : sizes) {
        const uint32_t block = heap().Allocate(size, size == 1000 ? 256 : 16);
        if (block == 0) break;
        EXPECT_FALSE(InSpan(block, size)) << std::hex << block << " of " << size;
        total += size;
      }
      const uint32_t grown = heap().Reallocate(heap().Allocate(64), 0x800);
      EXPECT_FALSE(grown != 0 && InSpan(grown, 0x800)) << std::hex << grown;
    }
    // When the room outside the span is gone, an ordinary block is refused, not put in the span.
    while (heap().Allocate(0x10000) != 0) {
    }
    while (heap().Allocate(16) != 0) {
    }
    EXPECT_EQ(heap().Allocate(16), 0u);
    EXPECT_EQ(heap().AllocateAt(kSpanBegin, kSpanEnd - kSpanBegin - kGap), kSpanBegin);
  }
}

TEST_F(HeapFixedSpanTest, TheArenaOutsideTheSpanServesOrdinaryBlocksWhole) {
  MakeSpanHeap(false);
  EXPECT_EQ(heap().Stats().free_bytes, kEnd - kBase);
  // Below the span and above it, each the one largest block there is room for.
  EXPECT_EQ(heap().Allocate(kEnd - kSpanEnd), kSpanEnd);
  EXPECT_EQ(heap().Allocate(kSpanBegin - kBase), kBase);
  EXPECT_EQ(heap().Allocate(16), 0u);
  // Fixed blocks outside the span are placed as before.
  ASSERT_TRUE(heap().Free(kBase));
  EXPECT_EQ(heap().AllocateAt(kBase + 0x1000, 0x100), kBase + 0x1000);
}

TEST_F(HeapFixedSpanTest, FreedFixedBlocksGoBackToTheSpanAndJoin) {
  MakeSpanHeap(false);
  const uint64_t free_before = heap().Stats().free_bytes;
  // Neighbours of every size class, freed in an order that leaves holes until the last.
  const uint32_t blocks[][2] = {{kSpanBegin, 0x30000},
                                {kSpanBegin + 0x30000, 100},
                                {kSpanBegin + 0x30070, 0x400},
                                {kSpanBegin + 0x30470, 0x20}};
  for (const auto& b : blocks)
    ASSERT_EQ(heap().AllocateAt(b[0], b[1]), b[0]);
  for (int i : {1, 3, 0, 2})
    EXPECT_TRUE(heap().Free(blocks[i][0]));
  EXPECT_EQ(heap().Stats().free_bytes, free_before);
  // The same places again, then the whole span as one block.
  for (const auto& b : blocks)
    EXPECT_EQ(heap().AllocateAt(b[0], b[1]), b[0]);
  for (const auto& b : blocks)
    EXPECT_TRUE(heap().Free(b[0]));
  EXPECT_EQ(heap().AllocateAt(kSpanBegin, kSpanEnd - kSpanBegin), kSpanBegin);
  // A fixed block in the span is resized within it.
  ASSERT_TRUE(heap().Free(kSpanBegin));
  ASSERT_EQ(heap().AllocateAt(kSpanBegin, 0x100), kSpanBegin);
  EXPECT_EQ(heap().Reallocate(kSpanBegin, 0x2000), kSpanBegin);
  EXPECT_EQ(heap().Reallocate(kSpanBegin, 0x40), kSpanBegin);
  EXPECT_TRUE(heap().Free(kSpanBegin));
  EXPECT_EQ(heap().Stats().free_bytes, free_before);
}

TEST_F(HeapFixedSpanTest, ASpanIsSetOnceOverFreeArenaOnly) {
  struct Case {
    const char* what;
    uint32_t begin;
    uint32_t end;
    bool set;
  };
  const Case cases[] = {
      {"the whole arena", kBase, kEnd, true},
      {"inside", kSpanBegin, kSpanEnd, true},
      {"off 64 KB at its start", kSpanBegin + 0x1000, kSpanEnd, false},
      {"off 64 KB at its end", kSpanBegin, kSpanEnd - 0x1000, false},
      {"empty", kSpanBegin, kSpanBegin, false},
      {"reversed", kSpanEnd, kSpanBegin, false},
      {"past the arena's end", kSpanBegin, kEnd + 0x10000, false},
      {"below the arena", kBase - 0x10000, kSpanEnd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeHeap({});
    EXPECT_EQ(heap().ReserveFixedSpan(c.begin, c.end), c.set);
    // Only a set span keeps ordinary blocks out of it.
    const uint32_t ordinary = heap().Allocate(kEnd - kSpanEnd);
    EXPECT_EQ(ordinary, c.set ? (c.begin == kBase ? 0 : kSpanEnd) : kBase);
  }
  // A live block in the span refuses it; a second span is refused.
  MakeHeap({});
  const uint32_t live = heap().AllocateAt(kSpanEnd - 0x10, 16);
  ASSERT_NE(live, 0u);
  EXPECT_FALSE(heap().ReserveFixedSpan(kSpanBegin, kSpanEnd));
  ASSERT_TRUE(heap().Free(live));
  EXPECT_TRUE(heap().ReserveFixedSpan(kSpanBegin, kSpanEnd));
  EXPECT_FALSE(heap().ReserveFixedSpan(kSpanEnd, kEnd));
}

TEST_F(HeapFixedSpanTest, AFixedBlockAcrossTheSpansEdgeIsRefused) {
  MakeSpanHeap(false);
  EXPECT_EQ(heap().AllocateAt(kSpanBegin - 0x10, 0x20), 0u);
  EXPECT_EQ(heap().AllocateAt(kSpanEnd - 0x10, 0x20), 0u);
  EXPECT_EQ(heap().AllocateAt(kSpanBegin - 0x10000, kSpanEnd - kSpanBegin + 0x20000), 0u);
  EXPECT_EQ(heap().AllocateAt(kSpanBegin - 0x10, 0x10), kSpanBegin - 0x10);
  EXPECT_EQ(heap().AllocateAt(kSpanEnd, 0x10), kSpanEnd);
  EXPECT_EQ(heap().AllocateAt(kSpanEnd - 0x10, 0x10), kSpanEnd - 0x10);
}

TEST_F(HeapFixedSpanTest, CheckingModeGuardsBlocksAtTheSpansEdges) {
  MakeSpanHeap(true);
  // The zones of blocks at the span's first and last bytes lie in the span too.
  const uint32_t first = heap().AllocateAt(kSpanBegin, 40);
  const uint32_t last = heap().AllocateAt(kSpanEnd - 0x10000, 0x10000);
  ASSERT_EQ(first, kSpanBegin);
  ASSERT_EQ(last, kSpanEnd - 0x10000);
  EXPECT_TRUE(AllAre(first - kRedZoneSize, kRedZoneFill, kRedZoneSize));
  EXPECT_TRUE(AllAre(last + 0x10000, kRedZoneFill, kRedZoneSize));
  Host(first + 40)[0] = 0;
  Host(last - 1)[0] = 0;
  const auto reports = heap().Check();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].fault, HeapFault::kOverrun);
  EXPECT_EQ(reports[0].address, first + 40);
  EXPECT_EQ(reports[1].fault, HeapFault::kUnderrun);
  EXPECT_EQ(reports[1].address, last - 1);
}

TEST_F(HeapFixedSpanTest, CheckingModeQuarantinesFreedFixedBlocksAndGivesThemBackToTheSpan) {
  // A quarantine smaller than one block: every freed block leaves it at once.
  for (const uint32_t quarantine : {vdk::heap::kDefaultQuarantineBytes, 0u}) {
    SCOPED_TRACE(quarantine);
    MakeHeap({.checking = true, .quarantine_bytes = quarantine});
    ASSERT_TRUE(heap().ReserveFixedSpan(kSpanBegin, kSpanEnd));
    const uint32_t block = heap().AllocateAt(kSpanBegin + 0x10000, 64);
    ASSERT_EQ(block, kSpanBegin + 0x10000);
    ASSERT_TRUE(heap().Free(block));
    EXPECT_FALSE(heap().Free(block));
    const auto freed_twice = heap().TakeReports();
    ASSERT_EQ(freed_twice.size(), 1u);
    EXPECT_EQ(freed_twice[0].fault,
              quarantine == 0 ? HeapFault::kInvalidFree : HeapFault::kDoubleFree);
    // The freed block is no ordinary block's room.
    std::vector<uint32_t> ordinary;
    for (int i = 0; i < 16; ++i) {
      ordinary.push_back(heap().Allocate(64));
      EXPECT_FALSE(InSpan(ordinary.back(), 64)) << std::hex << ordinary.back();
    }
    // A write through a stale pointer is found when the block is placed again.
    if (quarantine != 0) Host(block + 8)[0] = 0;
    EXPECT_EQ(heap().AllocateAt(block, 64), block);
    const auto reports = heap().TakeReports();
    ASSERT_EQ(reports.size(), quarantine != 0 ? 1u : 0u);
    if (!reports.empty()) {
      EXPECT_EQ(reports[0].fault, HeapFault::kUseAfterFree);
      EXPECT_EQ(reports[0].address, block + 8);
    }
    EXPECT_TRUE(heap().Check().empty());
  }
}

}  // namespace
