// The guest heap's contract: arena, alignment, uniqueness, determinism, frees, reallocation,
// failure injection and exhaustion.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/image.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/guest_heap.h>

#include "heap_fixture.h"
#include "support/log_capture.h"

namespace {

using vdk::heap::GuestHeap;
using vdk::heap::HeapFault;
using vdk::heap::HeapOptions;

// Live blocks by address, to check that none overlaps another.
class BlockMap {
 public:
  // False when [address, address + size) overlaps a block already recorded.
  bool Add(uint32_t address, uint32_t size) {
    // The end is 64-bit so that a block at the top of the address space doesn't wrap to 0. A size
    // of 0 counts as 1, so two empty blocks at one address collide.
    const uint64_t end = uint64_t{address} + std::max<uint32_t>(size, 1);
    // Recorded blocks are disjoint and sorted, so only the first block at or after the address and
    // the one before it can overlap. With [0x100, 0x110) recorded, 16 bytes at 0xF8 end at 0x108
    // and are refused by the first test; 16 bytes at 0x108 are refused by the second.
    auto next = blocks_.lower_bound(address);
    if (next != blocks_.end() && next->first < end) return false;
    if (next != blocks_.begin() && std::prev(next)->second > address) return false;
    blocks_.emplace(address, end);
    return true;
  }

 private:
  std::map<uint32_t, uint64_t> blocks_;
};

TEST_F(HeapTest, BlocksLieInTheArenaAlignedByTheirSizeAndDisjoint) {
  // The sizes sit on and around the steps where rounding or alignment changes: 16 bytes, 4 KB and
  // 64 KB.
  const uint32_t sizes[] = {0,    1,      15,      16,      17,      100,     4095,
                            4096, 0xFFFF, 0x10000, 0x10001, 0x30000, 1u << 20};
  BlockMap blocks;
  for (uint32_t size : sizes) {
    SCOPED_TRACE(size);
    const uint32_t address = heap().Allocate(size);
    ASSERT_NE(address, 0u);
    EXPECT_GE(address, kArenaBase);
    EXPECT_LE(uint64_t{address} + size, uint64_t{kArenaBase} + kArenaSize);
    EXPECT_EQ(address % 16, 0u);
    // From 64 KB up, blocks start on a 64 KB boundary; below that only 16-byte alignment is
    // promised.
    if (size >= 0x10000) {
      EXPECT_EQ(address % 0x10000, 0u);
    }
    // Size gives the requested size, not the rounded one: 17 stays 17.
    EXPECT_EQ(heap().Size(address), size);
    EXPECT_TRUE(blocks.Add(address, size));
    // The whole block is committed guest memory.
    Fill(address, 0x5A, std::max<uint32_t>(size, 1));
  }
}

TEST_F(HeapTest, RequestedAlignmentsAreHonouredAndOthersRefused) {
  for (uint32_t alignment : {1u, 4u, 16u, 32u, 256u, 4096u, 0x10000u, 0x100000u}) {
    SCOPED_TRACE(alignment);
    const uint32_t address = heap().Allocate(24, alignment);
    ASSERT_NE(address, 0u);
    // 16 is the floor, so requests for alignment 1 or 4 still get 16.
    EXPECT_EQ(address % std::max(alignment, 16u), 0u);
  }
  // 24 and 0x30 are not powers of two.
  EXPECT_EQ(heap().Allocate(24, 24), 0u);
  EXPECT_EQ(heap().Allocate(24, 0x30), 0u);
}

TEST_F(HeapTest, EmptyRequestsGetUniqueNonZeroBlocks) {
  BlockMap blocks;
  for (int i = 0; i < 100; ++i) {
    const uint32_t address = heap().Allocate(0);
    ASSERT_NE(address, 0u);
    // Recorded as one byte each, so an address handed out twice fails here.
    EXPECT_TRUE(blocks.Add(address, 1));
  }
}

struct ArenaCase {
  const char* what;
  uint32_t base;
  uint32_t size;
};

TEST_F(HeapTest, ArenasThatCollideWithReservedRangesAreRefused) {
  // Several rows only straddle an edge: the image row starts 64 KB below the image and reaches 64
  // KB into it, so a check of the base alone would miss it.
  const ArenaCase refused[] = {
      {"empty", 0x40000000, 0},
      {"misaligned base", 0x40001000, 0x100000},
      {"misaligned size", 0x40000000, 0x1000},
      {"address 0", 0, 0x100000},
      {"image", vdk::image::kImageBase - 0x10000, 0x20000},
      {"function table", vdk::image::kFunctionTableBase + 0x100000, 0x10000},
      {"guest stacks", vdk::runtime::kStackAreaBase - 0x10000, 0x20000},
      {"GPU registers", 0x7FC80000, 0x10000},
      {"physical view", 0xDFFF0000, 0x20000},
      {"above the physical view start", 0xF0000000, 0x10000},
  };
  tavo::test::LogCapture log;
  for (const ArenaCase& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GuestHeap::Create(memory(), {.base = c.base, .size = c.size}), nullptr);
  }
  EXPECT_TRUE(log.Contains("[heap] [error] heap: refused arena"));
  // A single 64 KB unit in a free range is accepted, so the refusals above are not just Create
  // failing on everything.
  EXPECT_NE(GuestHeap::Create(memory(), {.base = 0x50000000, .size = 0x10000}), nullptr);
}

TEST_F(HeapTest, BlocksAreFoundByTheirAddressInEveryArena) {
  const ArenaCase arenas[] = {
      {"lowest", 0x00010000, 0x100000},
      {"main", vdk::heap::kMainArenaBase, 0x100000},
      {"above the function table", 0x83B90000, 0x100000},
      {"physical", vdk::heap::kPhysicalArenaBase, 0x100000},
      {"highest", 0xDFF00000, 0x100000},
  };
  for (const ArenaCase& c : arenas) {
    SCOPED_TRACE(c.what);
    auto arena = GuestHeap::Create(memory(), {.base = c.base, .size = c.size});
    ASSERT_NE(arena, nullptr);
    const uint32_t small = arena->Allocate(100);
    const uint32_t large = arena->Allocate(0x10000);
    const uint32_t empty = arena->Allocate(0);
    // 100 bytes round up to 112, which is 0x70. The large block skips to the next 64 KB boundary,
    // and the empty block then takes the gap right behind the small one, at base + 0x70.
    EXPECT_EQ(small, c.base);
    EXPECT_EQ(large, c.base + 0x10000);
    EXPECT_EQ(empty, c.base + 0x70);
    EXPECT_EQ(arena->Size(small), 100u);
    EXPECT_EQ(arena->Size(large), 0x10000u);
    EXPECT_TRUE(arena->IsLive(empty));
    EXPECT_EQ(arena->Size(empty), 0u);
    EXPECT_FALSE(arena->IsLive(c.base - 16));
    EXPECT_FALSE(arena->IsLive(c.base + c.size));
    EXPECT_FALSE(arena->Free(c.base + c.size - 16));
    EXPECT_FALSE(arena->Free(large + 16));
    // One report for each of the two refused frees; the IsLive queries add none.
    EXPECT_EQ(arena->TakeReports().size(), 2u);
    EXPECT_TRUE(arena->Free(small));
    EXPECT_TRUE(arena->Free(large));
    EXPECT_TRUE(arena->Free(empty));
    EXPECT_EQ(arena->Stats().live_blocks, 0u);
  }
}

// A fixed mixed script of allocations, reallocations and frees; returns every address it got.
std::vector<uint32_t> RunScript(GuestHeap& heap) {
  std::vector<uint32_t> seen;
  std::vector<uint32_t> live;
  uint32_t state = 12345;
  for (int step = 0; step < 2000; ++step) {
    // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same sequence on every
    // run.
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped.
    const uint32_t pick = state >> 8;
    // About one step in 31 asks for 0x10000 to 0x2FFFF bytes, the others for 0 to 1999.
    const uint32_t size = (pick % 31 == 0) ? 0x10000 + pick % 0x20000 : pick % 2000;
    // Two thirds of the picks allocate; of the multiples of three, even ones reallocate and odd
    // ones free.
    if (pick % 3 != 0 || live.empty()) {
      live.push_back(heap.Allocate(size));
      seen.push_back(live.back());
    } else if (pick % 2 == 0) {
      const size_t index = pick % live.size();
      // A size of 0 frees the block and stores 0 in the list. Later steps may pick that 0, which
      // is valid: Reallocate then allocates and Free does nothing.
      live[index] = heap.Reallocate(live[index], size);
      seen.push_back(live[index]);
    } else {
      const size_t index = pick % live.size();
      heap.Free(live[index]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
    }
  }
  return seen;
}

TEST_F(HeapTest, TheSameCallsGiveTheSameAddresses) {
  const std::vector<uint32_t> first = RunScript(heap());
  // A new heap is needed, since the first run leaves blocks and bins behind that would shift the
  // addresses.
  MakeHeap({});
  const std::vector<uint32_t> second = RunScript(heap());
  EXPECT_EQ(first, second);
  MakeHeap({.checking = true});
  // Compared only with a second checked run, not with the unchecked addresses.
  const std::vector<uint32_t> checked = RunScript(heap());
  MakeHeap({.checking = true});
  EXPECT_EQ(RunScript(heap()), checked);
}

TEST_F(HeapTest, PlacementIsBestFitThenLowestAddress) {
  // Fresh arena: blocks follow each other in 16-byte steps, a 64 KB block takes the next 64 KB
  // boundary, and the gap it leaves is the smallest range that fits what comes next.
  EXPECT_EQ(heap().Allocate(1), 0x40000000u);
  const uint32_t second = heap().Allocate(16);
  EXPECT_EQ(second, 0x40000010u);
  // 17 bytes take two granules, 0x20 to 0x3F, so the gap before the 64 KB block starts at 0x40.
  // There 100 bytes take 0x70 and end at 0xB0, and 0x20 more end at 0xD0.
  EXPECT_EQ(heap().Allocate(17), 0x40000020u);
  EXPECT_EQ(heap().Allocate(0x10000), 0x40010000u);
  EXPECT_EQ(heap().Allocate(100), 0x40000040u);
  EXPECT_EQ(heap().Allocate(0x20), 0x400000B0u);
  // A freed small block is the next one of its size (its bin); other sizes go on.
  ASSERT_TRUE(heap().Free(second));
  EXPECT_EQ(heap().Allocate(32), 0x400000D0u);
  // 10 bytes round up to 16, the size of the freed block.
  EXPECT_EQ(heap().Allocate(10), 0x40000010u);
  // A larger block freed into the ranges is the best fit for a request it holds.
  const uint32_t big = heap().Allocate(0x2000);
  EXPECT_EQ(big, 0x400000F0u);
  // Keeps the big block, once freed, from merging with the free room behind it.
  heap().Allocate(16);
  ASSERT_TRUE(heap().Free(big));
  EXPECT_EQ(heap().Allocate(0x1800), 0x400000F0u);
  // 0x2000 - 0x1800 leaves 0x800 bytes at 0x18F0, a tighter fit than the open room further up.
  EXPECT_EQ(heap().Allocate(0x400), 0x400018F0u);
}

TEST_F(HeapTest, AShrinkingBlockGivesItsTailBack) {
  const uint32_t block = heap().Allocate(64);
  const uint32_t next = heap().Allocate(16);
  // The neighbour limits the tail to exactly 64 - 16 = 48 bytes, which the request for 40 fills
  // after rounding.
  ASSERT_EQ(next, block + 64);
  EXPECT_EQ(heap().Reallocate(block, 16), block);
  EXPECT_EQ(heap().Size(block), 16u);
  // The 48 bytes behind it are the best fit for a block of up to 48 bytes.
  EXPECT_EQ(heap().Allocate(40), block + 16);
}

TEST_F(HeapTest, FreeOfZeroDoesNothing) {
  tavo::test::LogCapture log;
  const uint32_t block = heap().Allocate(32);
  // Address 0 counts as a successful free, with no log line and no report.
  EXPECT_TRUE(heap().Free(0));
  EXPECT_TRUE(heap().IsLive(block));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(heap().TakeReports().empty());
}

struct NoBlockCase {
  const char* what;
  uint32_t address;
};

TEST_F(HeapTest, InvalidFreesAreLoggedWithTheCallerAndChangeNothing) {
  const uint32_t block = heap().Allocate(0x2000);
  const uint32_t after = heap().Allocate(64);
  // The two freed blocks take different routes, a bin and the free ranges, because a repeated free
  // has to be caught in both.
  const uint32_t freed = heap().Allocate(48);  // into its bin
  const uint32_t ranged = heap().Allocate(0x1000);
  heap().Allocate(16);  // keeps the range of `ranged` apart from the rest of the arena
  ASSERT_TRUE(heap().Free(freed));
  ASSERT_TRUE(heap().Free(ranged));
  // The "just below the arena" case relies on this block being the very first one.
  ASSERT_EQ(block, kArenaBase);
  Fill(block, 0x11, 0x2000);
  // Taken after the valid frees, so every later difference would come from an invalid one.
  const vdk::heap::HeapStats before = heap().Stats();
  const NoBlockCase invalid[] = {
      {"one byte in", block + 1},
      {"half a granule in", block + 8},
      {"the second granule", block + 16},
      {"deep inside", block + 0x1000},
      {"the last granule", block + 0x2000 - 16},
      {"just below the arena", kArenaBase - 16},
      {"the arena's end", kArenaBase + kArenaSize},
      {"the last granule of the arena", kArenaBase + kArenaSize - 16},
      {"arena never committed", kArenaBase + 0x800000},
      {"far outside", 0x12345678},
      {"the top of the address space", 0xFFFFFFF0},
      {"a block freed into its bin", freed},
      {"a block freed into the free ranges", ranged},
      {"inside a freed block", ranged + 0x100},
  };
  tavo::test::LogCapture log;
  for (const NoBlockCase& c : invalid) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(heap().IsLive(c.address));
    EXPECT_EQ(heap().Size(c.address), 0u);
    // The second argument is the caller's address, which must come back in both the log line and
    // the report.
    EXPECT_FALSE(heap().Free(c.address, 0x82001234));
    EXPECT_TRUE(log.Contains(
        fmt::format("[heap] [error] heap: invalid free of {:08X} (caller 82001234)", c.address)));
  }
  const std::vector<vdk::heap::HeapReport> reports = heap().TakeReports();
  ASSERT_EQ(reports.size(), std::size(invalid));
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i], (vdk::heap::HeapReport{HeapFault::kInvalidFree, invalid[i].address, 0, 0,
                                                 0x82001234}))
        << invalid[i].what;
  }
  EXPECT_TRUE(heap().IsLive(block));
  EXPECT_EQ(heap().Size(block), 0x2000u);
  EXPECT_TRUE(heap().IsLive(after));
  EXPECT_TRUE(AllAre(block, 0x11, 0x2000));
  EXPECT_EQ(heap().Stats().live_blocks, before.live_blocks);
  EXPECT_EQ(heap().Stats().live_bytes, before.live_bytes);
  EXPECT_EQ(heap().Stats().free_bytes, before.free_bytes);
  // The freed blocks are still free, once each.
  EXPECT_EQ(heap().Allocate(48), freed);
  // A second block at the same address would mean that a refused free had put it into its bin
  // again.
  EXPECT_NE(heap().Allocate(48), freed);
}

TEST_F(HeapTest, ADoubleFreeNeverHandsOutABlockTwice) {
  const uint32_t block = heap().Allocate(48);
  ASSERT_TRUE(heap().Free(block));
  tavo::test::LogCapture log;
  EXPECT_FALSE(heap().Free(block));
  // Without a caller argument the log says "unknown".
  EXPECT_TRUE(log.Contains(fmt::format("invalid free of {:08X} (caller unknown)", block)));
  const uint32_t a = heap().Allocate(48);
  const uint32_t b = heap().Allocate(48);
  EXPECT_NE(a, b);
}

struct ResizeCase {
  uint32_t from;
  uint32_t to;
};

TEST_F(HeapTest, ReallocationKeepsTheContentsUpToTheSmallerSize) {
  // The pairs grow and shrink, cross the 64 KB line both ways and include an unchanged size.
  const ResizeCase cases[] = {{16, 4000},     {4000, 16},    {100, 100},        {0x8000, 0x20000},
                              {0x20000, 100}, {1, 0x100000}, {0x100000, 0x1000}};
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(fmt::format("{} -> {}", c.from, c.to));
    const uint32_t block = heap().Allocate(c.from);
    // Times 7 the byte pattern repeats only every 256 bytes, so a copy shifted by less than that
    // shows up.
    for (uint32_t i = 0; i < c.from; ++i)
      Host(block)[i] = static_cast<uint8_t>(i * 7);
    heap().Allocate(16);  // a neighbour, so that some growth has to move
    const uint32_t resized = heap().Reallocate(block, c.to);
    ASSERT_NE(resized, 0u);
    EXPECT_EQ(heap().Size(resized), c.to);
    if (c.to >= 0x10000) {
      EXPECT_EQ(resized % 0x10000, 0u);
    }
    for (uint32_t i = 0; i < std::min(c.from, c.to); ++i) {
      ASSERT_EQ(Host(resized)[i], static_cast<uint8_t>(i * 7)) << i;
    }
    // Writing the full new size shows that the grown part is usable memory too.
    Fill(resized, 0, c.to);
  }
}

TEST_F(HeapTest, AFailedReallocationKeepsTheOldBlock) {
  const uint32_t block = heap().Allocate(100);
  Fill(block, 0x77, 100);
  heap().Allocate(16);  // blocks growth in place
  // Reallocation fails here in two ways, first by injection and then for lack of room. Both return
  // 0, and the caller still owns the old block.
  heap().SetFailAll(true);
  EXPECT_EQ(heap().Reallocate(block, 5000), 0u);
  heap().SetFailAll(false);
  EXPECT_EQ(heap().Reallocate(block, kArenaSize), 0u);  // no room at all
  EXPECT_TRUE(heap().IsLive(block));
  EXPECT_EQ(heap().Size(block), 100u);
  EXPECT_TRUE(AllAre(block, 0x77, 100));
}

TEST_F(HeapTest, ReallocationOfZeroAllocatesAndToZeroFrees) {
  const uint32_t block = heap().Reallocate(0, 40);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(heap().Size(block), 40u);
  // This 0 means the block was freed, not that the call failed; Allocate(0), by contrast, returns
  // a real block.
  EXPECT_EQ(heap().Reallocate(block, 0), 0u);
  EXPECT_FALSE(heap().IsLive(block));
  tavo::test::LogCapture log;
  // Reallocating a dead block is logged as an invalid free and allocates nothing.
  EXPECT_EQ(heap().Reallocate(block, 10, 0x82000010), 0u);
  EXPECT_TRUE(log.Contains(fmt::format("invalid free of {:08X} (caller 82000010)", block)));
}

TEST_F(HeapTest, ZeroedBlocksAreZeroEvenWhenReused) {
  const uint32_t dirty = heap().Allocate(200);
  Fill(dirty, 0xAB, 200);
  heap().Free(dirty);
  // 10 * 20 is again 200 bytes, so the request can land on the dirtied block.
  const uint32_t zeroed = heap().AllocateZeroed(10, 20);
  ASSERT_NE(zeroed, 0u);
  EXPECT_TRUE(AllAre(zeroed, 0, 200));
  // The product is 0x100010000; cut to 32 bits it would be 0x10000 and yield a block far too
  // small.
  EXPECT_EQ(heap().AllocateZeroed(0x10000, 0x10001), 0u);  // the product overflows
}

TEST_F(HeapTest, InjectedFailuresHitTheChosenAllocations) {
  // The count starts here and includes zeroed allocations: calls one and two succeed, the third
  // fails, and the fourth succeeds again because the failure happens once.
  heap().FailNthAllocation(3);
  EXPECT_NE(heap().Allocate(8), 0u);
  EXPECT_NE(heap().AllocateZeroed(1, 8), 0u);
  EXPECT_EQ(heap().Allocate(8), 0u);
  EXPECT_NE(heap().Allocate(8), 0u);
  heap().SetFailAll(true);
  EXPECT_EQ(heap().Allocate(8), 0u);
  EXPECT_EQ(heap().Reallocate(0, 8), 0u);
  heap().SetFailAll(false);
  EXPECT_NE(heap().Allocate(8), 0u);
  // One failure from the count and two from SetFailAll, the reallocation of 0 among them.
  EXPECT_EQ(heap().Stats().failed_allocations, 3u);
}

TEST_F(HeapTest, ExhaustionReturnsZeroAndFreedRoomIsUsedAgain) {
  MakeHeap({.size = 0x100000});
  std::vector<uint32_t> blocks;
  for (uint32_t address; (address = heap().Allocate(0x10000)) != 0;)
    blocks.push_back(address);
  // 1 MB holds sixteen 64 KB blocks with nothing left over for headers.
  EXPECT_EQ(blocks.size(), 16u);
  EXPECT_EQ(heap().Allocate(16), 0u);
  // Rounding this size up to 16 in 32 bits would wrap to 0, so it must not pass as a tiny request.
  EXPECT_EQ(heap().Allocate(0xFFFFFFFF), 0u);
  heap().Free(blocks[5]);
  EXPECT_EQ(heap().Allocate(0x10000), blocks[5]);
  // Small blocks freed into their bins still serve a large request once the heap is full.
  heap().Free(blocks[5]);
  // 1000 bytes round up to 1008, and 64 of them take 64512 of the 65536 bytes freed, so all fit in
  // the hole. The last request succeeds only if the binned blocks are joined into one range again.
  std::vector<uint32_t> small;
  for (int i = 0; i < 64; ++i)
    small.push_back(heap().Allocate(1000));
  for (uint32_t address : small)
    heap().Free(address);
  EXPECT_EQ(heap().Allocate(0x10000), blocks[5]);
}

TEST_F(HeapTest, PagesAreCommittedOnlyAsTheHeapGrows) {
  EXPECT_EQ(heap().Stats().committed_bytes, 0u);
  heap().Allocate(100);
  EXPECT_EQ(heap().Stats().committed_bytes, vdk::heap::kArenaGranularity);
  heap().Allocate(0x100000);
  // The large block starts at the second 64 KB boundary, so a little over 1 MB is needed;
  // committing the whole arena at once would break the limit.
  EXPECT_LT(heap().Stats().committed_bytes, 2u * 0x100000);
}

}  // namespace
