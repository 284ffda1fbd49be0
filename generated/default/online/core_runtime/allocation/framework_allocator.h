// The framework allocator: every block of the online framework, in every layer, comes from
// FrameworkAlloc and goes back through FrameworkFree.
//
// A block is a C runtime block (vdk::crt::Malloc, or the installed allocation hook) with one
// header word in front of the caller's bytes naming the function that must release it: the
// release hook in force when the block was made, 0 for the C runtime's free. So a block is always
// released by the function current at its making, whatever hook is installed later. Sizes are
// raised to a multiple of 4. Every call passes a source-file word, a line and a category, which
// only the hooks see (and, in the heap's checking mode, the category check of category_check.h,
// which refuses a release whose category differs from its allocation's). The process-wide
// allocator object (20 bytes of guest memory) is made by the first allocation and owns the lock
// that serialises the header bookkeeping and the release; the lock is skipped for a null
// allocator, while framework locking is disabled, and (release only) while the allocator is being
// torn down.
//
// Call sites pass CurrentFrameworkAllocator() (the instance, or GetFrameworkAllocator() when
// there is none yet). Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// What a block is for; only the hooks read it (and the checking mode's category check). Release
// sites pass the category of the matching allocation sites.
enum class AllocationCategory : uint32_t {
  kSized = 1,            // zero-filled sized blocks, zlib's memory, growable buffer storage
  kPoolChunk = 2,        // chunks of the fixed-block pools
  kObject = 3,           // FrameworkNew / FrameworkDelete, the allocator and its lock holder
  kArray = 4,            // FrameworkNewArray / FrameworkDeleteArray
  kContainer = 7,        // storage of containers and byte arrays
  kCriticalSection = 8,  // the 28-byte critical sections of lock objects
  kText = 9,             // strings and counted blocks
  kLibrary = 10,         // libcurl's memory and per-instance value arrays
};

// The framework keeps no source-file texts in guest memory: call sites pass this as their
// source-file word (the hooks get the line and the category).
inline constexpr uint32_t kNoSourceFile = 0;

// --- The allocator --------------------------------------------------------------------------

// At least `size` bytes, 4-aligned, past the block's header; 0 when the hook or the heap gives
// nothing (no header is written then) or when the size cannot be represented with its header.
uint32_t FrameworkAlloc(uint32_t allocator, uint32_t size, uint32_t file, uint32_t line,
                        uint32_t category);
// FrameworkAlloc for callers that write into the block at once and cannot report a failure (the
// containers' storage): a request the hook or the heap cannot serve ends the process through the
// runtime's fatal path (EndOnAllocationFailure) instead of returning 0.
uint32_t FrameworkAllocOrEnd(uint32_t allocator, uint32_t size, uint32_t file, uint32_t line,
                             uint32_t category);
// The orderly end of a failed allocation: one critical log line (size and category), then the C
// runtime's abort (the title's exit hook with code 3).
[[noreturn]] void EndOnAllocationFailure(uint32_t size, uint32_t category);
// Releases a block of FrameworkAlloc through the release function its header names; 0 is
// ignored. A header that names neither 0 nor a release function installed in this framework
// generation belongs to no block of FrameworkAlloc: nothing is called or freed, the release is
// logged and (in checking mode) reported to the heap as an invalid free.
void FrameworkFree(uint32_t allocator, uint32_t pointer, uint32_t category);

// The allocator object, made on the first call of the process; 0 on every later call (and for
// a nested call during the making): callers then allocate unlocked with a null allocator. The
// first call is decided by a host once-flag, so threads racing for it make one allocator.
uint32_t GetFrameworkAllocator();
// The process-wide allocator object, 0 before the first allocation and after teardown.
uint32_t FrameworkAllocatorInstance();
// FrameworkAllocatorInstance(), or GetFrameworkAllocator() when that is 0: what call sites pass.
uint32_t CurrentFrameworkAllocator();
// Builds the allocator object in `object` (20 bytes): the table, three zero words and a new
// lock holder (0 when the holder could not be had). Returns the object.
uint32_t CreateFrameworkAllocator(uint32_t object, uint32_t table);
// The exit-time teardown: releases the lock holder's critical section (category 8) and the
// holder (category 3), then the allocator object itself, and forgets the instance. Blocks made
// before stay releasable (each header names its own release function). The allocator is never
// made again in this framework generation.
void DestroyFrameworkAllocator();
// 0 in service, 1 while being torn down, 2 torn down.
uint32_t FrameworkAllocatorState();

// Enter and leave the allocator's lock (the holder its lock word points to), unless locking is
// disabled or the allocator has no holder. Aliases: AllocatorLockEnter, AllocatorLockLeave,
// FrameworkAllocatorUnlock.
void FrameworkAllocatorLock(uint32_t allocator);
void FrameworkAllocatorUnlock(uint32_t allocator);

// The shorthand of most call sites: FrameworkAlloc / FrameworkFree with the current allocator
// and no source file.
uint32_t FrameworkAllocate(uint32_t size, AllocationCategory category, uint32_t line = 0);
void FrameworkRelease(uint32_t pointer, AllocationCategory category);

// Objects (category 3) and arrays (category 4) with the current allocator. FrameworkNewB and
// FrameworkNewArrayB are second copies of these in the console image (same behaviour).
uint32_t FrameworkNew(uint32_t size, uint32_t file, uint32_t line);
void FrameworkDelete(uint32_t pointer);
uint32_t FrameworkNewArray(uint32_t size, uint32_t file, uint32_t line);
void FrameworkDeleteArray(uint32_t pointer);

// --- Hooks and the header -------------------------------------------------------------------

// The installable extension points (none installed by the framework): a guest function
// (total size, requested size, file, line, category) -> block that replaces malloc, and the
// guest function (block, pointer, category) stored in the header of every new block (0: free).
void SetFrameworkAllocHook(uint32_t function);
uint32_t FrameworkAllocHook();
void SetFrameworkReleaseHook(uint32_t function);
uint32_t FrameworkReleaseHook();

// The header size: 0 until the first FrameworkAlloc or FrameworkFree, then 4. This query sets
// it to 4 when still 0. Aliases: EnsureBlockHeaderSize (without the result).
uint32_t GetAllocationHeaderSize();
// The start of the block that `pointer` (a FrameworkAlloc result) lies in. Alias:
// BlockHeaderAddress.
uint32_t BlockFromUserPointer(uint32_t pointer);
// A block from the allocation hook (passed the size only) or malloc, without a header. Alias:
// FrameworkRawAlloc.
uint32_t RawFrameworkAlloc(uint32_t size);
// Releases `block` with `release_function` (block) when it is not 0, else with free.
void FrameworkRawRelease(uint32_t release_function, uint32_t block);

// --- Sized blocks ---------------------------------------------------------------------------

// A zero-filled block of n bytes (category 1) with n in the word in front of it; 0 for n = 0,
// for an n too large for its two header words, or when the allocation fails.
uint32_t FrameworkMalloc(uint32_t n);
// FrameworkMalloc(count x size); 0 when either is 0 or the product does not fit in 32 bits.
uint32_t FrameworkCalloc(uint32_t count, uint32_t size);
// Releases a FrameworkMalloc block; 0 is ignored.
void FrameworkMallocFree(uint32_t pointer);
// The size word of a sized block.
uint32_t SizedBlockSize(uint32_t pointer);

}  // namespace tavo::online::core_runtime
