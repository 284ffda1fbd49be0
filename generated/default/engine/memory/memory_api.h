// The engine memory manager: the entries other subsystems call. Every engine module allocates with
// EngineAlloc(size, use_second) and frees with EngineFree(&pointer, use_second): 0 takes the
// current first channel (a linear pool; zero-filled blocks that live until the channel goes),
// non-zero the current second channel (a free-list pool with the general allocator behind it).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/kernel/threads_safe_point.h>

#include "engine/memory/memory_records.h"

namespace tavo::engine::memory {

// ---- The heap manager ------------------------------------------------------------------------

// Sets up slot_count allocation slots, the heap table and the heap lock; once, at start-up.
inline constexpr vdk::guest::Entry<0x82236F60, void(uint32_t slot_count)> kInitHeapManager;
// Frees a block through the pool (or the general allocator) the slot names.
inline constexpr vdk::guest::Entry<0x82236AC0, void(uint32_t block, uint8_t slot)> kSlotFree;

// ---- The engine memory and its channels ------------------------------------------------------

inline constexpr vdk::guest::Entry<0x82188AC8, void()> kInitEngineMemory;
// Create channel 0 (linear), 1 (free-list) and 8 (free-list, a first channel) of size bytes.
inline constexpr vdk::guest::Entry<0x82188BC8, void(uint32_t size)> kSetupChannel0;
inline constexpr vdk::guest::Entry<0x82188C48, void(uint32_t size)> kSetupChannel1;
inline constexpr vdk::guest::Entry<0x821894D8, void(uint32_t size)> kSetupChannel8;

// Create channel 2 to 7 as one pool of size bytes: 2, 4 and 6 linear (first channels), 3, 5 and
// 7 free-list pools. Each pool lies at the channel's fixed place of the level data's placement
// table (the level's data hold addresses into these channels); a pool that does not fit its
// place, or a place that is taken, is reported as a pool not created. Also known as
// CreateChannel2 to CreateChannel7.
void SetupChannel2(uint32_t size);
void SetupChannel3(uint32_t size);
void SetupChannel4(uint32_t size);
void SetupChannel5(uint32_t size);
void SetupChannel6(uint32_t size);
void SetupChannel7(uint32_t size);
// Destroy channels 2 and 3, 4 and 5, or 6 and 7 (the pair's pools go back to the heap). Also
// known as FreeChannelPair1 to FreeChannelPair3.
void ReleaseChannelPair1();
void ReleaseChannelPair2();
void ReleaseChannelPair3();

// Make channels (0, 1), (2, 3), (4, 5) or (6, 7) the current first and second channels.
inline constexpr vdk::guest::Entry<0x82188EE8, void()> kSelectChannelPair0;
inline constexpr vdk::guest::Entry<0x82188F28, void()> kSelectChannelPair1;
inline constexpr vdk::guest::Entry<0x82189408, void()> kSelectChannelPair2;
inline constexpr vdk::guest::Entry<0x82189448, void()> kSelectChannelPair3;
// Makes channel 8 the current first channel; the second stays.
inline constexpr vdk::guest::Entry<0x821895B0, void()> kSelectChannel8;

// The first channel of each pair: 0, 2, 4 and 6.
inline constexpr vdk::guest::Entry<0x82189068, uint32_t()> kGetChannelPair0Id;
inline constexpr vdk::guest::Entry<0x82189090, uint32_t()> kGetChannelPair1Id;
inline constexpr vdk::guest::Entry<0x82189488, uint32_t()> kGetChannelPair2Id;
inline constexpr vdk::guest::Entry<0x821894B0, uint32_t()> kGetChannelPair3Id;

inline constexpr vdk::guest::Entry<0x82188F68, void(uint8_t channel)> kSetFirstChannel;
inline constexpr vdk::guest::Entry<0x82188FA8, void(uint8_t channel)> kSetSecondChannel;
inline constexpr vdk::guest::Entry<0x82188FE8, uint8_t()> kGetFirstChannel;
inline constexpr vdk::guest::Entry<0x82189028, uint8_t()> kGetSecondChannel;

// A block of size bytes from the current first (use_second's low byte 0) or second channel; 0
// when there is none (reported, fatally).
inline constexpr vdk::guest::Entry<0x82189610, uint32_t(uint32_t size, uint32_t use_second)>
    kEngineAlloc;
// Frees the block *block_ref names wherever it lives and clears *block_ref.
inline constexpr vdk::guest::Entry<0x82189958,
                                   void(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t use_second)>
    kEngineFree;

// The engine memory lock (recursive; taken before the heap lock when both are held).
inline constexpr vdk::guest::Entry<0x82189F20, void()> kLockEngineMemory;
inline constexpr vdk::guest::Entry<0x82189F60, void()> kUnlockEngineMemory;

// Functions without a known guest entry that other subsystems call directly.

// The level channels: pairs 1 to 3 (2, 4, 6 linear, 3, 5, 7 free-list pools), which a level load
// creates for the level's memory (consecutive levels alternate between pairs) and the level's
// unload destroys again. Channels 0, 1 and 8 belong to the start-up and outlive every level.
inline constexpr uint8_t kLevelChannels[] = {2, 3, 4, 5, 6, 7};
// The live blocks of a channel's pool, 0 for a channel past the nine or not created: a free-list
// pool's chunks that its free list does not hold (a walk of the pool, ended by a corrupt chunk);
// a linear pool's allocations since its creation or last reset. Read without the engine lock,
// for observers: a count taken while another thread allocates may miss the blocks in flight.
uint32_t ChannelLiveBlocks(uint8_t channel);
// The live blocks of kLevelChannels together.
uint32_t LevelChannelLiveBlocks();

// FindBlockPool's search for callers on the host side: the pool id (kNoPool when none) and the
// pool's start. Updates the find cache as FindBlockPool does.
struct BlockPool {
  uint16_t id;
  uint32_t start;
  bool found() const { return id != kNoPool; }
  uint8_t pool() const { return static_cast<uint8_t>(id); }
};
BlockPool LocateBlockPool(uint32_t address);

// Heaps, pools and allocation slots for modules with heaps of their own (the script parser).
void CreateHeap(uint8_t heap, uint8_t count);
void DestroyHeap(uint8_t heap);
void CreatePool(uint8_t pool, uint8_t heap, vdk::GuestPtr<PoolRecord> records, uint32_t size,
                uint32_t alignment, uint8_t flags);
void DestroyPool(uint8_t pool, uint8_t heap, vdk::GuestPtr<PoolRecord> records);
// The heap's record array and count (null and 0 for a heap that does not exist or a number past
// the table).
vdk::GuestPtr<PoolRecord> HeapRecords(uint32_t heap);
uint8_t HeapPoolCount(uint32_t heap);
void SetAllocSlot(uint8_t heap, uint8_t pool, uint8_t slot);
uint32_t SlotAlloc(uint32_t size, uint8_t slot);
void SlotFree(uint32_t block, uint8_t slot);
uint32_t SlotResize(uint32_t block, uint32_t size, uint8_t slot);
// Allocations and frees in one pool of a heap under one hold of the heap lock, for a caller that
// makes many in a row: the blocks the pool's allocator would give and take one by one, without a
// lock round each. Other threads that allocate wait while a run lasts: a run is short and bounded,
// its holder waits on nothing, and a suspension of the holder stops it only after the run (a
// thread that suspends another and then allocates, as the loading frames do with the main thread,
// must not find the lock kept by the thread it stopped). A heap or pool that does not exist hands
// out nothing.
class PoolRun {
 public:
  PoolRun(uint8_t heap, uint8_t pool);
  ~PoolRun();
  PoolRun(const PoolRun&) = delete;
  PoolRun& operator=(const PoolRun&) = delete;
  uint32_t Alloc(uint32_t size);
  void Free(uint32_t block);

 private:
  vdk::kernel::NoSuspendScope no_suspend_;  // taken before the lock, left after it
  vdk::GuestPtr<PoolRecord> record_;
};

// ---- Data the script built-ins write

// The memory limit word (MemoryLimitWord), also read by the level-load step; an effect procedure
// stores a rectangle tag there.
inline constexpr uint32_t kRectangleTagCell = 0x82837E54;

// ---- The sound engine's hooks (the sound engine's memory wrappers call them)

// A block of at least the byte count on the sound channel, or 0 (EngineSoundAlloc). Before the
// channels are up the block comes from the C runtime and is recorded in the early block table.
uint32_t SoundMemoryAlloc(uint32_t size);
// Frees the block the variable holds and stores 0 there (EngineSoundFree).
void SoundMemoryFree(vdk::GuestPtr<vdk::be_u32> block_ref);
// The block resized (possibly moved) on the sound channel, or 0 (EngineSoundRealloc).
uint32_t SoundMemoryResize(uint32_t block, uint32_t size);
// A block from the sound channel whatever the channels' state, and its free.
uint32_t SoundChannelAlloc(uint32_t size);
void SoundChannelFree(vdk::GuestPtr<vdk::be_u32> block_ref);

}  // namespace tavo::engine::memory
