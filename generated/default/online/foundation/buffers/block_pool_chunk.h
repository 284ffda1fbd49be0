// BlockPoolChunk: one allocation of a fixed-block pool holding its free count, the next chunk
// of its pool, a stack of its N free blocks' addresses and the N blocks of S bytes themselves.
// Blocks carry no header; a block belongs to the chunk whose block area holds its address.
// Taking and returning is last-in, first-out; a fresh chunk hands out its blocks in ascending
// address order. No lock: the pool holds its own around every call.
//
// Built for the framework's five pools (kBlockPoolChunk... below). Chunks are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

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

// The steps a pool makes under its lock on every take and give-back, forced inline (no trace
// entry of their own: the pool's operation has one).

// The free count at 0 and the next chunk at 4. Each step takes the guest memory base, so that a
// caller making several reads it once (the thread's by default).
[[gnu::always_inline]] inline vdk::be_u32& BlockPoolChunkFreeCount(
    uint32_t chunk, uint8_t* base = vdk::guest::Base()) {
  return *reinterpret_cast<vdk::be_u32*>(vdk::mem::Host(base, chunk));
}
[[gnu::always_inline]] inline vdk::be_u32& BlockPoolChunkLink(uint32_t chunk,
                                                              uint8_t* base = vdk::guest::Base()) {
  return *reinterpret_cast<vdk::be_u32*>(vdk::mem::Host(base, chunk + 4));
}
[[gnu::always_inline]] inline vdk::be_u32& BlockPoolChunkStackEntry(
    uint32_t chunk, uint32_t index, uint8_t* base = vdk::guest::Base()) {
  return *reinterpret_cast<vdk::be_u32*>(
      vdk::mem::Host(base, chunk + kBlockPoolChunkStack + 4 * index));
}

// No block of the chunk is in use (free count N).
template <uint32_t kBlockSize, uint32_t kBlockCount>
[[gnu::always_inline]] inline bool BlockPoolChunkAllFree(uint32_t chunk,
                                                         uint8_t* base = vdk::guest::Base()) {
  return BlockPoolChunkFreeCount(chunk, base) == kBlockCount;
}
// The most recently returned free block, or 0 (chunk unchanged) when none is free.
template <uint32_t kBlockSize, uint32_t kBlockCount>
[[gnu::always_inline]] inline uint32_t BlockPoolChunkPop(uint32_t chunk,
                                                         uint8_t* base = vdk::guest::Base()) {
  vdk::be_u32& count = BlockPoolChunkFreeCount(chunk, base);
  const uint32_t free_count = count;
  // A count beyond N (a damaged chunk) must not index past the stack.
  if (free_count == 0 || free_count > kBlockCount) return 0;
  count = free_count - 1;
  return BlockPoolChunkStackEntry(chunk, free_count - 1, base);
}
// Takes the block back: false (chunk unchanged) when every block is already free or the address
// lies outside the block area (unsigned compares). Only the area is checked: callers return what
// Pop of this chunk gave, each once.
template <uint32_t kBlockSize, uint32_t kBlockCount>
[[gnu::always_inline]] inline bool BlockPoolChunkPush(uint32_t chunk, uint32_t block,
                                                      uint8_t* base = vdk::guest::Base()) {
  using Shape = BlockPoolChunkShape<kBlockSize, kBlockCount>;
  vdk::be_u32& count = BlockPoolChunkFreeCount(chunk, base);
  const uint32_t free_count = count;
  if (free_count >= kBlockCount) return false;
  if (block - (chunk + Shape::kFirstBlock) >= kBlockCount * kBlockSize) return false;
  BlockPoolChunkStackEntry(chunk, free_count, base) = block;
  count = free_count + 1;
  return true;
}
template <uint32_t kBlockSize, uint32_t kBlockCount>
[[gnu::always_inline]] inline uint32_t BlockPoolChunkNext(uint32_t chunk,
                                                          uint8_t* base = vdk::guest::Base()) {
  return BlockPoolChunkLink(chunk, base);
}
template <uint32_t kBlockSize, uint32_t kBlockCount>
[[gnu::always_inline]] inline void BlockPoolChunkSetNext(uint32_t chunk, uint32_t next,
                                                         uint8_t* base = vdk::guest::Base()) {
  BlockPoolChunkLink(chunk, base) = next;
}

// The framework's pools: block size and blocks per chunk.
//   1024 x 32 (storage of pooled buffers, 32,904-byte chunks), 20 x 32 (pooled buffer objects,
//   776), 48 x 64 (3,336), 192 x 64 (12,552), 240 x 64 (15,624).
static_assert(BlockPoolChunkShape<1024, 32>::kChunkSize == 32904);
static_assert(BlockPoolChunkShape<20, 32>::kChunkSize == 776);
static_assert(BlockPoolChunkShape<48, 64>::kChunkSize == 3336);
static_assert(BlockPoolChunkShape<192, 64>::kChunkSize == 12552);
static_assert(BlockPoolChunkShape<240, 64>::kChunkSize == 15624);

}  // namespace tavo::online::foundation
