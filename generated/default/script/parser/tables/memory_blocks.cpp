// The parser's memory blocks: selection, allocation through the engine memory manager, set-up
// and the counters. (The releases and compactions over all tables are in setup.cpp.)
#include "script/parser/tables/memory_blocks.h"

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "script/errors/errors_api.h"
#include "script/parser/recovery/errors.h"

namespace tavo::script::parser {

namespace {

namespace memory = engine::memory;

// The memory manager's allocation slot the parser points at its heap before every call.
constexpr uint8_t kParserSlot = 0;
// Arguments of the parser's pool creation: free-list pools (their items are freed one by one).
constexpr uint32_t kPoolAlignment = 4;
constexpr uint8_t kPoolFlags = 0;
// The error-report facility's report of a second registration: fatal below 3, so not fatal.
constexpr uint16_t kRegistrationFatalBelow = 3;
constexpr uint16_t kRegistrationReport = 4;

// The test seam's state (host side: tests arm it, the parser's allocations count down).
uint32_t g_fail_countdown = 0;
uint64_t g_attempts = 0;

// True when this attempt is the one a test asked to fail.
bool InjectedFailure() {
  ++g_attempts;
  if (g_fail_countdown == 0) return false;
  return --g_fail_countdown == 0;
}

void PointSlotAtParserHeap() {
  memory::SetAllocSlot(ParserHeap(), kParserMemory->current_pool, kParserSlot);
}

// The memory manager's pending error for context 0 (its own report of an empty pool) is
// withdrawn, so that only the parser's error remains.
void WithdrawMemoryManagerError() {
  if (errors::kGetErrorCode(*memory::kHeapModule, 0) != 0) errors::kClearError(0);
}

void CountBytes(uint32_t bytes) {
  ParserMemoryState& state = *kParserMemory;
  state.byte_counters[state.requested_block] += bytes;
}

[[noreturn]] void RaiseOutOfMemory(std::source_location where) {
  RaiseParse(kOutOfMemory, {}, {}, where);
}

vdk::GuestPtr<memory::PoolRecord> ParserPoolRecords() {
  return memory::HeapRecords(ParserHeap());
}

}  // namespace

uint8_t ParserHeap() {
  const ParserMemoryState& state = *kParserMemory;
  return state.module_number_set != 0 ? static_cast<uint8_t>(state.module_number)
                                      : errors::kUnregisteredModule;
}

bool IsMemoryBlockSetUp(MemoryBlockId block) {
  if (block >= kMemoryBlockCount || kParserMemory->block_sizes[block] == 0) return false;
  // A block whose pool could not be created keeps its size but has no pool to allocate from:
  // its data goes to the general allocator and is freed item by item.
  const vdk::GuestPtr<memory::PoolRecord> records = ParserPoolRecords();
  return records && records[block].start != memory::kUnusedPool;
}

void SelectMemoryBlock(MemoryBlockId block) {
  vdk::guest::Enter<"SelectMemoryBlock">();
  ParserMemoryState& state = *kParserMemory;
  state.requested_block = block;
  state.current_pool = IsMemoryBlockSetUp(block) ? block : kNoMemoryBlock;
}

uint32_t ParserAlloc(uint32_t size, std::source_location where) {
  vdk::guest::Enter<"ParserAlloc">();
  CountBytes(size);
  PointSlotAtParserHeap();
  const uint32_t block = InjectedFailure() ? 0 : memory::SlotAlloc(size, kParserSlot);
  WithdrawMemoryManagerError();
  if (block == 0) RaiseOutOfMemory(where);
  return block;
}

uint32_t ParserRealloc(uint32_t block, uint32_t new_size, uint32_t growth,
                       std::source_location where) {
  vdk::guest::Enter<"ParserRealloc">();
  CountBytes(growth);
  PointSlotAtParserHeap();
  const uint32_t resized = InjectedFailure() ? 0 : memory::SlotResize(block, new_size, kParserSlot);
  WithdrawMemoryManagerError();
  if (resized == 0) RaiseOutOfMemory(where);
  return resized;
}

void ParserFree(uint32_t block, std::source_location /*where*/) {
  vdk::guest::Enter<"ParserFree">();
  PointSlotAtParserHeap();
  WithdrawMemoryManagerError();
  memory::kSlotFree(block, kParserSlot);
}

void SetupMemoryBlocks(vdk::GuestPtr<vdk::be_u32> sizes) {
  vdk::guest::Enter<"SetupMemoryBlocks">();
  ParserMemoryState& state = *kParserMemory;
  for (uint32_t b = 0; b < kMemoryBlockCount; ++b) {
    if (state.block_sizes[b] != 0) continue;
    const uint32_t size = sizes[static_cast<int32_t>(b)];
    state.block_sizes[b] = size;
    if (size != 0) {
      memory::CreatePool(static_cast<uint8_t>(b), ParserHeap(), ParserPoolRecords(), size,
                         kPoolAlignment, kPoolFlags);
    }
  }
}

uint32_t GetMemoryBlockBytes(MemoryBlockId first, int32_t last) {
  vdk::guest::Enter<"GetMemoryBlockBytes">();
  uint32_t total = 0;
  // The counters go up to block 255: a last beyond it stops there.
  for (int32_t b = first; b <= last && b < 256; ++b)
    total += kParserMemory->byte_counters[b];
  return total;
}

void ClearBlockState() {
  ParserMemoryState& state = *kParserMemory;
  for (uint32_t b = 0; b < kMemoryBlockCount; ++b) {
    state.block_sizes[b] = 0;
    state.byte_counters[b] = 0;
  }
  state.record_block = 0;
  state.named_entry_block = 0;
  state.requested_block = 0;
  state.current_pool = kNoMemoryBlock;
}

void InitParserMemory() {
  vdk::guest::Enter<"InitParserMemory">();
  ParserMemoryState& state = *kParserMemory;
  if (state.registration_done == 0) {
    if (state.module_number_set == 0) {
      state.module_number = errors::kInitErrorRecords();
      state.module_number_set = 1;
    } else {
      errors::kRaiseError(kRegistrationFatalBelow, *memory::kEngineModule, 0, kRegistrationReport,
                          0xFFFFFFFF, 255, 255, 0);
    }
    state.registration_done = 1;
  }
  memory::CreateHeap(ParserHeap(), kMemoryBlockCount);
  ClearBlockState();
}

void DestroyParserHeap() {
  memory::DestroyHeap(ParserHeap());
}

// Pools destroyed from last down to first (only blocks that are set up).
void DestroyMemoryBlockPools(MemoryBlockId first, MemoryBlockId last) {
  ParserMemoryState& state = *kParserMemory;
  for (int32_t b = last; b >= first; --b) {
    if (b >= static_cast<int32_t>(kMemoryBlockCount) || state.block_sizes[b] == 0) continue;
    memory::DestroyPool(static_cast<uint8_t>(b), ParserHeap(), ParserPoolRecords());
    state.block_sizes[b] = 0;
  }
}

MemoryBlockId GetRecordMemoryBlock() {
  vdk::guest::Enter<"GetRecordMemoryBlock">();
  return kParserMemory->record_block;
}

void SetRecordMemoryBlock(uint32_t block) {
  vdk::guest::Enter<"SetRecordMemoryBlock">();
  kParserMemory->record_block = static_cast<uint8_t>(block);
}

MemoryBlockId GetNamedEntryMemoryBlock() {
  vdk::guest::Enter<"GetNamedEntryMemoryBlock">();
  return kParserMemory->named_entry_block;
}

void SetNamedEntryMemoryBlock(uint32_t block) {
  vdk::guest::Enter<"SetNamedEntryMemoryBlock">();
  kParserMemory->named_entry_block = static_cast<uint8_t>(block);
}

void DumpParserHeapStats() {
  vdk::guest::Enter<"DumpParserHeapStats">();
  engine::helpers::DumpHeapStats(ParserHeap(), ParserPoolRecords().address(), kMemoryBlockCount);
}

void FailParserAllocation(uint32_t nth) {
  g_fail_countdown = nth;
}

uint64_t ParserAllocationAttempts() {
  return g_attempts;
}

}  // namespace tavo::script::parser
