// The engine memory manager's records and globals: the heap table of pool records, the allocation
// slots, the pool and block formats, the memory channels and the sound engine's early blocks.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::engine::memory {

// ---- Pools ---------------------------------------------------------------------------------

// One pool: a block from the C runtime's malloc handed out in pieces.
struct PoolRecord {
  vdk::be_u32 start;       // kUnusedPool while the record holds no pool
  vdk::be_u32 last;        // the pool's last byte
  vdk::be_u32 first_free;  // kLinearPool for a linear pool; else the first free chunk, 0 for none
  vdk::be_u32 top;         // linear: last byte in use; free-list: highest last byte handed out
};
VDK_RECORD_SIZE(PoolRecord, 16);
VDK_RECORD_OFFSET(PoolRecord, last, 4);
VDK_RECORD_OFFSET(PoolRecord, first_free, 8);
VDK_RECORD_OFFSET(PoolRecord, top, 12);

inline constexpr uint32_t kUnusedPool = 0xFFFFFFFF;
inline constexpr uint32_t kLinearPool = 0xFFFFFFFF;

// Pool creation flags.
inline constexpr uint8_t kPoolLinear = 0x01;
inline constexpr uint8_t kPoolDebugFill = 0x02;
inline constexpr uint8_t kPoolKeep = 0x04;  // kept with the others, no effect
inline constexpr uint8_t kPoolGuardCheck = 0x08;

inline constexpr uint8_t kDebugFillByte = 0xAA;
inline constexpr uint32_t kDebugFillWord = 0xAAAAAAAA;

// The first bytes of a linear pool's block.
struct LinearPoolHeader {
  vdk::be_u8 length;  // offset of the first block: the alignment's smallest multiple >= 3
  vdk::be_u8 alignment;
  vdk::be_u8 flags;
};
VDK_RECORD_SIZE(LinearPoolHeader, 3);

// A chunk of a free-list pool (and the header of a general allocator block): its size in words,
// this word included, then the caller's data (or, while free, the next free chunk).
struct FreeChunk {
  vdk::be_u32 words;
  vdk::be_u32 next;  // free chunks only: the next free chunk, 0 for the last
};
VDK_RECORD_SIZE(FreeChunk, 8);
VDK_RECORD_OFFSET(FreeChunk, next, 4);

// A chunk shorter than this is never left free: it stays with the block beside it.
inline constexpr uint32_t kMinFreeChunkWords = 4;
// Bytes from a free-list or general allocator block's chunk to the caller's data.
inline constexpr uint32_t kChunkHeaderBytes = 4;

// Written after the last block of a guarded linear pool.
inline constexpr uint8_t kGuardBytes[4] = {0xE1, 0x23, 0x45, 0x6E};
// The same four bytes read as one big-endian word.
inline constexpr uint32_t kGuardWord = uint32_t{kGuardBytes[0]} << 24 |
                                       uint32_t{kGuardBytes[1]} << 16 |
                                       uint32_t{kGuardBytes[2]} << 8 | kGuardBytes[3];

// ---- Heaps and slots -------------------------------------------------------------------------

// One heap: the pool record array (malloc'ed, count records) of a module.
struct HeapEntry {
  vdk::be_ptr<PoolRecord> records;  // 0 while the heap does not exist
  vdk::be_u8 count;
  vdk::Pad<3> unused;
};
VDK_RECORD_SIZE(HeapEntry, 8);
VDK_RECORD_OFFSET(HeapEntry, count, 4);

// Heap numbers 0 to 254; a module number byte holding 255 names no heap.
inline constexpr uint32_t kHeapCount = 255;
// The pool number of a slot that serves the general allocator.
inline constexpr uint8_t kGeneralPool = 255;

struct AllocSlot {
  vdk::be_u8 heap;
  vdk::be_u8 pool;
  vdk::Pad<2> unused;
  vdk::be_ptr<PoolRecord> record;  // meaningful while pool is not kGeneralPool
};
VDK_RECORD_SIZE(AllocSlot, 8);
VDK_RECORD_OFFSET(AllocSlot, record, 4);

struct SlotOwner {
  vdk::be_u32 key;
  vdk::be_u8 flag;  // 0 reserved, anything else free
  vdk::Pad<3> unused;
};
VDK_RECORD_SIZE(SlotOwner, 8);
VDK_RECORD_OFFSET(SlotOwner, flag, 4);

inline constexpr uint8_t kSlotReleased = 255;

// The heap manager's scalar state.
struct HeapManagerState {
  vdk::be_ptr<AllocSlot> slots;
  vdk::be_ptr<SlotOwner> owners;
  vdk::be_u8 owners_used;      // entries in use, entry 0 included
  vdk::be_u8 owners_capacity;  // the slot count given to InitHeapManager
  vdk::be_u8 cached_heap;      // the pool FindBlockPool found last by searching
  vdk::be_u8 cached_pool;
  vdk::be_u8 report_exhaustion;  // a pool without room raises code 35 while set
  vdk::Pad<3> unused;
};
VDK_RECORD_SIZE(HeapManagerState, 16);
VDK_RECORD_OFFSET(HeapManagerState, owners_used, 8);
VDK_RECORD_OFFSET(HeapManagerState, report_exhaustion, 12);

// FindBlockPool's pool id: heap * 256 + pool, kNoPool when no pool holds the address.
inline constexpr uint16_t kNoPool = 0xFFFF;

// ---- Memory channels -------------------------------------------------------------------------

inline constexpr uint32_t kChannelCount = 9;

struct ChannelState {
  vdk::be_u32 first;  // the current first channel
  vdk::be_u32 second;
  vdk::be_u8 created[kChannelCount];  // 1 while the channel's pool exists
};
VDK_RECORD_SIZE(ChannelState, 17);
VDK_RECORD_OFFSET(ChannelState, second, 4);
VDK_RECORD_OFFSET(ChannelState, created, 8);

// ---- The sound engine's early blocks ---------------------------------------------------------

inline constexpr uint32_t kEarlyBlockCount = 1000;

struct EarlyBlockTable {
  vdk::be_u32 blocks[kEarlyBlockCount];  // 0 = free entry
  vdk::be_u32 highest;                   // the highest index used so far
};
VDK_RECORD_SIZE(EarlyBlockTable, 4004);
VDK_RECORD_OFFSET(EarlyBlockTable, highest, 4000);

// ---- Globals ---------------------------------------------------------------------------------

// The heap manager's module number (shared with the text-script parser), 0xFF until assigned.
inline constexpr vdk::GuestPtr<vdk::be_u8> kHeapModule{0x828392ED};
// The general allocator lock ("the heap lock"): a console critical section.
inline constexpr uint32_t kHeapLock = 0x82C696E0;
// Not placed by the console image's known data: placed below the heap lock (placed_globals.h).
inline constexpr vdk::GuestPtr<HeapEntry> kHeapTable{placed::kHeapTable.first};
inline constexpr vdk::GuestPtr<HeapManagerState> kHeapState{placed::kHeapState.first};
static_assert(kHeapCount * sizeof(HeapEntry) <= placed::kHeapTable.size);
static_assert(sizeof(HeapManagerState) <= placed::kHeapState.size);

// The engine memory module number (also the engine heap's number), 0xFF until assigned.
inline constexpr vdk::GuestPtr<vdk::be_u8> kEngineModule{0x82837E3C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEngineMemoryReady{0x8288B37C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEngineLockReady{0x8288B3B0};
// The engine memory lock: a console critical section.
inline constexpr uint32_t kEngineLock = 0x82C07FE0;
inline constexpr vdk::GuestPtr<ChannelState> kChannels{0x82C07F00};

// Not placed by the console image's known data: placed by this port (placed_globals.h).
inline constexpr vdk::GuestPtr<EarlyBlockTable> kEarlyBlocks{placed::kEarlyBlocks.first};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEarlyBlocksReset{placed::kEarlyBlocksReset.first};
static_assert(sizeof(EarlyBlockTable) <= placed::kEarlyBlocks.size);

}  // namespace tavo::engine::memory
