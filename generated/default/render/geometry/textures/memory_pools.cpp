// The renderer's two sets of four bump pools: the channel pool arena in ordinary memory (pool k
// for channel pair k; pack descriptors go there too) and the texture memory block in physical
// memory (pack data). Both blocks are made on first use and kept for the run; a pool is emptied
// only by its reset. Pool numbers come from channel numbers: one outside 0..3 takes nothing.
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/console_memory.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/textures/texture_pack_records.h"

namespace tavo::render::geometry {

namespace {

// Read-write protection of the physical block.
constexpr uint32_t kPageReadWrite = 0x04;

PoolSet& ChannelPools() {
  return kTexturePoolWords->channel_pools;
}
PoolSet& TexturePools() {
  return kTexturePoolWords->texture_pools;
}

uint32_t PoolStart(const PoolSet& set, const uint32_t (&sizes)[kPoolCount], uint32_t pool) {
  uint32_t start = set.base;
  for (uint32_t i = 0; i < pool && i < kPoolCount; ++i)
    start += sizes[i];
  return start;
}

void SetCursors(PoolSet& set, const uint32_t (&sizes)[kPoolCount]) {
  for (uint32_t p = 0; p < kPoolCount; ++p)
    set.cursors[p] = PoolStart(set, sizes, p);
}

// size bytes from the pool, or 0; a request of exactly the room left fails.
uint32_t TakeFromPool(PoolSet& set, const uint32_t (&sizes)[kPoolCount], uint32_t size,
                      uint32_t pool) {
  if (set.base == 0 || pool >= kPoolCount) return 0;
  const uint32_t cursor = set.cursors[pool];
  const uint32_t remaining = sizes[pool] + PoolStart(set, sizes, pool) - cursor;
  if (size >= remaining) return 0;
  set.cursors[pool] = cursor + size;
  return cursor;
}

}  // namespace

// ---- The channel pool arena (also the system pools of the pack descriptors) -----------------

uint32_t GetChannelPoolStart(uint32_t pool) {
  vdk::guest::Enter<"GetChannelPoolStart">();
  if (pool >= kPoolCount) return 0;
  return PoolStart(ChannelPools(), kChannelPoolSizes, pool);
}

uint32_t AllocFromChannelPool(uint32_t size, uint32_t pool) {
  vdk::guest::Enter<"AllocFromChannelPool">();
  PoolSet& set = ChannelPools();
  if (set.base == 0) {
    const uint32_t block = vdk::crt::Malloc(kChannelArenaBytes);
    if (block == 0) return 0;
    set.base = block;
    SetCursors(set, kChannelPoolSizes);
  }
  return TakeFromPool(set, kChannelPoolSizes, size, pool);
}

void ResetChannelPool(uint32_t pool) {
  vdk::guest::Enter<"ResetChannelPool">();
  if (pool >= kPoolCount) return;
  PoolSet& set = ChannelPools();
  set.cursors[pool] = PoolStart(set, kChannelPoolSizes, pool);
}

// ---- The texture memory block ------------------------------------------------------------------

uint32_t GetTexturePoolStart(uint32_t pool) {
  vdk::guest::Enter<"GetTexturePoolStart">();
  if (pool >= kPoolCount) return 0;
  return PoolStart(TexturePools(), kTexturePoolSizes, pool);
}

uint32_t AllocFromTexturePool(uint32_t size, uint32_t pool) {
  vdk::guest::Enter<"AllocFromTexturePool">();
  PoolSet& set = TexturePools();
  if (set.base == 0) {
    // A block that cannot be had leaves the pools unmade: every request fails.
    const uint32_t block = vdk::crt::XPhysicalAlloc(kTextureBlockBytes, 0xFFFFFFFF,
                                                    kTextureBlockAlignment, kPageReadWrite);
    if (block == 0) return 0;
    set.base = block;
    SetCursors(set, kTexturePoolSizes);
  }
  return TakeFromPool(set, kTexturePoolSizes, size, pool);
}

void ResetTexturePool(uint32_t pool) {
  vdk::guest::Enter<"ResetTexturePool">();
  if (pool >= kPoolCount) return;
  PoolSet& set = TexturePools();
  set.cursors[pool] = PoolStart(set, kTexturePoolSizes, pool);
}

}  // namespace tavo::render::geometry
