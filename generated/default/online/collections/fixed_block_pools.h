// Fixed-block pools (collections_pool_records.h): blocks of one size, carved from chunks of the
// framework allocator (category 2) that hold N blocks each (foundation/buffers/block_pool_chunk.h).
// Taking a block pops the free stack of the first chunk with room (a new chunk at the front of
// the list when none has); giving one back pushes it onto its chunk's stack, and a chunk whose
// blocks are all back goes to the allocator unless it is the pool's only chunk. Every take and
// give-back runs under the pool's lock, skipped while framework locking is disabled (the switch
// read again at the leave).
//
// A give-back of an address that is not a block handed out by the same pool (another pool's, a
// block already back, a place inside a block, any other address) is refused and logged; the
// pool stays as it was. Walks of the chunk list stop after as many chunks as guest memory could
// hold, so a damaged list ends the walk; a stack entry that is not one of its chunk's blocks is
// never handed out, and the teardown releases each chunk once even when the list runs in a loop.
//
// The five process-wide pools, each a guest record made once per framework generation:
//   PooledBufferObjectPool   20 x 32  (alias BlockPool20)   the pooled byte buffers' objects
//   Block48Pool              48 x 64  (alias BlockPool48)
//   Block192Pool            192 x 64  (alias BlockPool192)  datagram objects with a buffer
//   NetEndpointPool         240 x 64  (alias BlockPool240)  network endpoint records
//   PooledBufferStoragePool 1024 x 32 (aliases BlockPool1024, BufferBlockPool) buffer storage
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// --- One pool ---------------------------------------------------------------------------------

// Head 0 and the lock built (tag 0x40000000). Returns the pool. Alias: BlockPoolInit.
uint32_t FixedBlockPoolInit(uint32_t pool);
// Releases every chunk (category 2) in list order, blocks still out or not, then the lock's
// critical section (category 8); head and section end 0. No lock taken. Alias: BlockPoolDestroy.
void FixedBlockPoolDestroy(uint32_t pool);
inline constexpr auto BlockPoolInit = &FixedBlockPoolInit;
inline constexpr auto BlockPoolDestroy = &FixedBlockPoolDestroy;

// A block of the pool's size (its old contents kept), or 0 when a new chunk was needed and the
// allocator gave none (the pool unchanged) or the pool is 0.
uint32_t BlockPoolAlloc20(uint32_t pool);
uint32_t BlockPoolAlloc48(uint32_t pool);
uint32_t BlockPoolAlloc192(uint32_t pool);
uint32_t BlockPoolAlloc240(uint32_t pool);
uint32_t BlockPoolAlloc1024(uint32_t pool);
// Gives a block back (0 is ignored without taking the lock); may release its chunk.
void BlockPoolFree20(uint32_t pool, uint32_t block);
void BlockPoolFree48(uint32_t pool, uint32_t block);
void BlockPoolFree192(uint32_t pool, uint32_t block);
void BlockPoolFree240(uint32_t pool, uint32_t block);
void BlockPoolFree1024(uint32_t pool, uint32_t block);

// The chunk's deleting destructor (the same for every pool size): bit 0 of flags releases the
// chunk (category 2). Returns the chunk.
uint32_t FixedBlockChunkDelete(uint32_t chunk, uint32_t flags);

// --- The process-wide pools ---------------------------------------------------------------------

// Each pool's guest address, made (FixedBlockPoolInit on a category 3 record) on first use in the
// framework generation; 0 (logged) when no guest memory could be had, and 0 after
// DestroyFixedBlockPools until the next generation.
uint32_t PooledBufferObjectPool();
uint32_t Block48Pool();
uint32_t Block192Pool();
uint32_t NetEndpointPool();
uint32_t PooledBufferStoragePool();
inline constexpr auto BlockPool20 = &PooledBufferObjectPool;
inline constexpr auto BlockPool48 = &Block48Pool;
inline constexpr auto BlockPool192 = &Block192Pool;
inline constexpr auto BlockPool240 = &NetEndpointPool;
inline constexpr auto BlockPool1024 = &PooledBufferStoragePool;
inline constexpr auto BufferBlockPool = &PooledBufferStoragePool;

// The static initialiser of the five pools and its exit-time teardown, each once per framework
// generation. Destroy runs FixedBlockPoolDestroy on each pool made, in reverse order of making,
// and releases the pool records (category 3); it runs before the allocator's teardown.
void BuildFixedBlockPools();
void DestroyFixedBlockPools();

// Allocation entry points without arguments: a block of the process-wide pool of that size.
uint32_t AllocBlock20();
uint32_t AllocBlock48();
uint32_t AllocBlock192();
uint32_t AllocBlock240();

}  // namespace tavo::online::collections
