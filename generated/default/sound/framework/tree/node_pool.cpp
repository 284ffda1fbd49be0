// The node pool: node storage handed out in order from chunks reserved in advance, the first node
// from a slot inside the pool; freeing only counts back, everything is released at once.
#include <atomic>

#include <vdkruntime/logging.h>

#include "sound/framework/tree/node_pool_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::framework {

namespace {

vdk::be_u32& Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
SoundPoolChunk& Chunk(uint32_t chunk) {
  return vdk::guest::At<SoundPoolChunk>(chunk);
}
vdk::be_u32& LiveCount(uint32_t pool, uint32_t node_size) {
  // The count lies behind the inline slot, so its place depends on the node size: with 24-byte
  // nodes the slot starts at 4 and the count at 28. Passing a different size for the same pool
  // would hit other bytes.
  return Word(pool + SoundNodePoolLiveCountOffset(node_size));
}

void WarnOnce(std::atomic<bool>& said, const char* what) {
  // The exchange returns the earlier value, so even with several threads one caller alone logs for
  // a given flag.
  if (said.exchange(true)) return;
  static const vdk::LogCategoryId log = vdk::RegisterLogCategory("sound");
  VDK_LOG_WARN(log, "sound node pool: {}", what);
}

// Chains longer than this are links that loop (a pool reserves once per table it loads).
constexpr uint32_t kMaxChunks = 1u << 16;

}  // namespace

void SoundNodePoolInit(uint32_t pool, uint32_t node_size) {
  vdk::guest::Enter<"SoundNodePoolInit">();
  // Chunks still linked here are not freed, so a pool in use must be released first.
  Word(pool) = 0;
  LiveCount(pool, node_size) = 0;
}

void SoundNodePoolCopy(uint32_t pool, uint32_t other, uint32_t node_size) {
  vdk::guest::Enter<"SoundNodePoolCopy">();
  // The inline slot's bytes are not copied. Since both heads then name the same chunks, only one
  // of the two pools may release them.
  Word(pool) = uint32_t{Word(other)};
  LiveCount(pool, node_size) = uint32_t{LiveCount(other, node_size)};
}

bool SoundPoolChunkConstruct(uint32_t chunk, uint32_t node_count, uint32_t node_size,
                             uint32_t next_chunk) {
  vdk::guest::Enter<"SoundPoolChunk">();
  SoundPoolChunk& record = Chunk(chunk);
  record.next = next_chunk;
  record.capacity = 0;
  record.buffer = 0;
  record.next_free = 0;
  // The product is taken in 64 bits so that overflow shows: 0x10000000 nodes of 24 bytes need
  // 0x180000000, which 32 bits would cut to 0x80000000.
  const uint64_t capacity = uint64_t{node_count} * node_size;
  if (capacity > 0xFFFFFFFFu) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "a reservation whose byte size does not fit 32 bits refused");
    return false;
  }
  const uint32_t buffer = kSoundAlloc(static_cast<uint32_t>(capacity));
  if (buffer == 0) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "no memory for a chunk's buffer");
    return false;
  }
  record.capacity = static_cast<uint32_t>(capacity);
  record.buffer = buffer;
  record.next_free = buffer;
  return true;
}

bool SoundNodePoolReserve(uint32_t head_word, uint32_t node_count, uint32_t node_size) {
  vdk::guest::Enter<"SoundNodePoolReserve">();
  // Checked before the record is allocated, so a refused size costs no allocation.
  if (uint64_t{node_count} * node_size > 0xFFFFFFFFu) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "a reservation whose byte size does not fit 32 bits refused");
    return false;
  }
  const uint32_t chunk = kSoundAlloc(sizeof(SoundPoolChunk));
  if (chunk == 0) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "no memory for a chunk record");
    return false;
  }
  if (!SoundPoolChunkConstruct(chunk, node_count, node_size, Word(head_word))) {
    // A failed construction leaves no buffer behind, so the record is all there is to free.
    kSoundFree(chunk);
    return false;
  }
  // The head changes only after full success. From now on allocations use this chunk, and room
  // left in older ones is no longer handed out.
  Word(head_word) = chunk;
  return true;
}

uint32_t SoundPoolChunkAllocate(uint32_t chunk, uint32_t size) {
  vdk::guest::Enter<"SoundPoolChunkAllocate">();
  SoundPoolChunk& record = Chunk(chunk);
  const uint32_t buffer = record.buffer;
  const uint32_t next_free = record.next_free;
  const uint32_t used = next_free - buffer;
  // Testing used against the capacity first keeps the subtraction from wrapping. With capacity
  // 240, used 216 and size 24, the last node just fits; the next call gets 0.
  if (buffer == 0 || used > record.capacity || record.capacity - used < size) return 0;
  record.next_free = next_free + size;
  return next_free;
}

uint32_t SoundNodePoolAllocate(uint32_t pool, uint32_t node_size, uint32_t size) {
  vdk::guest::Enter<"SoundNodePoolAllocate">();
  vdk::be_u32& live = LiveCount(pool, node_size);
  uint32_t block;
  // The count decides, not a flag: once every allocation is counted back, the inline slot is
  // handed out again, while the chunk's next free byte stays where it was.
  if (live == 0) {
    block = size <= node_size ? pool + kSoundNodePoolInlineSlotOffset : 0;
  } else {
    const uint32_t chunk = Word(pool);
    block = chunk == 0 ? 0 : SoundPoolChunkAllocate(chunk, size);
  }
  if (block == 0) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "allocation beyond the reserved room refused");
    return 0;
  }
  live += 1;
  return block;
}

void SoundNodePoolFree(uint32_t pool, uint32_t node_size) {
  vdk::guest::Enter<"SoundNodePoolFree">();
  // Each call must match one successful allocation, since a count of 0 would wrap to 0xFFFFFFFF.
  LiveCount(pool, node_size) -= 1;
}

void SoundNodePoolRelease(uint32_t pool, uint32_t /*node_size*/) {
  vdk::guest::Enter<"SoundNodePoolRelease">();
  uint32_t chunk = Word(pool);
  // Oldest-first order does not matter: each chunk owns only its buffer and its record.
  for (uint32_t n = 0; chunk != 0 && n < kMaxChunks; ++n) {
    // The link and the buffer address live in the record, so both are read before the record is
    // freed.
    const uint32_t next = Chunk(chunk).next;
    kSoundFree(Chunk(chunk).buffer);
    kSoundFree(chunk);
    chunk = next;
  }
  // With a count above 0, allocations are now refused until a new chunk is reserved or the pool is
  // initialised again.
  Word(pool) = 0;
}

}  // namespace tavo::sound::framework
