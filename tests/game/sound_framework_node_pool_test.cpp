// The node pool: the inline slot first, bump allocation from the newest chunk, counting back,
// release of a chain, refused reservations whose byte size wraps, and no allocation past the
// reserved room; and a tree whose nodes come from its own pool.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/framework/tree/node_pool_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace {

namespace fw = tavo::sound::framework;

// Literal layout of a pool for 40-byte nodes: chunk head +0, inline slot +4..+44, live count +44.
// A chunk: next +0, capacity +4, buffer +8, next free +12.
constexpr uint32_t kNodeSize = 40;
constexpr uint32_t kPool = 0x82500000;
constexpr uint32_t kLiveCount = kPool + 44;

class SoundNodePoolTest : public tavo::test::SoundAllocTest {};

TEST_F(SoundNodePoolTest, FirstAllocationUsesTheInlineSlotThenTheNewestChunkInOrder) {
  PlantU32(kPool, 0xDEADBEEF);
  PlantU32(kLiveCount, 77);
  fw::SoundNodePoolInit(kPool, kNodeSize);
  EXPECT_EQ(ReadU32(kPool), 0u);
  EXPECT_EQ(ReadU32(kLiveCount), 0u);

  ASSERT_TRUE(fw::SoundNodePoolReserve(kPool, 2, kNodeSize));
  const uint32_t older = ReadU32(kPool);
  EXPECT_EQ(ReadU32(older), 0u);
  EXPECT_EQ(ReadU32(older + 4), 80u);
  const uint32_t buffer = ReadU32(older + 8);
  EXPECT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(older + 12), buffer);

  // Reserved chunks do not move the first allocation out of the inline slot.
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), kPool + 4);
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), buffer);
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), buffer + kNodeSize);
  EXPECT_EQ(ReadU32(kLiveCount), 3u);
  // The room is used up: no allocation past it.
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), 0u);
  EXPECT_EQ(ReadU32(kLiveCount), 3u);

  // A new reservation goes in front; allocations come from it only.
  ASSERT_TRUE(fw::SoundNodePoolReserve(kPool, 1, kNodeSize));
  const uint32_t newer = ReadU32(kPool);
  EXPECT_EQ(ReadU32(newer), older);
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), ReadU32(newer + 8));

  // Counted back to 0, the next allocation is the inline slot again.
  for (int i = 0; i < 4; ++i)
    fw::SoundNodePoolFree(kPool, kNodeSize);
  EXPECT_EQ(ReadU32(kLiveCount), 0u);
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), kPool + 4);

  // A copy shares the chain; the release frees every buffer and record.
  constexpr uint32_t kCopy = 0x82500100;
  fw::SoundNodePoolCopy(kCopy, kPool, kNodeSize);
  EXPECT_EQ(ReadU32(kCopy), newer);
  EXPECT_EQ(ReadU32(kCopy + 44), 1u);
  fw::SoundNodePoolRelease(kPool, kNodeSize);
  EXPECT_EQ(ReadU32(kPool), 0u);
  EXPECT_EQ(ReadU32(kLiveCount), 1u) << "the release leaves the live count";
  EXPECT_EQ(live_blocks_.load(), 0);
  fw::SoundNodePoolRelease(kPool, kNodeSize);  // nothing left: does nothing
}

TEST_F(SoundNodePoolTest, ReservationsThatCannotBeMadeKeepTheOlderChunks) {
  fw::SoundNodePoolInit(kPool, kNodeSize);
  ASSERT_TRUE(fw::SoundNodePoolReserve(kPool, 1, kNodeSize));
  const uint32_t older = ReadU32(kPool);
  struct Case {
    const char* what;
    uint32_t count;
    int allocations;  // allowed before the allocator refuses (-1: never)
  };
  const Case cases[] = {
      {"byte size wraps 32 bits", 0x06666667, -1},  // x 40 = 0x1_0000_0018
      {"largest count", 0xFFFFFFFF, -1},
      {"no chunk record", 4, 0},
      {"no buffer", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = live_blocks_.load();
    RefuseAllocationsAfter(c.allocations);
    EXPECT_FALSE(fw::SoundNodePoolReserve(kPool, c.count, kNodeSize));
    RefuseAllocationsAfter(-1);
    EXPECT_EQ(ReadU32(kPool), older);
    EXPECT_EQ(live_blocks_.load(), before);
  }
  // Chunk construction on its own refuses a wrapping size: capacity 0, no buffer.
  constexpr uint32_t kChunk = 0x82500200;
  EXPECT_FALSE(fw::SoundPoolChunkConstruct(kChunk, 0x40000000, 32, older));
  EXPECT_EQ(ReadU32(kChunk), older);
  EXPECT_EQ(ReadU32(kChunk + 4), 0u);
  EXPECT_EQ(ReadU32(kChunk + 8), 0u);
  EXPECT_EQ(fw::SoundPoolChunkAllocate(kChunk, 32), 0u);
  fw::SoundNodePoolRelease(kPool, kNodeSize);
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundNodePoolTest, AllocationWithoutAChunkIsRefused) {
  fw::SoundNodePoolInit(kPool, kNodeSize);
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), kPool + 4);
  EXPECT_EQ(fw::SoundNodePoolAllocate(kPool, kNodeSize, kNodeSize), 0u);
  EXPECT_EQ(ReadU32(kLiveCount), 1u);
}

TEST_F(SoundNodePoolTest, ATreeTakesItsHeadFromTheInlineSlotAndItsNodesFromTheChunk) {
  // The tree's fields (head, flag, count: 12 bytes), then its pool for 32-byte nodes.
  constexpr uint32_t kTree = 0x82500400;
  constexpr uint32_t kTreePool = kTree + 12;
  const fw::SoundTreeDescriptor pooled{
      fw::SoundTreeKeyKind::kId64,     32, nullptr, nullptr, &fw::SoundPooledTreeAllocNode<32>,
      &fw::SoundPooledTreeFreeNode<32>};
  fw::SoundNodePoolInit(kTreePool, 32);
  auto tree = vdk::GuestPtr<fw::SoundTree>(kTree);
  ASSERT_TRUE(fw::SoundTreeConstruct(tree, pooled, false));
  EXPECT_EQ(ReadU32(kTree), kTreePool + 4);
  ASSERT_TRUE(fw::SoundNodePoolReserve(kTreePool, 3, 32));
  const uint32_t buffer = ReadU32(ReadU32(kTreePool) + 8);
  constexpr uint32_t kElement = 0x82500600;
  for (uint32_t k = 0; k < 4; ++k) {
    PlantU64(kElement, 100 - k);
    const auto result = fw::SoundTreeInsert(tree, pooled, kElement);
    if (k < 3) {
      EXPECT_TRUE(result.inserted);
      EXPECT_EQ(result.node, buffer + 32 * k);
    } else {
      EXPECT_FALSE(result.inserted) << "the reserved room is used up";
    }
  }
  EXPECT_EQ(ReadU32(kTree + 8), 3u);
  EXPECT_EQ(ReadU32(kTreePool + 36), 4u);  // head and three nodes live
  fw::SoundTreeDestroy(tree, pooled);
  EXPECT_EQ(ReadU32(kTreePool + 36), 0u);
  fw::SoundNodePoolRelease(kTreePool, 32);
  EXPECT_EQ(live_blocks_.load(), 0);
}

}  // namespace
