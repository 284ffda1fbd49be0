// The parser's memory: one heap of the engine memory manager (numbered by the parser's error
// module number) with nine pools, the memory blocks 0 to 8. Every allocation selects its block
// first; data of a block that is not set up goes to the heap's general allocator. The table
// registry runs the initialisation and reset routines of all the parser's tables.
#pragma once

#include <cstdint>
#include <source_location>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// ---- Allocation ----------------------------------------------------------------------------

// Selects the block of the next allocation, reallocation or release.
void SelectMemoryBlock(MemoryBlockId block);
// A block of size bytes (not cleared) in the selected memory block; raises kOutOfMemory with the
// caller's source file and line when there is none, so it never returns 0.
uint32_t ParserAlloc(uint32_t size, std::source_location where = std::source_location::current());
// The block resized to new_size, its contents kept; growth is counted as newly requested bytes.
uint32_t ParserRealloc(uint32_t block, uint32_t new_size, uint32_t growth,
                       std::source_location where = std::source_location::current());
// Frees a block of the selected memory block (the caller selects the block the item records).
void ParserFree(uint32_t block, std::source_location where = std::source_location::current());

// True when the block has a pool (its data goes with the pool when the block is released); a
// block whose pool creation failed has none.
bool IsMemoryBlockSetUp(MemoryBlockId block);
// The parser's heap number (its error module number; 255 before one is obtained).
uint8_t ParserHeap();

// ---- Blocks --------------------------------------------------------------------------------

// For every block not yet set up: its size becomes sizes[b] (nine guest words) and, when that is
// not 0, its pool is created.
void SetupMemoryBlocks(vdk::GuestPtr<vdk::be_u32> sizes);
// Bytes requested so far in blocks first to last (0 when last is below first).
uint32_t GetMemoryBlockBytes(MemoryBlockId first, int32_t last);
// Public operation: everything of blocks first to last is released (forgotten with its pool, or
// freed one by one), the pools destroyed, and the tables compacted.
void ReleaseMemoryBlocks(MemoryBlockId first, MemoryBlockId last);
// Public operation: the tables' compactions.
void UpdateAllParserTables();

void InitParserMemory();
void ResetParserMemory();
// Sizes and counters of blocks 0 to 8 and the selections as a fresh memory state has them.
void ClearBlockState();
// Destroys the parser's heap with every pool it still has.
void DestroyParserHeap();
// Destroys the pools of the blocks of first..last that are set up, from last down; their sizes
// become 0 (ReleaseMemoryBlocks' second step).
void DestroyMemoryBlockPools(MemoryBlockId first, MemoryBlockId last);

MemoryBlockId GetRecordMemoryBlock();
void SetRecordMemoryBlock(uint32_t block);  // the low byte

// Sets the record block, and puts the previous one back when the scope ends (also when an error
// unwinds through it: the destructor writes guest memory, so it may not be noexcept).
class RecordBlockScope {
 public:
  explicit RecordBlockScope(MemoryBlockId block) : saved_(GetRecordMemoryBlock()) {
    SetRecordMemoryBlock(block);
  }
  ~RecordBlockScope() noexcept(false) { SetRecordMemoryBlock(saved_); }
  RecordBlockScope(const RecordBlockScope&) = delete;
  RecordBlockScope& operator=(const RecordBlockScope&) = delete;

 private:
  MemoryBlockId saved_;
};
MemoryBlockId GetNamedEntryMemoryBlock();
void SetNamedEntryMemoryBlock(uint32_t block);  // the low byte

// Prints the statistics of the parser heap's nine pools.
void DumpParserHeapStats();

// The table registry: every table's initialisation, then every reset (the memory last).
void InitAllParserTables();
void ResetAllParserTables();

// ---- Test seam -----------------------------------------------------------------------------

// Host-side switch for tests: the nth allocation or reallocation from now (1 = the next one)
// fails as if the memory manager had no block; 0 turns the switch off. The count of attempts
// made since the process started lets a test find every call site of an operation.
void FailParserAllocation(uint32_t nth);
uint64_t ParserAllocationAttempts();

}  // namespace tavo::script::parser
