// Block pool chunks: construction, taking and returning blocks, the chain link.
#include "online/foundation/buffers/block_pool_chunk.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

struct ChunkHeader {
  vdk::be_u32 free_count;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(ChunkHeader, kBlockPoolChunkStack);

vdk::be_u32& StackEntry(uint32_t chunk, uint32_t index) {
  return At<vdk::be_u32>(chunk + kBlockPoolChunkStack + 4 * index);
}

}  // namespace

template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkInit(uint32_t chunk, uint32_t next) {
  vdk::guest::Enter<"BlockPoolChunkInit">();
  using Shape = BlockPoolChunkShape<kBlockSize, kBlockCount>;
  ChunkHeader& header = At<ChunkHeader>(chunk);
  header.free_count = kBlockCount;
  header.next = next;
  const uint32_t first = chunk + Shape::kFirstBlock;
  for (uint32_t i = 0; i < kBlockCount; ++i) {
    StackEntry(chunk, i) = first + (kBlockCount - 1 - i) * kBlockSize;
  }
  return chunk;
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
void BlockPoolChunkDestroy(uint32_t) {
  vdk::guest::Enter<"BlockPoolChunkDestroy">();
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
bool BlockPoolChunkAllFree(uint32_t chunk) {
  vdk::guest::Enter<"BlockPoolChunkAllFree">();
  return At<ChunkHeader>(chunk).free_count == kBlockCount;
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkPop(uint32_t chunk) {
  vdk::guest::Enter<"BlockPoolChunkPop">();
  ChunkHeader& header = At<ChunkHeader>(chunk);
  const uint32_t free_count = header.free_count;
  if (free_count == 0) return 0;
  // A count beyond N (a damaged chunk) must not index past the stack.
  if (free_count > kBlockCount) return 0;
  header.free_count = free_count - 1;
  return StackEntry(chunk, free_count - 1);
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
bool BlockPoolChunkPush(uint32_t chunk, uint32_t block) {
  vdk::guest::Enter<"BlockPoolChunkPush">();
  using Shape = BlockPoolChunkShape<kBlockSize, kBlockCount>;
  ChunkHeader& header = At<ChunkHeader>(chunk);
  const uint32_t free_count = header.free_count;
  if (free_count >= kBlockCount) return false;
  const uint32_t first = chunk + Shape::kFirstBlock;
  if (block < first || block >= first + kBlockCount * kBlockSize) return false;
  StackEntry(chunk, free_count) = block;
  header.free_count = free_count + 1;
  return true;
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkNext(uint32_t chunk) {
  vdk::guest::Enter<"BlockPoolChunkNext">();
  return At<ChunkHeader>(chunk).next;
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
void BlockPoolChunkSetNext(uint32_t chunk, uint32_t next) {
  vdk::guest::Enter<"BlockPoolChunkSetNext">();
  At<ChunkHeader>(chunk).next = next;
}

#define TAVO_BLOCK_POOL_CHUNK(size, count)                               \
  template uint32_t BlockPoolChunkInit<size, count>(uint32_t, uint32_t); \
  template void BlockPoolChunkDestroy<size, count>(uint32_t);            \
  template bool BlockPoolChunkAllFree<size, count>(uint32_t);            \
  template uint32_t BlockPoolChunkPop<size, count>(uint32_t);            \
  template bool BlockPoolChunkPush<size, count>(uint32_t, uint32_t);     \
  template uint32_t BlockPoolChunkNext<size, count>(uint32_t);           \
  template void BlockPoolChunkSetNext<size, count>(uint32_t, uint32_t);
TAVO_BLOCK_POOL_CHUNK(1024, 32)
TAVO_BLOCK_POOL_CHUNK(20, 32)
TAVO_BLOCK_POOL_CHUNK(48, 64)
TAVO_BLOCK_POOL_CHUNK(192, 64)
TAVO_BLOCK_POOL_CHUNK(240, 64)
#undef TAVO_BLOCK_POOL_CHUNK

}  // namespace tavo::online::foundation
