// The sound engine's allocation hooks. Before the engine memory is ready, blocks come from the C
// runtime and are remembered in the early block table (and stay C runtime blocks for life); once
// it is ready, from channel 1 with the general allocator behind it, whatever the current channels.
#include <algorithm>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

constexpr uint8_t kSoundChannel = 1;

// Channel 1 as the current second channel for the scope's duration (under the engine lock).
class SoundChannelScope {
 public:
  SoundChannelScope() : previous_(GetSecondChannel()) { SetSecondChannel(kSoundChannel); }
  ~SoundChannelScope() { SetSecondChannel(previous_); }
  SoundChannelScope(const SoundChannelScope&) = delete;
  SoundChannelScope& operator=(const SoundChannelScope&) = delete;

 private:
  uint8_t previous_;
};

bool Ready() {
  return *kEngineMemoryReady != 0;
}

// The table entry holding the block among entries 0 to the highest index, null when none.
vdk::be_u32* FindEarlyBlock(uint32_t block) {
  EarlyBlockTable& table = *kEarlyBlocks;
  const uint32_t highest = std::min<uint32_t>(table.highest, kEarlyBlockCount - 1);
  for (uint32_t i = 0; i <= highest; ++i) {
    if (table.blocks[i] == block) return &table.blocks[i];
  }
  return nullptr;
}

void RememberEarlyBlock(uint32_t block) {
  EarlyBlockTable& table = *kEarlyBlocks;
  for (uint32_t i = 0; i < kEarlyBlockCount; ++i) {
    if (table.blocks[i] != 0) continue;
    table.blocks[i] = block;
    if (i > table.highest) table.highest = i;
    return;
  }
  RaiseEngineError(kEarlyTableFull);  // the block is handed out unrecorded
}

}  // namespace

uint32_t SoundMemoryAlloc(uint32_t size) {
  vdk::guest::Enter<"SoundMemoryAlloc">();
  EngineLockScope lock;
  if (*kEarlyBlocksReset != 0) {
    vdk::crt::Memset(kEarlyBlocks.address(), 0, sizeof(EarlyBlockTable::blocks));
    kEarlyBlocks->highest = 0;
    *kEarlyBlocksReset = 0;
  }
  if (Ready()) {
    SoundChannelScope channel;
    return EngineAlloc(size, 1);
  }
  const uint32_t block = vdk::crt::Malloc(size);
  RememberEarlyBlock(block);
  return block;
}

void SoundMemoryFree(vdk::GuestPtr<vdk::be_u32> block_ref) {
  vdk::guest::Enter<"SoundMemoryFree">();
  EngineLockScope lock;
  const uint32_t block = *block_ref;
  if (!Ready() || !LocateBlockPool(block).found()) {
    if (vdk::be_u32* entry = FindEarlyBlock(block)) {
      vdk::crt::Free(block);
      *block_ref = 0;
      *entry = 0;
      return;
    }
  }
  if (Ready()) {
    SoundChannelScope channel;
    EngineFree(block_ref, 1);
  }
}

uint32_t SoundMemoryResize(uint32_t block, uint32_t size) {
  vdk::guest::Enter<"SoundMemoryResize">();
  EngineLockScope lock;
  if (!Ready() || !LocateBlockPool(block).found()) {
    if (vdk::be_u32* entry = FindEarlyBlock(block)) {
      const uint32_t moved = vdk::crt::Realloc(block, size);
      // A failed realloc keeps the old block: it stays recorded (size 0 frees it).
      if (moved != 0 || size == 0) *entry = moved;
      return moved;
    }
  }
  if (!Ready()) return 0;
  SoundChannelScope channel;
  return EngineResize(block, size, 1);
}

uint32_t SoundChannelAlloc(uint32_t size) {
  vdk::guest::Enter<"SoundChannelAlloc">();
  EngineLockScope lock;
  SoundChannelScope channel;
  return EngineAlloc(size, 1);
}

void SoundChannelFree(vdk::GuestPtr<vdk::be_u32> block_ref) {
  vdk::guest::Enter<"SoundChannelFree">();
  EngineLockScope lock;
  if (*block_ref == 0) return;
  SoundChannelScope channel;
  EngineFree(block_ref, 1);
}

}  // namespace tavo::engine::memory
