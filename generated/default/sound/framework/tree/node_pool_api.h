// The node pool: fixed-size nodes handed out from chunks.
#pragma once

#include <cstdint>

#include "sound/framework/tree/node_pool_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework {

// Every function takes the pool's guest address and its node size (fixed per pool).

// Chunk head 0, live count 0.
void SoundNodePoolInit(uint32_t pool, uint32_t node_size);
// Copies the chunk head and the live count of `other` (both then share its chunks).
void SoundNodePoolCopy(uint32_t pool, uint32_t other, uint32_t node_size);
// Pushes a chunk for node_count nodes at the head word. False when nothing could be reserved:
// the byte capacity would not fit 32 bits, or the chunk record or buffer cannot be allocated (the
// head word then keeps its older chunks).
bool SoundNodePoolReserve(uint32_t head_word, uint32_t node_count, uint32_t node_size);
// Fills a chunk record: next, capacity node_count x node_size, a new buffer. False when the
// capacity wraps or the buffer cannot be allocated (buffer and next free 0, capacity 0).
bool SoundPoolChunkConstruct(uint32_t chunk, uint32_t node_count, uint32_t node_size,
                             uint32_t next_chunk);
// The inline slot when the live count is 0, else the next size bytes of the newest chunk. 0 when
// the newest chunk is missing or has fewer than size bytes left (nothing is counted then).
uint32_t SoundNodePoolAllocate(uint32_t pool, uint32_t node_size, uint32_t size);
// Hands out size bytes of the chunk; 0 when fewer are left.
uint32_t SoundPoolChunkAllocate(uint32_t chunk, uint32_t size);
// Counts one allocation back (storage is not reused).
void SoundNodePoolFree(uint32_t pool, uint32_t node_size);
// Frees every chunk's buffer and record; the chunk head becomes 0, the live count stays.
void SoundNodePoolRelease(uint32_t pool, uint32_t node_size);

// A tree whose node pool lies right after its SoundTree fields, all nodes node_size bytes: the
// allocation pair for its descriptor (SoundTreeDescriptor::alloc_node, free_node).
template <uint32_t NodeSize>
uint32_t SoundPooledTreeAllocNode(uint32_t tree, uint32_t size);
template <uint32_t NodeSize>
void SoundPooledTreeFreeNode(uint32_t tree, uint32_t node);

inline constexpr uint32_t kSoundPooledTreePoolOffset = sizeof(SoundTree);

template <uint32_t NodeSize>
uint32_t SoundPooledTreeAllocNode(uint32_t tree, uint32_t size) {
  return SoundNodePoolAllocate(tree + kSoundPooledTreePoolOffset, NodeSize, size);
}
template <uint32_t NodeSize>
void SoundPooledTreeFreeNode(uint32_t tree, uint32_t /*node*/) {
  SoundNodePoolFree(tree + kSoundPooledTreePoolOffset, NodeSize);
}

}  // namespace tavo::sound::framework
