// The engine allocator: blocks from the current first channel (zero-filled, no fallback) or the
// current second channel (the general allocator behind it), resized and freed where they live.
#include <algorithm>

#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

constexpr uint8_t kSharedSlot = 0;

bool UsesSecond(uint32_t use_second) {
  return (use_second & 0xFF) != 0;
}

// Bytes of data the block holds: a free-list or general allocator block records its size; a
// block of a linear pool does not, so it is taken to run at most to the pool's last byte in use.
uint32_t BlockDataBytes(uint32_t block, const BlockPool& where) {
  if (block == 0) return 0;
  if (!where.found()) return GeneralBlockBytes(block) - kChunkHeaderBytes;
  const vdk::GuestPtr<PoolRecord> pool = PoolRecordOf(where.id >> 8, where.pool());
  if (pool && IsLinear(*pool)) return pool->top + 1 - block;
  return (ChunkAt(block - kChunkHeaderBytes)->words - 1) * 4;
}

// Points the shared slot at the pool that holds the block, or at the general allocator.
void AimSharedSlotAt(const BlockPool& where) {
  SetAllocSlot(EngineHeap(), where.found() ? where.pool() : kGeneralPool, kSharedSlot);
}

}  // namespace

uint32_t EngineAlloc(uint32_t size, uint32_t use_second) {
  vdk::guest::Enter(kEngineAlloc);
  EngineLockScope lock;
  const bool second = UsesSecond(use_second);
  const uint8_t channel = second ? GetSecondChannel() : GetFirstChannel();
  if (size == 0) RaiseEngineError(kAllocSizeZero);
  if (second) MuteExhaustionReports();
  SetAllocSlot(EngineHeap(), channel, kSharedSlot);
  uint32_t block = SlotAlloc(size, kSharedSlot);
  if (block == 0) {
    if (!second) {
      RaiseEngineError(kFirstChannelFull);
    } else {
      SetAllocSlot(EngineHeap(), kGeneralPool, kSharedSlot);
      block = SlotAlloc(size, kSharedSlot);
      if (block == 0) RaiseEngineError(kFallbackFailed);
    }
  }
  UnmuteExhaustionReports();
  if (!second && block != 0) vdk::crt::Memset(block, 0, size);
  return block;
}
VDK_GUEST_FUNCTION(kEngineAlloc, EngineAlloc);

uint32_t EngineResize(uint32_t block, uint32_t size, uint32_t use_second) {
  vdk::guest::Enter<"EngineResize">();
  EngineLockScope lock;
  const bool second = UsesSecond(use_second);
  if (size == 0) RaiseEngineError(kResizeSizeZero);
  const BlockPool where = LocateBlockPool(block);
  uint32_t result = 0;
  if (where.found()) {
    if (second) MuteExhaustionReports();
    AimSharedSlotAt(where);  // the block's own channel, whatever the current channels are
    result = SlotResize(block, size, kSharedSlot);
  }
  if (result == 0) {
    if (!second) {
      RaiseEngineError(kFirstChannelFull);
    } else {
      SetAllocSlot(EngineHeap(), kGeneralPool, kSharedSlot);
      const uint32_t fresh = SlotAlloc(size, kSharedSlot);
      if (fresh != 0) {
        vdk::crt::Memcpy(fresh, block, std::min(size, BlockDataBytes(block, where)));
        AimSharedSlotAt(where);
        SlotFree(block, kSharedSlot);
        result = fresh;
      } else {
        RaiseEngineError(kFallbackFailed);  // the old block stays as it was
      }
    }
  }
  UnmuteExhaustionReports();
  return result;
}

void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  vdk::guest::Enter(kEngineFree);
  EngineLockScope lock;
  if (*kEngineMemoryReady == 0 || !block_ref) return;
  const uint32_t block = *block_ref;
  const BlockPool where = LocateBlockPool(block);
  if (where.found()) {
    // A pool number past the channels is no channel of the engine heap: not freed here.
    const uint8_t channel = where.pool();
    if (channel >= kChannelCount || kChannels->created[channel] == 0) return;
  }
  AimSharedSlotAt(where);
  SlotFree(block, kSharedSlot);
  *block_ref = 0;
}
VDK_GUEST_FUNCTION(kEngineFree, EngineFree);

}  // namespace tavo::engine::memory
