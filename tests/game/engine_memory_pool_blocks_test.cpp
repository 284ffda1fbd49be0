// The allocated block of a pool that holds an address: a free-list pool's live chunk's data, a
// linear pool's blocks handed out; never a size word, a free chunk, the linear header or the guard
// bytes past the top; hostile records and chunks answer nothing.
#include <vdk/guest/frame.h>

#include "engine/memory/pool_blocks_api.h"
#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

class PoolBlocksTest : public EngineMemoryTest {
 protected:
  // The whole guest address range as the bound on where the pool may lie.
  static AllocatedBlock Find(uint32_t address) {
    return FindAllocatedBlock(kTestHeap, 0, address, 0, 0xFFFFFFFF);
  }
  static void Expect(uint32_t address, uint32_t base, uint32_t size) {
    SCOPED_TRACE(address);
    const AllocatedBlock block = Find(address);
    EXPECT_EQ(block.base, base);
    EXPECT_EQ(block.size, size);
    EXPECT_EQ(block.found(), size != 0);
  }
  static void ExpectNone(uint32_t address) { Expect(address, 0, 0); }
};

// Three blocks of 20 bytes take chunks of 6 words at +0, +24 and +48; the rest of the 256-byte
// pool is one free chunk at +72. The middle block freed is a free chunk between live ones.
TEST_F(PoolBlocksTest, AFreeListPoolAnswersALiveChunksData) {
  const vdk::GuestPtr<PoolRecord> pool = MakePool(256, 0);
  const uint32_t start = pool->start;
  uint32_t blocks[3];
  for (uint32_t& block : blocks) block = SlotAlloc(20, 1);
  ASSERT_EQ((std::vector<uint32_t>{blocks[0], blocks[1], blocks[2]}),
            (std::vector<uint32_t>{start + 4, start + 28, start + 52}));
  struct Case {
    uint32_t offset;  // from the pool's start
    uint32_t base;    // from the pool's start; 0: none
    uint32_t size;
  };
  const Case cases[] = {
      {0, 0, 0},       {3, 0, 0},       {4, 4, 20},       {23, 4, 20},   // chunk +0
      {24, 0, 0},      {27, 0, 0},      {28, 28, 20},     {47, 28, 20},  // chunk +24
      {48, 0, 0},      {52, 52, 20},    {71, 52, 20},                    // chunk +48
      {72, 0, 0},      {76, 0, 0},      {80, 0, 0},       {255, 0, 0},   // the free rest
  };
  for (const Case& c : cases)
    Expect(start + c.offset, c.base != 0 ? start + c.base : 0, c.size);
  ExpectNone(start - 1);
  ExpectNone(start + 256);
  SlotFree(blocks[1], 1);
  for (uint32_t offset : {24u, 28u, 32u, 47u}) ExpectNone(start + offset);
  Expect(start + 52, start + 52, 20);
  EXPECT_TRUE(TakeReports().empty());
}

// A linear pool's blocks follow its header (4 bytes for alignment 4, 16 for alignment 16; the
// bytes between the 3-byte header and the first block are not used) up to its top; the guard
// bytes past the top are no block. An empty or reset pool has none.
TEST_F(PoolBlocksTest, ALinearPoolAnswersItsBlocksHandedOut) {
  struct Case {
    uint32_t alignment;
    uint32_t header;
  };
  for (const Case& c : {Case{4, 4}, Case{16, 16}}) {
    SCOPED_TRACE(c.alignment);
    const vdk::GuestPtr<PoolRecord> pool = MakePool(256, kPoolLinear | kPoolGuardCheck,
                                                    c.alignment);
    const uint32_t start = pool->start;
    ExpectNone(start + c.header);  // nothing handed out
    ASSERT_EQ(SlotAlloc(16, 1), start + c.header);
    ASSERT_EQ(SlotAlloc(16, 1), start + c.header + 16);
    for (uint32_t offset = 0; offset < c.header; ++offset) ExpectNone(start + offset);
    Expect(start + c.header, start + c.header, 32);
    Expect(start + c.header + 31, start + c.header, 32);
    EXPECT_EQ(ReadU32(start + c.header + 32), kGuardWord);
    ExpectNone(start + c.header + 32);
    ResetPool(0, kTestHeap, HeapRecords(kTestHeap));
    ExpectNone(start + c.header);
    DestroyHeap(kTestHeap);
  }
  EXPECT_TRUE(TakeReports().empty());
}

// Chunks a stray write changed end the walk: nothing at or after them is a block. A free list
// that does not meet the chunks (a link into a chunk's data) ends it where the walk passes it.
TEST_F(PoolBlocksTest, CorruptChunksAndFreeListsAnswerNothingPastThem) {
  const vdk::GuestPtr<PoolRecord> pool = MakePool(256, 0);
  const uint32_t start = pool->start;
  for (int i = 0; i < 3; ++i) ASSERT_NE(SlotAlloc(20, 1), 0u);
  const uint32_t second = start + 24;
  for (const uint32_t words : {0u, 0xFFFFFFFFu, 1000u}) {  // size 0, past the pool
    SCOPED_TRACE(words);
    PlantU32(second, words);
    Expect(start + 4, start + 4, 20);
    ExpectNone(start + 28);
    ExpectNone(start + 52);
  }
  PlantU32(second, 6);
  const uint32_t last = pool->last;
  pool->last = last - 2;  // a pool that is not whole words
  ExpectNone(start + 4);
  pool->last = last;
  const uint32_t rest = pool->first_free;
  ASSERT_EQ(rest, start + 72);
  pool->first_free = start + 8;  // into the first chunk's data
  Expect(start + 4, start + 4, 20);
  ExpectNone(start + 28);
  pool->first_free = start;  // the first live chunk named free
  ExpectNone(start + 4);
  pool->first_free = rest;
  Expect(start + 52, start + 52, 20);
  ExpectNone(rest + 4);
}

// A record naming bytes outside the caller's bound, an unused or inverted record, a linear header
// or top that does not fit the pool, a heap or pool that does not exist: nothing.
TEST_F(PoolBlocksTest, HostileRecordsAnswerNothing) {
  EXPECT_FALSE(FindAllocatedBlock(kTestHeap, 0, 0x40000000, 0, 0xFFFFFFFF).found());  // no heap
  const vdk::GuestPtr<PoolRecord> pool = MakePool(256, kPoolLinear);
  const uint32_t start = pool->start;
  ASSERT_EQ(SlotAlloc(32, 1), start + 4);
  Expect(start + 4, start + 4, 32);
  EXPECT_FALSE(FindAllocatedBlock(kTestHeap, 1, start + 4, 0, 0xFFFFFFFF).found());  // no pool 1
  EXPECT_FALSE(FindAllocatedBlock(kTestHeap, 0, start + 4, start + 1, 0xFFFFFFFF).found());
  EXPECT_FALSE(FindAllocatedBlock(kTestHeap, 0, start + 4, start, pool->last - 1).found());
  EXPECT_TRUE(FindAllocatedBlock(kTestHeap, 0, start + 4, start, pool->last).found());

  const PoolRecord kept = *pool;
  pool->last = start - 1;
  ExpectNone(start + 4);
  pool->last = start + 2;  // no room past the 3-byte header
  pool->top = start + 2;
  ExpectNone(start + 2);
  *pool = kept;
  pool->top = pool->last + 1;  // a top past the pool
  ExpectNone(start + 4);
  pool->top = start + 2;  // a top inside the header
  ExpectNone(start + 4);
  *pool = kept;
  for (const uint8_t length : {0, 2, 255}) {  // headers shorter than 3 bytes or past the pool
    SCOPED_TRACE(int{length});
    PlantU8(start, length);
    ExpectNone(start + 4);
  }
  PlantU8(start, 4);
  Expect(start + 4, start + 4, 32);
  pool->start = kUnusedPool;
  ExpectNone(start + 4);
  *pool = kept;
}

}  // namespace
}  // namespace tavo::engine::memory::test
