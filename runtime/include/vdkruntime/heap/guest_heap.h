// The guest heap: blocks of guest memory handed out by guest addresses, for the C runtime's
// malloc family, operator new and delete, and the console's allocation calls.
//
// A heap serves one arena of guest addresses that collides with nothing else of the address space
// (never 0, never the image or the function table, the guest stacks, the GPU registers, nor at or
// above 0xE0000000). Every block is aligned to at least 16 bytes, and blocks of 64 KB or more to
// 64 KB. Pages are committed from guest memory as the arena fills. All bookkeeping lives on the
// host, so a guest overrun cannot corrupt it; the same sequence of calls always gives the same
// addresses. One host lock serialises each heap; it is held only inside the heap's own calls,
// which never run guest code, so no guest thread can be stopped at a safe point while holding it.
//
// For tests and fuzzing (host sanitizers cannot see inside guest memory) a heap can run in
// checking mode: red zones around every block, freed blocks poisoned and held back in a
// quarantine, damage reported with the guest address of the first damaged byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/guest_memory.h>

namespace vdk::heap {

// The arenas of the process heaps. The main heap lies below the guest stacks; physical memory
// (contiguous, for the GPU and audio) lies in the console's physical window, where a block's
// physical address is its offset from kPhysicalArenaBase.
inline constexpr uint32_t kMainArenaBase = 0x40000000;
inline constexpr uint32_t kMainArenaLimit = 0x70000000;
// The physical window at 0xC0000000 is the one GPU addresses convert back to (physical address p
// is the CPU address 0xC0000000 + p), so game code that computes a CPU address from a GPU one
// reaches the block.
inline constexpr uint32_t kPhysicalArenaBase = 0xC0000000;
inline constexpr uint32_t kPhysicalArenaLimit = 0xE0000000;

inline constexpr uint32_t kMinAlignment = 16;
// Blocks of at least kLargeBlockSize bytes are aligned to kLargeAlignment.
inline constexpr uint32_t kLargeBlockSize = 0x10000;
inline constexpr uint32_t kLargeAlignment = 0x10000;
// Arenas start and end on this boundary; pages are committed in steps of it.
inline constexpr uint32_t kArenaGranularity = 0x10000;

// Checking mode: bytes of red zone below every block and at least this many above it (the
// rounding of the block to 16 bytes joins the upper zone), and the fill patterns.
inline constexpr uint32_t kRedZoneSize = 32;
inline constexpr uint8_t kRedZoneFill = 0xFB;
inline constexpr uint8_t kFreedFill = 0xDD;
inline constexpr uint8_t kFreshFill = 0xCD;
inline constexpr uint32_t kDefaultQuarantineBytes = 4u << 20;

struct HeapOptions {
  uint32_t base = kMainArenaBase;  // multiple of kArenaGranularity
  uint32_t size = 0;               // multiple of kArenaGranularity
  bool checking = false;
  // Checking mode: freed blocks held back (poisoned) until their footprints exceed this.
  uint32_t quarantine_bytes = kDefaultQuarantineBytes;
  std::string name = "heap";  // names the heap in log lines
};

enum class HeapFault : uint8_t {
  kOverrun,       // a byte above a live block's end was written
  kUnderrun,      // a byte below a live block's start was written
  kUseAfterFree,  // a freed (quarantined) block was written
  kInvalidFree,   // free or realloc of an address that is no live block
  kDoubleFree,    // free of a block that was already freed (checking mode tells these apart)
};

std::string_view HeapFaultName(HeapFault fault);

struct HeapReport {
  HeapFault fault;
  uint32_t address;     // the first damaged byte found, or the address passed to free
  uint32_t block;       // the block concerned (0 when none)
  uint32_t block_size;  // its requested size
  uint32_t caller;      // guest return address of the call that found it, 0 when unknown

  bool operator==(const HeapReport&) const = default;
};

struct HeapStats {
  uint32_t live_blocks = 0;
  uint64_t live_bytes = 0;  // requested sizes of the live blocks
  uint64_t peak_live_bytes = 0;
  uint64_t committed_bytes = 0;
  uint64_t free_bytes = 0;    // arena bytes not in live or quarantined blocks
  uint64_t largest_free = 0;  // the largest block the heap could place now (roughly)
  uint64_t allocations = 0;   // successful allocations, in-place reallocations excluded
  uint64_t failed_allocations = 0;
};

class GuestHeap {
 public:
  // A heap over [options.base, options.base + options.size) of the memory. Null, with a log
  // line on "heap", when the arena is empty, misaligned, or collides with a reserved range.
  static std::unique_ptr<GuestHeap> Create(memory::GuestMemory& memory, HeapOptions options);
  ~GuestHeap();
  GuestHeap(const GuestHeap&) = delete;
  GuestHeap& operator=(const GuestHeap&) = delete;

  // A block of at least size bytes (size 0 gives a unique block too), aligned to alignment (a
  // power of two; smaller values mean kMinAlignment). 0 when the heap has no room, the
  // alignment is not a power of two, or failure injection says so. Contents are undefined
  // (kFreshFill in checking mode).
  uint32_t Allocate(uint32_t size, uint32_t alignment = kMinAlignment);
  // A block of size bytes exactly at address, for data whose stored addresses fix where it
  // lies. 0 when any byte the block would occupy (its rounding and, in checking mode, its red
  // zones around it) is outside the arena or taken, when address is not aligned to kMinAlignment
  // (kLargeAlignment for sizes of kLargeBlockSize and up), or when failure injection says so.
  // The block is never placed elsewhere; it is freed and resized like any other. In checking mode
  // freed blocks held in the quarantine over the range are checked and given back first. Contents
  // are undefined (kFreshFill in checking mode).
  uint32_t AllocateAt(uint32_t address, uint32_t size);
  // Sets aside [begin, end) of the arena for blocks at fixed addresses: from then on only
  // AllocateAt places blocks there (a block lies wholly inside the span or wholly outside it),
  // Allocate and Reallocate never return memory inside it, and freed blocks of the span go back
  // to it. In checking mode the span also holds the red zones of blocks at its edges. Set once:
  // false, placing nothing, when begin and end are not multiples of kArenaGranularity, the span
  // is empty or leaves the arena, any byte of it is in a live block, or a span is set already.
  bool ReserveFixedSpan(uint32_t begin, uint32_t end);
  // count * size zero bytes; 0 when the product overflows 32 bits or allocation fails.
  uint32_t AllocateZeroed(uint32_t count, uint32_t size, uint32_t alignment = kMinAlignment);
  // Frees a live block. 0 does nothing and returns true. Any other address that is no live
  // block is reported (invalid or double free, logged with caller), changes nothing and returns
  // false. caller is the guest return address for the report, 0 when unknown.
  bool Free(uint32_t address, uint32_t caller = 0);
  // Resizes a live block, keeping its contents up to the smaller size; the result may move.
  // Address 0 allocates; size 0 frees and returns 0. On failure returns 0 and the old block is
  // untouched; an address that is no live block is reported and gives 0.
  uint32_t Reallocate(uint32_t address, uint32_t size, uint32_t caller = 0);

  // The requested size of a live block, 0 for any other address.
  uint32_t Size(uint32_t address) const;
  bool IsLive(uint32_t address) const;
  bool Contains(uint32_t address) const { return address >= base_ && address - base_ < size_; }

  // Failure injection: the nth allocation from now fails (1 = the next one; 0 cancels), and
  // every allocation fails while fail-all is set. Reallocations that need a new block count.
  void FailNthAllocation(uint32_t n);
  void SetFailAll(bool fail);

  bool checking() const { return checking_; }
  // Checking mode: checks the red zones of every live block and the poison of every quarantined
  // block (in address order), repairs what it reports, and returns the new reports. Outside
  // checking mode returns nothing.
  std::vector<HeapReport> Check();
  // Every report since the last call (faults found by Free, Reallocate, quarantine eviction and
  // Check), oldest first. Each report is also logged on "heap".
  std::vector<HeapReport> TakeReports();

  HeapStats Stats() const;
  uint32_t base() const { return base_; }
  uint32_t size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  class Impl;
  GuestHeap(memory::GuestMemory& memory, const HeapOptions& options);

  const uint32_t base_;
  const uint32_t size_;
  const bool checking_;
  const std::string name_;
  std::unique_ptr<Impl> impl_;
};

// True while the calling host thread is inside a call of some guest heap (holding its lock).
// Safe points (where guest threads may be suspended) never see it set.
bool HeapLockHeldByThisThread();

}  // namespace vdk::heap
