// The sound engine's memory wrappers: blocks of the sound hooks, the forwarding pairs, and the
// byte routines.
#include <vector>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound_memory_fixture.h"

namespace tavo::sound::framework {
namespace {

using SoundMemoryWrappersTest = SoundMemoryTest;

// Each pair must hand out a block the fixture counts as live and take the same block back, so a
// free wired to a different heap than its alloc would fail here.
TEST_F(SoundMemoryWrappersTest, EveryAllocationPairGivesAndTakesBackALiveBlock) {
  struct Pair {
    const char* name;
    uint32_t (*alloc)(uint32_t);
    void (*free)(uint32_t);
  };
  // The lambdas capture nothing, so they convert to plain function pointers and one table can hold
  // calls of different shapes. The allocator pair gets 0x1234 as its allocator object; nothing is
  // planted there, and the pair has to work regardless.
  const Pair pairs[] = {
      {"SoundAlloc", [](uint32_t n) { return kSoundAlloc(n); }, [](uint32_t b) { kSoundFree(b); }},
      {"SoundClassAlloc", [](uint32_t n) { return kSoundClassAlloc(n); },
       [](uint32_t b) { kSoundClassFree(b); }},
      {"SoundBlockAlloc", [](uint32_t n) { return kSoundBlockAlloc(n); },
       [](uint32_t b) { kSoundBlockFree(b); }},
      {"allocator", [](uint32_t n) { return SoundAllocatorAllocate(0x1234, n); },
       [](uint32_t b) { SoundAllocatorDeallocate(0x1234, b); }},
  };
  for (const Pair& pair : pairs) {
    const uint32_t block = pair.alloc(24);
    ASSERT_NE(block, 0u) << pair.name;
    EXPECT_TRUE(IsLive(block)) << pair.name;
    PlantBytes(block, std::vector<uint8_t>(24, 0x5A));  // all 24 bytes are the caller's
    pair.free(block);
    EXPECT_FALSE(IsLive(block)) << pair.name;
  }
}

TEST_F(SoundMemoryWrappersTest, ReallocKeepsTheBytes) {
  const uint32_t block = kSoundAlloc(4);
  PlantU32(block, 0xA1B2C3D4);
  // Growing from 4 to 4096 bytes may move the block, so from here on only the returned address is
  // used and freed.
  const uint32_t moved = SoundRealloc(block, 4096);
  ASSERT_NE(moved, 0u);
  EXPECT_EQ(ReadU32(moved), 0xA1B2C3D4u);
  kSoundFree(moved);
}

TEST_F(SoundMemoryWrappersTest, MoveKeepsTheSourceBytesWhicheverWayTheRangesOverlap) {
  // Distinct bytes expose a copy in the wrong direction. With the destination 2 above the source,
  // a plain ascending byte copy would reread what it had just written and give 1, 2, 1, 2, 1, 2
  // and so on.
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    uint32_t destination;
    uint32_t source;
    std::vector<uint8_t> expected;  // the 10 bytes from kScratch afterwards
  };
  const Case cases[] = {
      {kScratch + 2, kScratch, {1, 2, 1, 2, 3, 4, 5, 6, 7, 8}},  // destination above
      {kScratch, kScratch + 2, {1, 2, 3, 4, 5, 6, 7, 8, 7, 8}},  // destination below
      {kScratch, kScratch, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},      // the same range
  };
  for (const Case& c : cases) {
    // All ten bytes are cleared first, so what an earlier case left behind cannot show up in the
    // two bytes outside the move.
    PlantBytes(kScratch, std::vector<uint8_t>(10, 0));
    // With the source at offset 2 the bytes fill offsets 2 to 9. Moving them down rewrites offsets
    // 0 to 7, so the old 7 and 8 remain at the end.
    PlantBytes(c.source, bytes);
    SoundMemMove(c.destination, c.source, 8);
    EXPECT_EQ(ReadBytes(kScratch, 10), c.expected) << std::hex << c.destination;
  }
}

TEST_F(SoundMemoryWrappersTest, SetFillsWithTheLowByte) {
  // Only 0xAB of 0x1AB is used. Six bytes are read back for a count of 5, so a fill that runs one
  // byte too far is caught.
  SoundMemSet(kScratch, 0x1AB, 5);
  EXPECT_EQ(ReadBytes(kScratch, 6), (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0}));
}

TEST_F(SoundMemoryWrappersTest, CompareGivesTheFirstDifferenceOfUnsignedBytes) {
  struct Case {
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    int32_t expected;
  };
  // The result is the first differing byte of the first range minus that of the second: 0x10 -
  // 0x30 gives -0x20, and the 9 and 0 after it are not considered. With signed bytes, 0x80 against
  // 0x7F would give -255 instead of 1.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 0x10, 9}, {1, 0x30, 0}, -0x20},
      {{0x80}, {0x7F}, 1},
      {{0xFF, 0}, {0x00, 0xFF}, 0xFF},
  };
  for (const Case& c : cases) {
    PlantBytes(kScratch, c.first);
    PlantBytes(kScratch + 0x100, c.second);
    EXPECT_EQ(SoundMemCompare(kScratch, kScratch + 0x100, static_cast<uint32_t>(c.first.size())),
              c.expected);
  }
  // A count of 0 reads neither side (address 0 is not guest memory).
  EXPECT_EQ(SoundMemCompare(0, 0, 0), 0);
}

}  // namespace
}  // namespace tavo::sound::framework
