// Block pool chunks: construction and destruction.
#include "online/foundation/buffers/block_pool_chunk.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkInit(uint32_t chunk, uint32_t next) {
  vdk::guest::Enter<"BlockPoolChunkInit">();
  using Shape = BlockPoolChunkShape<kBlockSize, kBlockCount>;
  // The count is also the stack's height: BlockPoolChunkPop reads entry count - 1, so all N
  // entries must be filled below.
  BlockPoolChunkFreeCount(chunk) = kBlockCount;
  BlockPoolChunkLink(chunk) = next;
  const uint32_t first = chunk + Shape::kFirstBlock;
  for (uint32_t i = 0; i < kBlockCount; ++i) {
    // Filled in reverse so that the top entry is the lowest block. With 20 x 32, the blocks start
    // at chunk + 136: entry 0 gets chunk + 756 and entry 31, popped first, gets chunk + 136.
    BlockPoolChunkStackEntry(chunk, i) = first + (kBlockCount - 1 - i) * kBlockSize;
  }
  return chunk;
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
void BlockPoolChunkDestroy(uint32_t) {
  vdk::guest::Enter<"BlockPoolChunkDestroy">();
}

// The template bodies are visible only here, so a pool of another shape needs its own line below
// to link.
#define TAVO_BLOCK_POOL_CHUNK(size, count)                               \
  template uint32_t BlockPoolChunkInit<size, count>(uint32_t, uint32_t); \
  template void BlockPoolChunkDestroy<size, count>(uint32_t);
TAVO_BLOCK_POOL_CHUNK(1024, 32)
TAVO_BLOCK_POOL_CHUNK(20, 32)
TAVO_BLOCK_POOL_CHUNK(48, 64)
TAVO_BLOCK_POOL_CHUNK(192, 64)
TAVO_BLOCK_POOL_CHUNK(240, 64)
#undef TAVO_BLOCK_POOL_CHUNK

}  // namespace tavo::online::foundation
