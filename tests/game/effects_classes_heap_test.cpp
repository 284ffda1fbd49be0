// The effect heap's rules at their edges: block sizes, placement, the 5000-object and 1000-range
// limits, size-0 ranges, joining, compaction, reset, the handle counter, the word copy and the
// refusal of sizes that would wrap. The moving mode is off here: these tests read addresses.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects_classes_heap_fixture.h"

namespace tavo::test {
namespace {

class EffectsClassesHeapTest : public EffectsClassesHeapFixture {
 protected:
  heap::ScopedEffectHeapMoving still_{false};
};

TEST_F(EffectsClassesHeapTest, ResetStartsHandlesAtOneAtTheRegionStart) {
  PlantU32(kRegistryCount, 7);
  PlantU32(kNextHandle, 99);
  PlantU32(kFreeCount, 5);
  heap::kResetEffectHeap();
  EXPECT_EQ(BlockCount(), 0u);
  EXPECT_EQ(ReadU32(kNextHandle), 1u);
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart);
  EXPECT_EQ(RangeAt(0).end, kHeapEnd);
  EXPECT_EQ(RangeAt(0).size, 0x100000u);
  const uint32_t handle = Alloc(40);
  EXPECT_EQ(handle, 1u);
  EXPECT_EQ(Resolve(handle), kHeapStart + 16);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, BlockSizesAddTheHeaderAndRoundToSixteen) {
  struct Case {
    uint32_t request;
    uint32_t block;
  };
  const Case cases[] = {{0, 16}, {1, 32}, {15, 32}, {16, 32}, {17, 48}, {6072, 6096}};
  uint32_t expected_at = kHeapStart;
  uint32_t expected_handle = 1;
  for (const Case& c : cases) {
    const uint32_t handle = Alloc(c.request);
    ASSERT_EQ(handle, expected_handle) << c.request;
    const HeapModel::Block entry = BlockAt(BlockCount() - 1);
    EXPECT_EQ(entry.size, c.block) << c.request;
    EXPECT_EQ(entry.block, expected_at) << c.request;
    EXPECT_EQ(Resolve(handle), expected_at + 16) << c.request;
    // The header: handle, size, eight zero bytes.
    EXPECT_EQ(ReadU32(expected_at), handle);
    EXPECT_EQ(ReadU32(expected_at + 4), c.block);
    EXPECT_EQ(ReadU64(expected_at + 8), 0u);
    expected_at += c.block;
    ++expected_handle;
  }
  EXPECT_EQ(RangeAt(0).start, expected_at);
  EXPECT_EQ(RangeAt(0).size, kHeapEnd - expected_at);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, NewObjectsAreZeroWhateverTheRegionHeld) {
  for (uint32_t k = 0; k < 256; k += 4) PlantU32(kHeapStart + k, 0xA5A5A5A5);
  const uint32_t handle = Alloc(200);
  const uint32_t data = Resolve(handle);
  for (uint32_t k = 0; k < 208; k += 4) EXPECT_EQ(ReadU32(data + k), 0u) << k;
  EXPECT_EQ(ReadU32(data + 208), 0xA5A5A5A5u);  // past the block: untouched
}

TEST_F(EffectsClassesHeapTest, TheLargestRequestTakesTheWholeRegion) {
  const uint32_t handle = Alloc(0xFFFF0);
  ASSERT_EQ(handle, 1u);
  EXPECT_EQ(BlockAt(0).size, 0x100000u);
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapEnd);
  EXPECT_EQ(RangeAt(0).size, 0u);
  ExpectSound();
  // Every further allocation fails without compacting: the tables stay as they are.
  EXPECT_EQ(Alloc(0), 0u);
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(BlockCount(), 1u);
  EXPECT_EQ(ReadU32(kNextHandle), 2u);
}

TEST_F(EffectsClassesHeapTest, RequestsAboveTheLargestAreRefusedBeforeRounding) {
  // Rounded in 32 bits, 0xFFFFFFF0 and above would wrap to tiny blocks.
  for (uint32_t request : {0xFFFF1u, 0x100000u, 0xFFFFFFE1u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Alloc(request), 0u) << std::hex << request;
    EXPECT_EQ(BlockCount(), 0u);
    EXPECT_EQ(ReadU32(kNextHandle), 1u);
    EXPECT_EQ(RangeAt(0).size, 0x100000u);
  }
}

TEST_F(EffectsClassesHeapTest, FiveThousandObjectsFillTheRegistryWhateverTheFreeSpace) {
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(Alloc(0), i + 1);
  EXPECT_EQ(BlockCount(), 5000u);
  EXPECT_EQ(Alloc(0), 0u);
  EXPECT_EQ(ReadU32(kNextHandle), 5001u);
  Free(2500);
  EXPECT_EQ(Alloc(0), 5001u);
  // The freed 16 bytes were the best fit (no slack against the large top range).
  EXPECT_EQ(BlockAt(4999).block, kHeapStart + 2499 * 16);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, AnExactFitLeavesASizeZeroRangeThatLaterJoins) {
  const uint32_t a = Alloc(16);  // 32-byte block
  const uint32_t b = Alloc(16);
  const uint32_t c = Alloc(16);
  Free(b);  // no free neighbour: appended as range 1
  ASSERT_EQ(FreeCount(), 2u);
  EXPECT_EQ(RangeAt(1).start, kHeapStart + 32);
  const uint32_t d = Alloc(16);  // exact fit in range 1
  EXPECT_EQ(Resolve(d), kHeapStart + 32 + 16);
  ASSERT_EQ(FreeCount(), 2u);
  EXPECT_EQ(RangeAt(1).start, kHeapStart + 64);
  EXPECT_EQ(RangeAt(1).end, kHeapStart + 64);
  EXPECT_EQ(RangeAt(1).size, 0u);
  ExpectSound();
  // c lies between the size-0 range (its predecessor: the range ends where c starts) and the top
  // range (its successor): all three become one range and the list shortens.
  Free(c);
  ASSERT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 64);
  EXPECT_EQ(RangeAt(0).end, kHeapEnd);
  EXPECT_EQ(RangeAt(0).size, kHeapEnd - kHeapStart - 64);
  ExpectSound();
  (void)a;
}

TEST_F(EffectsClassesHeapTest, SizeZeroRangesCountTowardCompactingAndTheLimit) {
  // Fill the region exactly, then make range 1 of size 0 by an exact refill.
  const uint32_t a = Alloc(0x7FFF0);
  const uint32_t b = Alloc(0x7FFF0);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(FreeCount(), 1u);  // the top range, size 0
  Free(a);                     // appended: two entries
  ASSERT_EQ(FreeCount(), 2u);
  // Neither fits 0x80000 data bytes alone; two entries allow a compaction, which moves b down but
  // still leaves only 0x80000 bytes: the request fails after one compaction.
  EXPECT_EQ(Alloc(0x80000), 0u);
  EXPECT_EQ(BlockAt(0).block, kHeapStart);
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 0x80000);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, EqualSlackPicksTheEarlierRange) {
  uint32_t h[6];
  for (uint32_t& x : h) x = Alloc(48);  // 64-byte blocks
  Free(h[3]);                           // range 1 at block 3
  Free(h[1]);                           // range 2 at block 1
  ASSERT_EQ(FreeCount(), 3u);
  const uint32_t got = Alloc(48);
  EXPECT_EQ(Resolve(got), kHeapStart + 3 * 64 + 16);  // range 1, earlier in the list
  // A strictly smaller slack later in the list wins over the first fit.
  const uint32_t more = Alloc(16);  // 32-byte block: range 0 (top) fits first, range 2 is tighter
  EXPECT_EQ(Resolve(more), kHeapStart + 1 * 64 + 16);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, ARequestThatFitsOnlyTheTotalCompactsThenSucceeds) {
  // Blocks of 0x40000: a b c d fill the region; free a and c: two ranges of 0x40000.
  const uint32_t a = Alloc(0x3FFF0);
  const uint32_t b = Alloc(0x3FFF0);
  const uint32_t c = Alloc(0x3FFF0);
  const uint32_t d = Alloc(0x3FFF0);
  PlantU32(Resolve(b), 0xB0B0B0B0);
  PlantU32(Resolve(b) + 0x3FFEC, 0xB1B1B1B1);
  PlantU32(Resolve(d), 0xD0D0D0D0);
  Free(a);
  Free(c);
  ASSERT_EQ(FreeCount(), 3u);  // the size-0 top, a, c
  const uint32_t e = Alloc(0x7FFF0);
  ASSERT_EQ(e, 5u);
  EXPECT_EQ(Resolve(b), kHeapStart + 16);
  EXPECT_EQ(Resolve(d), kHeapStart + 0x40000 + 16);
  EXPECT_EQ(Resolve(e), kHeapStart + 0x80000 + 16);
  EXPECT_EQ(ReadU32(Resolve(b)), 0xB0B0B0B0u);
  EXPECT_EQ(ReadU32(Resolve(b) + 0x3FFEC), 0xB1B1B1B1u);
  EXPECT_EQ(ReadU32(Resolve(d)), 0xD0D0D0D0u);
  // The headers moved with their blocks.
  EXPECT_EQ(ReadU32(kHeapStart), b);
  EXPECT_EQ(ReadU32(kHeapStart + 0x40000), d);
  // The allocation used up the compacted top range: a size-0 entry stays.
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapEnd);
  EXPECT_EQ(RangeAt(0).size, 0u);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, FreeingJoinsWithBothNeighboursAndShortensTheList) {
  uint32_t h[5];
  for (uint32_t& x : h) x = Alloc(16);  // 32-byte blocks
  Free(h[1]);
  Free(h[3]);
  ASSERT_EQ(FreeCount(), 3u);  // top, h1, h3
  Free(h[2]);                  // between h1's range (predecessor) and h3's (successor)
  ASSERT_EQ(FreeCount(), 2u);
  EXPECT_EQ(RangeAt(1).start, kHeapStart + 32);
  EXPECT_EQ(RangeAt(1).end, kHeapStart + 128);
  EXPECT_EQ(RangeAt(1).size, 96u);
  Free(h[4]);  // between the joined range and the top range: one range again
  ASSERT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 32);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, TheAppendThatFillsTheListCompacts) {
  // 1999 blocks of 16 bytes; freeing every other one from block 0 appends isolated ranges.
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < 1999; ++i) handles.push_back(Alloc(0));
  for (uint32_t k = 0; k < 998; ++k) Free(handles[2 * k]);
  ASSERT_EQ(FreeCount(), 999u);
  ExpectSound();
  Free(handles[2 * 998]);  // the 1000th entry: compaction
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(BlockCount(), 1999u - 999u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 1000 * 16);
  EXPECT_EQ(Resolve(handles[1]), kHeapStart + 16);
  EXPECT_EQ(Resolve(handles[1997]), kHeapStart + 998 * 16 + 16);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, FreeingWhatIsNotRegisteredChangesNothing) {
  const uint32_t a = Alloc(100);
  Alloc(100);
  Free(a);
  const std::vector<uint8_t> before = ReadBytes(kFreeList, 48);
  const uint32_t count = BlockCount();
  for (uint32_t h : {0u, a, a, 77u, 0xFFFFFFFFu}) Free(h);
  EXPECT_EQ(ReadBytes(kFreeList, 48), before);
  EXPECT_EQ(BlockCount(), count);
  EXPECT_EQ(Resolve(a), 0u);
  EXPECT_EQ(Resolve(0), 0u);
}

TEST_F(EffectsClassesHeapTest, TheHandleCounterNeverIssuesZero) {
  PlantU32(kNextHandle, 0xFFFFFFFF);
  EXPECT_EQ(Alloc(8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kNextHandle), 1u);  // wrapped past 0
  EXPECT_EQ(Alloc(8), 1u);
  PlantU32(kNextHandle, 0);  // never reset, or wrapped by other means
  EXPECT_EQ(Alloc(8), 1u);
  EXPECT_EQ(ReadU32(kNextHandle), 2u);
}

// Handles that name no registered object resolve to 0 and are ignored by a free, whatever the
// heap's data holds: 0, a freed handle, handles from before a reset, and words forged inside an
// object's data or written as a fake block header in it.
TEST_F(EffectsClassesHeapTest, HandlesThatNameNothingResolveToNothing) {
  Alloc(64);
  const uint32_t old_b = Alloc(64);
  const uint32_t old_c = Alloc(64);
  Free(old_b);
  heap::kResetEffectHeap();
  // After the reset only handle 1 is issued again (a handle from before the reset may come to
  // name a new object: its owners drop it with the reset).
  const uint32_t live = Alloc(64);
  ASSERT_EQ(live, 1u);
  const uint32_t data = Resolve(live);
  // A fake header and a fake handle word inside the live object's data.
  PlantU32(data + 16, 0x77);
  PlantU32(data + 20, 0x40);
  PlantU32(data + 32, 0x78);
  struct Case {
    const char* name;
    uint32_t handle;
  };
  const Case cases[] = {{"zero", 0},          {"freed before the reset", old_b},
                        {"from before", old_c}, {"fake header", 0x77},
                        {"forged word", 0x78}, {"all ones", 0xFFFFFFFF}};
  const std::vector<uint8_t> tables = ReadBytes(kFreeList, 24);
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.handle), 0u) << c.name;
    Free(c.handle);
    EXPECT_EQ(BlockCount(), 1u) << c.name;
    EXPECT_EQ(ReadBytes(kFreeList, 24), tables) << c.name;
    EXPECT_EQ(Resolve(live), data) << c.name;
  }
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, AnObjectFindsItsHandleAgainAfterTheHeapMovedIt) {
  const uint32_t first = Alloc(64);
  const uint32_t second = Alloc(64);
  const uint32_t object = Resolve(second);
  EXPECT_EQ(heap::EffectHandleOfObject(object), second);
  EXPECT_EQ(heap::EffectHandleOfObject(Resolve(first)), first);
  // A fake header inside an object's data, an address inside a block, outside the heap, freed.
  PlantU32(object + 16, first);
  const uint32_t misses[] = {object + 32, object + 4, 0x82000000, 0, kHeapStart, kHeapEnd};
  for (const uint32_t address : misses) EXPECT_EQ(heap::EffectHandleOfObject(address), 0u);
  Free(first);
  heap::kCompactEffectHeap();
  EXPECT_EQ(Resolve(second), kHeapStart + 16);
  EXPECT_EQ(heap::EffectHandleOfObject(kHeapStart + 16), second);
  EXPECT_EQ(heap::EffectHandleOfObject(object), 0u);
}

TEST_F(EffectsClassesHeapTest, CompactionKeepsAddressOrderAndRegistryOrder) {
  uint32_t h[6];
  for (uint32_t& x : h) x = Alloc(16);
  Free(h[0]);
  Free(h[4]);
  const uint32_t late = Alloc(16);  // best fit: h0's slot (index 4 in the registry)
  PlantU32(Resolve(late), 0x1A7E);
  heap::kCompactEffectHeap();
  // Registry order is allocation order; addresses follow the old address order.
  ASSERT_EQ(BlockCount(), 5u);
  EXPECT_EQ(BlockAt(0).handle, h[1]);
  EXPECT_EQ(BlockAt(4).handle, late);
  EXPECT_EQ(Resolve(late), kHeapStart + 16);
  EXPECT_EQ(Resolve(h[1]), kHeapStart + 32 + 16);
  EXPECT_EQ(Resolve(h[5]), kHeapStart + 4 * 32 + 16);
  EXPECT_EQ(ReadU32(Resolve(late)), 0x1A7Eu);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(kRegistry + 16 * i + 12), 1u);  // placed
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 5 * 32);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, CompactingAnExactlyFullHeapLeavesNoRange) {
  Alloc(0x7FFF0);
  Alloc(0x7FFF0);
  heap::kCompactEffectHeap();
  EXPECT_EQ(FreeCount(), 0u);
  EXPECT_EQ(RangeAt(0).start, kHeapEnd);
  EXPECT_EQ(RangeAt(0).size, 0u);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, CopyWordsForwardCopiesWholeWordsUpward) {
  struct Case {
    uint32_t destination;
    uint32_t source;
    uint32_t bytes;
    std::vector<uint32_t> expected;  // the eight words from 0x82400000 afterwards
  };
  const Case cases[] = {
      // Overlap with the destination below: a correct move.
      {0x82400000, 0x82400008, 24, {3, 4, 5, 6, 7, 8, 7, 8}},
      // A byte count not a multiple of four: rounded down.
      {0x82400000, 0x82400010, 11, {5, 6, 3, 4, 5, 6, 7, 8}},
      // Overlap with the destination above: the ascending copy repeats the first words.
      {0x82400008, 0x82400000, 24, {1, 2, 1, 2, 1, 2, 1, 2}},
      {0x82400000, 0x82400004, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    for (uint32_t k = 0; k < 8; ++k) PlantU32(0x82400000 + 4 * k, k + 1);
    heap::kCopyWordsForward(c.destination, c.source, c.bytes);
    for (uint32_t k = 0; k < 8; ++k)
      EXPECT_EQ(ReadU32(0x82400000 + 4 * k), c.expected[k]) << c.bytes << " word " << k;
  }
  // Inside the heap region (where moves go as one block move) the same rules hold.
  for (const Case& c : {cases[0], cases[2]}) {
    const uint32_t shift = kHeapStart - 0x82400000;
    for (uint32_t k = 0; k < 8; ++k) PlantU32(kHeapStart + 4 * k, k + 1);
    heap::kCopyWordsForward(c.destination + shift, c.source + shift, c.bytes);
    for (uint32_t k = 0; k < 8; ++k)
      EXPECT_EQ(ReadU32(kHeapStart + 4 * k), c.expected[k]) << "heap word " << k;
  }
}

// Runs that leave the 32-bit space or reach memory that does not exist are not copied at all.
TEST_F(EffectsClassesHeapTest, CopyWordsForwardCopiesNothingOutsideGuestMemory) {
  for (uint32_t k = 0; k < 4; ++k) PlantU32(0x82400000 + 4 * k, 0x51 + k);
  struct Case {
    uint32_t destination;
    uint32_t source;
    uint32_t bytes;
  };
  const Case cases[] = {
      {0x82400000, 0xFFFFFFF8, 16},  // the source wraps past the 32-bit space
      {0xFFFFFFF8, 0x82400000, 16},  // the destination does
      {0x82400000, 0x00000010, 16},  // the source lies in no committed memory
      {0x00000010, 0x82400000, 16},
      {0x82400000, 0x82400004, 0xFFFFFFFF},  // a count far past the memory there is
  };
  for (const Case& c : cases) {
    heap::kCopyWordsForward(c.destination, c.source, c.bytes);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(0x82400000 + 4 * k), 0x51 + k);
  }
}

TEST_F(EffectsClassesHeapTest, BothNamesOfEachAliasReachOneFunction) {
  static_assert(heap::kAllocEffectBlock.kAddress == 0x821AC0B0);
  static_assert(heap::kReleaseEffectBlock.kAddress == 0x821ABE70);
  const uint32_t a = heap::kAllocEffectBlock(4);
  EXPECT_EQ(heap::kResolveEffectHandle(a), kHeapStart + 16);
  heap::kReleaseEffectBlock(a);
  EXPECT_EQ(heap::kResolveEffectHandle(a), 0u);
  EXPECT_EQ(heap::kAllocEffectObject(4), a + 1);
}

TEST_F(EffectsClassesHeapTest, TheDataSizeIsTheBlockLessItsHeader) {
  struct Case {
    uint32_t request;
    uint32_t data_size;
  };
  const Case cases[] = {{0, 0}, {1, 16}, {48, 48}, {100, 112}, {0xFFF0, 0xFFF0}};
  for (const Case& c : cases) {
    const uint32_t handle = Alloc(c.request);
    EXPECT_EQ(heap::EffectObjectDataSize(handle), c.data_size) << c.request;
    Free(handle);
    EXPECT_EQ(heap::EffectObjectDataSize(handle), 0u) << c.request;
  }
  EXPECT_EQ(heap::EffectObjectDataSize(0), 0u);
  const uint32_t handle = Alloc(64);
  PlantU32(kRegistry + 4, 8);  // a size below the header's
  EXPECT_EQ(heap::EffectObjectDataSize(handle), 0u);
}

// ---- Hostile tables

TEST_F(EffectsClassesHeapTest, CountsAboveTheTablesAreWalkedOnlyAsFarAsTheTables) {
  const uint32_t a = Alloc(16);
  PlantU32(kRegistryCount, 0xFFFFFFFF);
  EXPECT_EQ(Alloc(16), 0u);  // the registry counts as full
  EXPECT_EQ(Resolve(a), kHeapStart + 16);
  EXPECT_EQ(Resolve(0x12345678), 0u);
  PlantU32(kRegistryCount, 1);
  PlantU32(kFreeCount, 0x7FFFFFFF);
  const uint32_t b = Alloc(16);  // the first fit is range 0; the walk stops at 1000 entries
  EXPECT_NE(b, 0u);
  EXPECT_NE(heap::CheckEffectHeap(), "");
}

TEST_F(EffectsClassesHeapTest, HandleZeroAndUnsoundEntriesResolveToNothing) {
  const uint32_t a = Alloc(16);
  const uint32_t b = Alloc(16);
  PlantU32(kRegistry, 0);  // a's entry now claims handle 0
  EXPECT_EQ(Resolve(0), 0u);
  EXPECT_EQ(heap::EffectObjectDataSize(0), 0u);
  Free(0);
  EXPECT_EQ(BlockCount(), 2u);
  PlantU32(kRegistry, a);
  PlantU32(kRegistry + 16 + 8, 0x82000000);  // b's block outside the region
  EXPECT_EQ(Resolve(b), 0u);
  PlantU32(kRegistry + 16 + 8, kHeapEnd - 16);  // its size would reach past the end
  EXPECT_EQ(Resolve(b), 0u);
  EXPECT_EQ(Resolve(a), kHeapStart + 16);
}

// Two free entries that both start at the freed block's end (or both end at its start): the later
// one in the list is the neighbour that grows; the earlier stays as it was.
TEST_F(EffectsClassesHeapTest, TheLaterOfTwoMatchingNeighboursIsJoined) {
  struct Case {
    const char* name;
    uint32_t planted;   // the address both size-0 entries sit at
    uint32_t start;     // the later entry afterwards
    uint32_t end;
  };
  // Blocks a, b, c of 32 bytes from the region start; b is freed.
  const uint32_t b_start = kHeapStart + 32;
  const uint32_t b_end = kHeapStart + 64;
  const Case cases[] = {
      {"successor", b_end, b_start, b_end},
      {"predecessor", b_start, b_start, b_end},
  };
  for (const Case& c : cases) {
    heap::kResetEffectHeap();
    Alloc(16);
    const uint32_t b = Alloc(16);
    Alloc(16);
    for (uint32_t j = 1; j <= 2; ++j) {
      PlantU32(kFreeList + 12 * j, c.planted);
      PlantU32(kFreeList + 12 * j + 4, c.planted);
      PlantU32(kFreeList + 12 * j + 8, 0);
    }
    PlantU32(kFreeCount, 3);
    Free(b);
    ASSERT_EQ(FreeCount(), 3u) << c.name;
    EXPECT_EQ(RangeAt(1).start, c.planted) << c.name;
    EXPECT_EQ(RangeAt(1).end, c.planted) << c.name;
    EXPECT_EQ(RangeAt(1).size, 0u) << c.name;
    EXPECT_EQ(RangeAt(2).start, c.start) << c.name;
    EXPECT_EQ(RangeAt(2).end, c.end) << c.name;
    EXPECT_EQ(RangeAt(2).size, 32u) << c.name;
    EXPECT_EQ(RangeAt(0).start, kHeapStart + 96) << c.name;  // the top range is no neighbour
    ExpectSound();
  }
}

// The compaction's lowest-address search keeps the first of two equal addresses: the earlier
// registry entry is placed, the later one (it would now lie below the cursor) is forgotten.
TEST_F(EffectsClassesHeapTest, CompactionPlacesTheEarlierOfTwoEqualAddresses) {
  const uint32_t a = Alloc(16);
  const uint32_t b = Alloc(16);
  Free(Alloc(16));
  PlantU32(kRegistry + 16 + 8, kHeapStart);  // b claims a's block
  heap::kCompactEffectHeap();
  EXPECT_EQ(BlockCount(), 1u);
  EXPECT_EQ(Resolve(a), kHeapStart + 16);
  EXPECT_EQ(Resolve(b), 0u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 32);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, FreeRangesOutsideTheRegionAreNeverUsed) {
  PlantU32(kFreeList + 0, 0x82000000);  // below the region
  PlantU32(kFreeList + 4, 0x82100000);
  PlantU32(kFreeList + 8, 0x100000);
  PlantU32(kFreeList + 12, kHeapStart + 8);  // off the 16-byte grid
  PlantU32(kFreeList + 16, kHeapEnd);
  PlantU32(kFreeList + 20, 0xFFFF0);
  PlantU32(kFreeList + 24, kHeapEnd - 64);  // size reaching past the end
  PlantU32(kFreeList + 28, kHeapEnd);
  PlantU32(kFreeList + 32, 0x1000);
  PlantU32(kFreeCount, 3);
  PlantU32(0x82000000, 0x600DF00D);
  // None is used; three entries allow the compaction, which rebuilds one sound range, and the
  // retry takes it.
  EXPECT_EQ(Alloc(16), 1u);
  EXPECT_EQ(Resolve(1), kHeapStart + 16);
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(RangeAt(0).start, kHeapStart + 32);
  EXPECT_EQ(ReadU32(0x82000000), 0x600DF00Du);
  ExpectSound();
}

TEST_F(EffectsClassesHeapTest, UnsoundRegistryEntriesAreForgottenNotCopied) {
  const uint32_t a = Alloc(16);
  const uint32_t b = Alloc(16);
  const uint32_t c = Alloc(16);
  PlantU32(Resolve(c), 0xCCCC);
  // b now claims a block outside the region; a claims a size past the region's end.
  PlantU32(kRegistry + 16 + 8, 0x82000000);
  PlantU32(0x82000000, 0x600DF00D);
  PlantU32(kRegistry + 4, 0x00200000);
  heap::kCompactEffectHeap();
  EXPECT_EQ(BlockCount(), 1u);
  EXPECT_EQ(Resolve(a), 0u);
  EXPECT_EQ(Resolve(b), 0u);
  EXPECT_EQ(Resolve(c), kHeapStart + 16);
  EXPECT_EQ(ReadU32(Resolve(c)), 0xCCCCu);
  EXPECT_EQ(ReadU32(0x82000000), 0x600DF00Du);
  ExpectSound();
  // Freeing an entry that names no sound block only forgets it.
  const uint32_t d = Alloc(16);
  PlantU32(kRegistry + 16 + 8, 0x82000000);
  const std::vector<uint8_t> ranges = ReadBytes(kFreeList, 24);
  Free(d);
  EXPECT_EQ(Resolve(d), 0u);
  EXPECT_EQ(ReadBytes(kFreeList, 24), ranges);
}

}  // namespace
}  // namespace tavo::test
