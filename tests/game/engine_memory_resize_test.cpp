// Resizing blocks of free-list pools in place or by moving them down, and compaction.
#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

// Fill must run first, as it sets the pool_ that Offset and the free-list checks use. A block is
// recognised after a move by the number in its first data word, and FreeChunks shows where its old
// words went. Sizes in the trailing notes are in words: need includes the header, g is the growth
// and s the shrinkage.
class ResizeTest : public EngineMemoryTest {
 protected:
  // A free-list pool filled with blocks of the given word counts (headers included), each block's
  // first data word holding its index; the remaining words stay one free tail chunk.
  std::vector<uint32_t> Fill(uint32_t pool_words, std::vector<uint32_t> block_words) {
    pool_ = MakePool(pool_words * 4, 0);
    std::vector<uint32_t> blocks;
    for (uint32_t words : block_words) {
      // One word of each count is the header, so a 4-word block is requested as 12 bytes.
      blocks.push_back(SlotAlloc((words - 1) * 4, 1));
      // The number is the size after the push, so it starts at 1: b[1] holds 2. Each block needs
      // at least 2 words to have room for it.
      PlantU32(blocks.back(), static_cast<uint32_t>(blocks.size()));
    }
    return blocks;
  }
  // Measured to the data, not the header, so a block in the chunk at +0 has offset 4.
  uint32_t Offset(uint32_t block) const { return block - pool_->start; }
  // The size leaves out the header: Resize(b, 7) needs 8 words.
  uint32_t Resize(uint32_t block, uint32_t data_words) {
    return SlotResize(block, data_words * 4, 1);
  }

  vdk::GuestPtr<PoolRecord> pool_;
};

// A resize to the same size is still a chance to pack the pool. The block fits the hole at +0
// exactly, and its old words at +16 become the free chunk.
TEST_F(ResizeTest, SameSizeMovesIntoAFreeChunkBelow) {
  const auto b = Fill(16, {4, 4, 4, 4});
  SlotFree(b[0], 1);
  const uint32_t moved = Resize(b[1], 3);
  EXPECT_EQ(Offset(moved), 4u);
  EXPECT_EQ(ReadU32(moved), 2u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{16, 4}}));
}

// The hole of 4 words is too small for the block of 8, but they touch. Old and new places overlap,
// so the copy must run upwards: from the top down, the index at +20 would be overwritten before it
// was read.
TEST_F(ResizeTest, SameSizeSlidesOntoASmallerAdjacentChunk) {
  const auto b = Fill(16, {4, 8, 4});
  SlotFree(b[0], 1);
  const uint32_t moved = Resize(b[1], 7);
  EXPECT_EQ(Offset(moved), 4u);
  EXPECT_EQ(HeaderWords(moved), 8u);
  EXPECT_EQ(ReadU32(moved), 2u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{32, 4}}));
}

// The free chunk at +0 is too small for 8 words, and the used b[1] lies between it and the block,
// so there is nothing to slide onto.
TEST_F(ResizeTest, SameSizeWithNothingAdjacentBelowComesBackUnchanged) {
  const auto b = Fill(20, {4, 4, 8, 4});
  SlotFree(b[0], 1);
  const auto before = FreeChunks(pool_);
  EXPECT_EQ(Resize(b[2], 7), b[2]);
  EXPECT_EQ(FreeChunks(pool_), before);
}

// Taking 5 of the 8 tail words would leave 3, too few for a chunk, so the block keeps them and its
// header says 12, not 9.
TEST_F(ResizeTest, GrowingIntoATailOfGPlusThreeWordsTakesItAll) {
  const auto b = Fill(16, {4, 4});         // an 8-word tail
  const uint32_t grown = Resize(b[1], 8);  // g = 5
  EXPECT_EQ(grown, b[1]);
  EXPECT_EQ(HeaderWords(grown), 12u);
  EXPECT_TRUE(FreeChunks(pool_).empty());
  EXPECT_EQ(pool_->top, pool_->last);
}

TEST_F(ResizeTest, GrowingInPlaceLeavesTheRestOfTheChunkAbove) {
  const auto b = Fill(16, {4, 4});
  EXPECT_EQ(Resize(b[1], 4), b[1]);  // g = 1, 7 words stay free
  EXPECT_EQ(HeaderWords(b[1]), 5u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{36, 7}}));
}

// The block above is in use, so the room has to come from below. The block moves from +16 to +0
// and ends where it ended before, at +32.
TEST_F(ResizeTest, GrowingSlidesDownOntoTheChunkBelow) {
  const auto b = Fill(12, {4, 4, 4});
  SlotFree(b[0], 1);
  const uint32_t grown = Resize(b[1], 5);  // need 6, g = 2, 2 words left join the block
  EXPECT_EQ(Offset(grown), 4u);
  EXPECT_EQ(HeaderWords(grown), 8u);
  EXPECT_EQ(ReadU32(grown), 2u);
  EXPECT_TRUE(FreeChunks(pool_).empty());
}

// Neither neighbour is enough alone, since 4 + 4 is 8 and the need is 10. Together they give 12,
// and the 2 spare words stay with the block. The last check shows that the block above the upper
// chunk was not written.
TEST_F(ResizeTest, GrowingTakesWordsFromBothNeighbours) {
  const auto b = Fill(20, {4, 4, 4, 4, 4});
  SlotFree(b[0], 1);
  SlotFree(b[2], 1);
  const uint32_t grown = Resize(b[1], 9);  // need 10, g = 6 of 8
  EXPECT_EQ(Offset(grown), 4u);
  EXPECT_EQ(HeaderWords(grown), 12u);
  EXPECT_EQ(ReadU32(grown), 2u);
  EXPECT_TRUE(FreeChunks(pool_).empty());
  EXPECT_EQ(ReadU32(b[3]), 4u);
}

// b[1] blocks growth in place. The tail at +48 holds 12 words; 8 go to the block and the other 4
// are split off at +80, while the old place becomes free.
TEST_F(ResizeTest, GrowingElsewhereMovesToAFittingChunkAbove) {
  const auto b = Fill(24, {4, 4, 4});  // a 12-word tail
  const uint32_t moved = Resize(b[0], 7);
  EXPECT_EQ(Offset(moved), 52u);
  EXPECT_EQ(ReadU32(moved), 1u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{0, 4}, {80, 4}}));
}

// The old block must survive a refusal untouched, down to its header and the free list, as the
// caller still holds it.
TEST_F(ResizeTest, GrowingWithNoRoomAnywhereReturnsZeroAndKeepsTheBlock) {
  const auto b = Fill(16, {4, 4, 4, 4});
  SlotFree(b[0], 1);
  const auto before = FreeChunks(pool_);
  EXPECT_EQ(Resize(b[2], 10), 0u);
  EXPECT_EQ(ReadU32(b[2]), 3u);
  EXPECT_EQ(HeaderWords(b[2]), 4u);
  EXPECT_EQ(FreeChunks(pool_), before);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35)}));
}

// Three words cannot form a chunk and no free neighbour can take them, so the header keeps 10.
TEST_F(ResizeTest, ShrinkingByThreeWordsBetweenBlocksChangesNothing) {
  const auto b = Fill(18, {4, 10, 4});
  EXPECT_EQ(Resize(b[1], 6), b[1]);  // need 7
  EXPECT_EQ(HeaderWords(b[1]), 10u);
  EXPECT_TRUE(FreeChunks(pool_).empty());
}

TEST_F(ResizeTest, ShrinkingByFourWordsLeavesAFreeChunkAfterTheBlock) {
  const auto b = Fill(18, {4, 10, 4});
  EXPECT_EQ(Resize(b[1], 5), b[1]);  // need 6
  EXPECT_EQ(HeaderWords(b[1]), 6u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{40, 4}}));
}

// Two words are too few for a chunk of their own, but the free tail can absorb them: it now starts
// at +40 instead of +48 and has 6 words.
TEST_F(ResizeTest, ShrinkingGivesWordsToTheChunkAbove) {
  const auto b = Fill(16, {4, 8});   // a 4-word tail
  EXPECT_EQ(Resize(b[1], 5), b[1]);  // s = 2
  EXPECT_EQ(HeaderWords(b[1]), 6u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{40, 6}}));
}

TEST_F(ResizeTest, ShrinkingMovesIntoAFittingChunkBelow) {
  const auto b = Fill(16, {4, 8, 4});
  SlotFree(b[0], 1);
  const uint32_t moved = Resize(b[1], 3);  // need 4: first fit takes the chunk below
  EXPECT_EQ(Offset(moved), 4u);
  EXPECT_EQ(ReadU32(moved), 2u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{16, 8}}));
}

// The 3-word hole is too small for the 6 words needed, so the block slides down to +0. The 3 words
// passed over and the 4 given up meet in one chunk of 7 at +24.
TEST_F(ResizeTest, ShrinkingSlidesDownOntoASmallerAdjacentChunk) {
  const auto b = Fill(20, {3, 10, 3, 4});
  SlotFree(b[0], 1);
  const uint32_t moved = Resize(b[1], 5);  // need 6, s = 4
  EXPECT_EQ(Offset(moved), 4u);
  EXPECT_EQ(HeaderWords(moved), 6u);
  EXPECT_EQ(ReadU32(moved), 2u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{24, 7}}));
  EXPECT_EQ(ReadU32(b[2]), 3u);
}

TEST_F(ResizeTest, SizeZeroFreesTheBlock) {
  const auto b = Fill(8, {4});
  EXPECT_EQ(Resize(b[0], 0), 0u);
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{0, 8}}));
}

TEST_F(ResizeTest, SizeNear4GbIsRefused) {
  const auto b = Fill(8, {4});
  // Called directly because Resize multiplies by 4. Rounding this size up in 32 bits would give 0,
  // which means free; the header check shows the block is still there.
  EXPECT_EQ(SlotResize(b[0], 0xFFFFFFFF, 1), 0u);
  EXPECT_EQ(HeaderWords(b[0]), 4u);
}

TEST_F(ResizeTest, LinearPoolsAreNotResized) {
  MakePool(64, kPoolLinear);
  const uint32_t block = SlotAlloc(8, 1);
  EXPECT_EQ(SlotResize(block, 16, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(44)}));
  CompactPool(vdk::GuestPtr<vdk::be_u32>(0x82600000), 0, 1);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(44)}));
}

TEST_F(ResizeTest, CompactPoolPacksTheBlocksAtTheLowEndInAddressOrder) {
  const auto b = Fill(32, {4, 4, 4, 4, 4, 4});
  SlotFree(b[0], 1);
  SlotFree(b[2], 1);
  SlotFree(b[4], 1);
  // CompactPool works through two levels: the handle table holds addresses of variables, and each
  // variable holds a block's address. That lets it write the new addresses back to where the
  // blocks' users keep them.
  constexpr uint32_t kVariables = 0x82600000;
  constexpr uint32_t kHandles = 0x82600100;
  const uint32_t order[3] = {b[5], b[1], b[3]};  // shuffled
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kVariables + 4 * i, order[i]);
    PlantU32(kHandles + 4 * i, kVariables + 4 * i);
  }
  CompactPool(vdk::GuestPtr<vdk::be_u32>(kHandles), 3, 1);
  std::vector<uint32_t> offsets, values;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t variable = ReadU32(kHandles + 4 * i);
    offsets.push_back(Offset(ReadU32(variable)));
    values.push_back(ReadU32(ReadU32(variable)));
  }
  // Read back through the handle table, the blocks come in address order although they were listed
  // shuffled. Three blocks of 16 bytes end at +48, so the other 20 of the 32 words form a single
  // chunk.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{4, 20, 36}));
  EXPECT_EQ(values, (std::vector<uint32_t>{2, 4, 6}));
  EXPECT_EQ(FreeChunks(pool_), (std::vector<Chunk>{{48, 20}}));
}

}  // namespace
}  // namespace tavo::engine::memory::test
