// Pool allocation and the general allocator: linear bumps with guards, first-fit splitting,
// merging on free, the general allocator's header, the extent and the consistency walk.
#include <vdkruntime/heap/process_heap.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using PoolsTest = EngineMemoryTest;

// One 4-byte header serves the whole pool here, not each block: the second block starts right
// where the first one's 12 bytes end. A guard is written after a block if there is room, but it
// does not reduce what the pool can hand out.
TEST_F(PoolsTest, LinearPoolHandsOutTheLastBlockExactlyWithoutAGuard) {
  const auto pool = MakePool(20, kPoolLinear | kPoolGuardCheck);  // 24 bytes: header 4, room 20
  const uint32_t start = pool->start;
  EXPECT_EQ(SlotAlloc(10, 1), start + 4);  // rounded to 12
  // Both top and last name the last byte inside their range. After 4 + 12 bytes top is start + 15
  // and last is start + 23, which leaves 8.
  EXPECT_EQ(pool->last - pool->top, 8u);
  EXPECT_EQ(CheckGuard(pool->top + 1), 1u);
  // These 8 bytes start where the guard stood and use up the pool, so the request succeeds with no
  // space for another guard.
  EXPECT_EQ(SlotAlloc(8, 1), start + 16);
  EXPECT_EQ(pool->top, pool->last);
  EXPECT_EQ(SlotAlloc(1, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35)}));
}

// Damage is noticed late, when the next allocation checks the guard it is about to build over. The
// report does not stop that allocation: the block is handed out and a fresh, valid guard follows
// it.
TEST_F(PoolsTest, OverwrittenGuardIsCode28AtTheNextAllocation) {
  const auto pool = MakePool(64, kPoolLinear | kPoolGuardCheck);
  const uint32_t block = SlotAlloc(8, 1);
  PlantU8(block + 8, 0);  // one byte past the block
  EXPECT_EQ(SlotAlloc(8, 1), block + 8);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(28)}));
  EXPECT_EQ(CheckGuard(pool->top + 1), 1u);
}

// The fill has to cover all four bytes, including those where the pool's guard lay before, or the
// word would not read back as 0xAA throughout.
TEST_F(PoolsTest, DebugFillTakesOverTheOldGuardBytes) {
  MakePool(64, kPoolLinear | kPoolDebugFill | kPoolGuardCheck);
  const uint32_t block = SlotAlloc(4, 1);
  EXPECT_EQ(ReadU32(block), 0xAAAAAAAAu);
}

// Muting hides the report but not the failure: the caller gets 0 both times.
TEST_F(PoolsTest, ExhaustionIsReportedOnlyWhileTheSwitchIsSet) {
  MakePool(16, 0);
  MuteExhaustionReports();
  EXPECT_EQ(SlotAlloc(64, 1), 0u);
  EXPECT_TRUE(TakeReports().empty());
  UnmuteExhaustionReports();
  EXPECT_EQ(SlotAlloc(64, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35)}));
}

// Rounding such a size up to whole words in 32 bits wraps: 0xFFFFFFFD + 3 is 0. A block sized from
// the wrapped value would be far too small, so each allocator must refuse before using it.
TEST_F(PoolsTest, SizeNear4GbIsNotSatisfiedByASmallBlock) {
  MakePool(64, kPoolLinear);
  EXPECT_EQ(SlotAlloc(0xFFFFFFFF, 1), 0u);
  MakePool(64, 0);
  EXPECT_EQ(SlotAlloc(0xFFFFFFFD, 1), 0u);
  // The same slot now leads to the general allocator, which is why the third report carries 32 and
  // not 35.
  SetAllocSlot(kTestHeap, kGeneralPool, 1);
  EXPECT_EQ(SlotAlloc(0xFFFFFFFD, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35), HeapReport(35), HeapReport(32)}));
}

// One allocation from a fresh pool, which is a single free chunk. The words needed are the request
// rounded up to whole words plus one header word: 16 bytes need 5, 28 need 8, and 1 needs 2.
struct SplitCase {
  uint32_t pool_words;
  uint32_t request;
  uint32_t header;                    // the block's header afterwards
  std::vector<uint32_t> free_chunks;  // words of the free chunks left
};

class SplitTest : public EngineMemoryTest, public ::testing::WithParamInterface<SplitCase> {};

// A remainder under four words stays with the block, so the header can exceed the need. From 8
// words a need of 5 leaves 3 and the header says 8; from 9 words it leaves 4, which become a
// chunk.
TEST_P(SplitTest, FirstFitSplitsOnlyARemainderOfFourWords) {
  const SplitCase c = GetParam();
  const auto pool = MakePool(c.pool_words * 4, 0);
  const uint32_t block = SlotAlloc(c.request, 1);
  EXPECT_EQ(block, pool->start + 4);
  EXPECT_EQ(HeaderWords(block), c.header);
  std::vector<uint32_t> words;
  for (const Chunk& chunk : FreeChunks(pool))
    words.push_back(chunk.words);
  EXPECT_EQ(words, c.free_chunks);
  // The mark is the block's last byte, counted from its header word at block - 4. With a 5-word
  // block that is start + 19.
  EXPECT_EQ(pool->top, block - 4 + c.header * 4 - 1);
}

INSTANTIATE_TEST_SUITE_P(Remainders, SplitTest,
                         ::testing::Values(SplitCase{8, 16, 8, {}},      // remainder 3
                                           SplitCase{9, 16, 5, {4}},     // remainder 4
                                           SplitCase{8, 28, 8, {}},      // exact
                                           SplitCase{16, 1, 2, {14}}));  // rounded up

// After the two frees the list holds 4 words at +0, 8 at +32 and the 20-word tail at +80. The
// later requests need 6 and 3 words, and each takes its chunk whole because the 2 words and 1 word
// left over are too few to split off.
TEST_F(PoolsTest, FirstFitTakesTheLowestChunkThatFits) {
  const auto pool = MakePool(40 * 4, 0);
  const uint32_t a = SlotAlloc(12, 1);  // 4 words
  const uint32_t b = SlotAlloc(12, 1);
  const uint32_t c = SlotAlloc(28, 1);  // 8 words
  SlotAlloc(12, 1);
  SlotFree(a, 1);
  SlotFree(c, 1);
  EXPECT_EQ(SlotAlloc(20, 1), c);  // a's 4 words are too few for 6
  EXPECT_EQ(SlotAlloc(8, 1), a);
  (void)b;
  (void)pool;
}

// The four blocks of 4 words fill the pool, so each free shows one merge case: no free neighbour,
// both neighbours, and the chunk below alone.
TEST_F(PoolsTest, FreeingMergesWithBothNeighbours) {
  const auto pool = MakePool(16 * 4, 0);
  const uint32_t a = SlotAlloc(12, 1);
  const uint32_t b = SlotAlloc(12, 1);
  const uint32_t c = SlotAlloc(12, 1);
  const uint32_t d = SlotAlloc(12, 1);  // the pool is full
  EXPECT_TRUE(FreeChunks(pool).empty());
  SlotFree(a, 1);
  SlotFree(c, 1);
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 4}, {32, 4}}));
  SlotFree(b, 1);  // between two free chunks
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 12}}));
  SlotFree(d, 1);
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 16}}));
  EXPECT_EQ(pool->top, pool->last);  // the high-water mark stays
}

// The block takes all 16 words (15 of data and a header), so the free list is empty and the free
// has to start it again from nothing.
TEST_F(PoolsTest, FreeingTheOnlyBlockOfAFullPoolGivesOneChunk) {
  const auto pool = MakePool(16 * 4, 0);
  const uint32_t block = SlotAlloc(60, 1);
  EXPECT_TRUE(FreeChunks(pool).empty());
  SlotFree(block, 1);
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 16}}));
}

// Here b's chunk stays separate, since a block in use lies on each side. Linking it a second time
// would make the list loop or count its words twice.
TEST_F(PoolsTest, SecondFreeOfABlockChangesNothing) {
  const auto pool = MakePool(16 * 4, 0);
  const uint32_t a = SlotAlloc(12, 1);
  const uint32_t b = SlotAlloc(12, 1);
  SlotAlloc(12, 1);
  SlotFree(b, 1);
  const auto once = FreeChunks(pool);
  SlotFree(b, 1);
  EXPECT_EQ(FreeChunks(pool), once);
  (void)a;
}

// After the merge no chunk starts at b any more: its header at +16 lies inside the chunk that
// covers +0 to +31. Comparing b with chunk starts is therefore not enough to recognise the second
// free.
TEST_F(PoolsTest, SecondFreeOfABlockMergedIntoTheChunkBelowChangesNothing) {
  const auto pool = MakePool(16 * 4, 0);
  const uint32_t start = pool->start;
  const uint32_t a = SlotAlloc(12, 1);  // +0, 4 words
  const uint32_t b = SlotAlloc(12, 1);  // +16
  SlotAlloc(12, 1);                     // +32; the free tail is +48, 4 words
  SlotFree(a, 1);
  SlotFree(b, 1);  // merges into a's chunk
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 8}, {48, 4}}));
  SlotFree(b, 1);
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 8}, {48, 4}}));
  // The next two blocks do not overlap: the whole merged chunk, then the tail.
  EXPECT_EQ(SlotAlloc(28, 1), start + 4);
  // The tail chunk is at +48 and its data one header word later, at +52. Had b been linked again,
  // one of these two blocks could have come out of the merged chunk's own words.
  EXPECT_EQ(SlotAlloc(12, 1), start + 52);
  EXPECT_TRUE(FreeChunks(pool).empty());
}

struct LoopCase {
  // Used as the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  uint32_t first_link;   // where the first free chunk's next points, as an offset from start
  uint32_t second_link;  // the same for the chunk at +16
};

class LoopingListTest : public EngineMemoryTest, public ::testing::WithParamInterface<LoopCase> {};

// Two free chunks of 2 words (too small for the request) whose links loop: the walk must end.
TEST_P(LoopingListTest, FirstFitStopsAtALinkThatDoesNotLeadUpward) {
  const auto pool = MakePool(32 * 4, 0);
  const uint32_t start = pool->start;
  ChunkAt(start)->words = 2;
  ChunkAt(start)->next = start + GetParam().first_link;
  ChunkAt(start + 16)->words = 2;
  ChunkAt(start + 16)->next = start + GetParam().second_link;
  // The request needs 5 words, so neither chunk ends the walk by fitting. A link that does not
  // lead to a higher address ends it instead, with the ordinary exhaustion code 35.
  EXPECT_EQ(SlotAlloc(16, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35)}));
  // The failed walk must leave the list as it found it. A chunk's next is its second word, hence
  // the reads at +4 and +20.
  EXPECT_EQ(pool->first_free, start);
  EXPECT_EQ(ReadU32(start + 4), start + GetParam().first_link);
  EXPECT_EQ(ReadU32(start + 20), start + GetParam().second_link);
}

INSTANTIATE_TEST_SUITE_P(Links, LoopingListTest,
                         ::testing::Values(LoopCase{"SelfLink", 0, 0}, LoopCase{"BackLink", 16, 0},
                                           LoopCase{"SecondSelfLink", 16, 16}),
                         [](const auto& test) { return std::string(test.param.name); });

// The block comes from the general allocator, outside the pool's range. Accepting it would put
// foreign memory on the free list and let a later allocation hand it out.
TEST_F(PoolsTest, BlockOfAnotherPoolIsNotLinkedIntoThisOne) {
  const auto pool = MakePool(16 * 4, 0);
  SlotAlloc(12, 1);
  const auto before = FreeChunks(pool);
  SetAllocSlot(kTestHeap, kGeneralPool, 2);
  const uint32_t foreign = SlotAlloc(12, 2);
  SlotFree(foreign, 1);  // freed through the wrong slot
  EXPECT_EQ(FreeChunks(pool), before);
}

TEST_F(PoolsTest, LinearPoolsDoNotFreeBlocks) {
  const auto pool = MakePool(64, kPoolLinear);
  const uint32_t block = SlotAlloc(8, 1);
  const uint32_t top = pool->top;
  SlotFree(block, 1);
  EXPECT_EQ(pool->top, top);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(44)}));
}

// The request needs 3 words, so the one-word chunk forces the walk to look at next. A link out of
// the pool gives 23, apart from the 35 of a list that simply ends.
TEST_F(PoolsTest, CorruptFreeListIsCode23AndNotFollowed) {
  const auto pool = MakePool(64, 0);
  ChunkAt(pool->first_free)->words = 1;          // too small to take
  ChunkAt(pool->first_free)->next = 0x82600000;  // outside the pool
  EXPECT_EQ(SlotAlloc(8, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(23)}));
}

TEST_F(PoolsTest, GeneralAllocatorKeepsTheSizeInAHeaderWord) {
  SetAllocSlot(0, kGeneralPool, 1);
  // Size 0 is a quiet refusal: no block and no report.
  EXPECT_EQ(SlotAlloc(0, 1), 0u);
  EXPECT_TRUE(TakeReports().empty());
  const uint32_t block = SlotAlloc(5, 1);
  // Five bytes round up to 2 words, and the header makes 3. The header counts itself, so the size
  // in bytes is 12, and the process heap knows the block by the header's address, block - 4.
  EXPECT_EQ(ReadU32(block - 4), 3u);
  EXPECT_EQ(GeneralBlockBytes(block), 12u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Size(block - 4), 12u);
}

TEST_F(PoolsTest, GeneralAllocatorOutOfMemoryIsCode32) {
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(GeneralAlloc(8), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(32)}));
}

// Both 10 and 12 bytes need 3 data words, so the block stays put. For 100 bytes the count is 25 +
// 1 = 26, and the contents move to a new block before the old one is released.
TEST_F(PoolsTest, GeneralResizeKeepsTheBlockForTheSameWordCount) {
  const uint32_t block = GeneralAlloc(10);
  EXPECT_EQ(GeneralResize(block, 12, 0), block);
  PlantU32(block, 0x11223344);
  const uint32_t grown = GeneralResize(block, 100, 0);
  EXPECT_NE(grown, block);
  EXPECT_EQ(ReadU32(grown), 0x11223344u);
  EXPECT_EQ(ReadU32(grown - 4), 26u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(block - 4));
  const uint32_t shrunk = GeneralResize(grown, 4, 0);
  EXPECT_EQ(ReadU32(shrunk), 0x11223344u);
  // Size 0 acts as a free: it returns 0 and the heap block is gone.
  EXPECT_EQ(GeneralResize(shrunk, 0, 0), 0u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(shrunk - 4));
}

// As with realloc, a failed resize leaves the caller owning the old block with its contents, so
// the 0 must not be stored over the only pointer to it.
TEST_F(PoolsTest, GeneralResizeWithoutANewBlockKeepsTheOldOne) {
  const uint32_t block = GeneralAlloc(8);
  PlantU32(block, 0xCAFEF00D);
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(GeneralResize(block, 64, 0), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(32)}));
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(block - 4));
  EXPECT_EQ(ReadU32(block), 0xCAFEF00Du);
  // In 32 bits this size would round to 0, and a size of 0 frees the block; the check that it is
  // still live rules that out.
  EXPECT_EQ(GeneralResize(block, 0xFFFFFFFF, 0), 0u);  // near 4 GB
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(block - 4));
}

TEST_F(PoolsTest, PoolExtent) {
  const auto linear = MakePool(64, kPoolLinear, 4, 1);
  SlotAlloc(8, 1);
  // The pool's 4-byte header plus the 8 bytes handed out.
  EXPECT_EQ(GetPoolExtent(kTestHeap, 0), 12u);
  (void)linear;
  const auto pool = MakePool(16 * 4, 0);
  const uint32_t a = SlotAlloc(12, 1);
  // With a free tail the extent runs 16 bytes past the tail's start, so it is 32 and not 16.
  EXPECT_EQ(GetPoolExtent(kTestHeap, 0), 16u + 16);  // the free tail starts at +16
  SlotAlloc(44, 1);                                  // full
  EXPECT_EQ(GetPoolExtent(kTestHeap, 0), 64u);
  SlotFree(a, 1);  // the last free chunk does not reach the end
  EXPECT_EQ(GetPoolExtent(kTestHeap, 0), 64u);
  (void)pool;
}

// The first pass runs over a pool with a real hole in it, to show that free chunks alone cause no
// message. The second sees a 5-word chunk at +0 while the next block starts at word 4.
TEST_F(PoolsTest, CheckPoolsReportsOnlyInconsistentPools) {
  script::errors::kInitErrorRecords();
  script::errors::kInitErrorRecords();
  const auto pool = MakePool(16 * 4, 0);
  const uint32_t a = SlotAlloc(12, 1);
  SlotAlloc(12, 1);
  SlotFree(a, 1);
  CheckAllHeaps();
  EXPECT_EQ(debug_texts_, 0);
  ChunkAt(pool->first_free)->words = 5;  // reaches into the next block
  CheckAllHeaps();
  EXPECT_GT(debug_texts_, 0);
}

}  // namespace
}  // namespace tavo::engine::memory::test
