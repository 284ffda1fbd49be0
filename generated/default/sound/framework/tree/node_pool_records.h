// The node pool: fixed-size nodes handed out from chunks. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::framework {

// One reserved run of node storage (a block of its own from kSoundAlloc).
struct SoundPoolChunk {
  vdk::be_u32 next;       // the chunk reserved before this one, or 0
  vdk::be_u32 capacity;   // bytes of the buffer: node count x node size
  vdk::be_u32 buffer;     // the storage (kSoundAlloc), or 0 when it could not be had
  vdk::be_u32 next_free;  // the first byte not handed out yet
};
VDK_RECORD_SIZE(SoundPoolChunk, 16);
VDK_RECORD_OFFSET(SoundPoolChunk, capacity, 4);
VDK_RECORD_OFFSET(SoundPoolChunk, buffer, 8);
VDK_RECORD_OFFSET(SoundPoolChunk, next_free, 12);

// The pool, for nodes of NodeSize bytes: the newest chunk, room for one node (the first
// allocation, a tree's head node), the number of allocations not yet counted back.
template <uint32_t NodeSize>
struct SoundNodePool {
  vdk::be_u32 chunk_head;
  vdk::Pad<NodeSize> inline_slot;
  vdk::be_u32 live_count;
};
// The pool's fields relative to its start, whatever the node size.
inline constexpr uint32_t kSoundNodePoolInlineSlotOffset = 4;
constexpr uint32_t SoundNodePoolLiveCountOffset(uint32_t node_size) {
  return 4 + node_size;
}
constexpr uint32_t SoundNodePoolSize(uint32_t node_size) {
  return 8 + node_size;
}

}  // namespace tavo::sound::framework
