// BlockPoolChunk: one allocation of a fixed-block pool holding its free count, the next chunk
// of its pool, a stack of its N free blocks' addresses and the N blocks of S bytes themselves.
// Blocks carry no header; a block belongs to the chunk whose block area holds its address.
// Taking and returning is last-in, first-out; a fresh chunk hands out its blocks in ascending
// address order. No lock: the pool holds its own around every call.
//
// Built for the framework's five pools (kBlockPoolChunk... below). Chunks are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Layout: free count (u32) at 0, next chunk (u32) at 4, the stack of N block addresses at 8, the
// blocks from 8 + 4 N.
inline constexpr uint32_t kBlockPoolChunkStack = 8;

template <uint32_t kBlockSize, uint32_t kBlockCount>
struct BlockPoolChunkShape {
  static constexpr uint32_t kFirstBlock = kBlockPoolChunkStack + 4 * kBlockCount;
  static constexpr uint32_t kChunkSize = kFirstBlock + kBlockCount * kBlockSize;
};

// Free count N, the link stored, stack entry i = block N - 1 - i. Returns the chunk.
template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkInit(uint32_t chunk, uint32_t next);
// Nothing to release: the chunk goes back to the allocator as one piece.
template <uint32_t kBlockSize, uint32_t kBlockCount>
void BlockPoolChunkDestroy(uint32_t chunk);
// No block of the chunk is in use (free count N).
template <uint32_t kBlockSize, uint32_t kBlockCount>
bool BlockPoolChunkAllFree(uint32_t chunk);
// The most recently returned free block, or 0 (chunk unchanged) when none is free.
template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkPop(uint32_t chunk);
// Takes the block back: false (chunk unchanged) when every block is already free or the address
// lies outside the block area (unsigned compares). Only the area is checked: callers return what
// Pop of this chunk gave, each once.
template <uint32_t kBlockSize, uint32_t kBlockCount>
bool BlockPoolChunkPush(uint32_t chunk, uint32_t block);
template <uint32_t kBlockSize, uint32_t kBlockCount>
uint32_t BlockPoolChunkNext(uint32_t chunk);
template <uint32_t kBlockSize, uint32_t kBlockCount>
void BlockPoolChunkSetNext(uint32_t chunk, uint32_t next);

// The framework's pools: block size and blocks per chunk.
//   1024 x 32 (storage of pooled buffers, 32,904-byte chunks), 20 x 32 (pooled buffer objects,
//   776), 48 x 64 (3,336), 192 x 64 (12,552), 240 x 64 (15,624).
static_assert(BlockPoolChunkShape<1024, 32>::kChunkSize == 32904);
static_assert(BlockPoolChunkShape<20, 32>::kChunkSize == 776);
static_assert(BlockPoolChunkShape<48, 64>::kChunkSize == 3336);
static_assert(BlockPoolChunkShape<192, 64>::kChunkSize == 12552);
static_assert(BlockPoolChunkShape<240, 64>::kChunkSize == 15624);

}  // namespace tavo::online::foundation
