// The console's own allocation calls over the process heaps: the attribute-word allocator of the
// console libraries, physical (contiguous, GPU-visible) memory, and the memory statistics.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::heap {

// The console's allocation attribute word. Bits 16 to 23 name the calling library (kept for the
// log only); the rest select physical memory, zero fill and the alignment.
struct AllocationAttributes {
  uint32_t word;

  uint32_t library() const { return (word >> 16) & 0xFF; }
  bool physical() const { return (word >> 31) != 0; }
  bool zero_fill() const { return ((word >> 30) & 1) != 0; }
  // Bits 24 to 27: 0 = the default; otherwise a power of two (physical memory: 1 << code, at
  // least a page; heap memory never needs more than the heap's own 16 bytes).
  uint32_t alignment_code() const { return (word >> 24) & 0xF; }
};

// Physical memory: whole pages from the physical heap with at least page alignment, placed so that
// the block's physical addresses (offsets from kPhysicalArenaBase) lie within [lowest, highest]
// (highest 0 means no limit), zero-filled when asked. 0 when there is no such room.
uint32_t AllocatePhysical(uint32_t size, uint32_t lowest, uint32_t highest, uint32_t alignment,
                          bool zero_fill = false);
// False (logged) for an address that is no live physical block; 0 does nothing.
bool FreePhysical(uint32_t address, uint32_t caller);
// The physical address of a guest address of the physical window (itself for any other address).
uint32_t PhysicalAddressOf(uint32_t address);

// The Win32-style memory status record the console's GlobalMemoryStatus fills (length 32).
struct MemoryStatus {
  be_u32 length;
  be_u32 memory_load;  // percent in use
  be_u32 total_physical;
  be_u32 available_physical;
  be_u32 total_page_file;
  be_u32 available_page_file;
  be_u32 total_virtual;
  be_u32 available_virtual;
};
VDK_RECORD_SIZE(MemoryStatus, 32);

// The kernel's memory statistics record; the caller sets length, and fields past it are left
// alone. Counts are in 4 KB pages unless named bytes.
struct MemoryStatistics {
  be_u32 length;
  be_u32 total_physical_pages;
  be_u32 kernel_pages;
  be_u32 title_available_pages;
  be_u32 title_total_virtual_bytes;
  be_u32 title_reserved_virtual_bytes;
  be_u32 title_physical_pages;
  be_u32 title_pool_pages;
  be_u32 title_stack_pages;
  be_u32 title_image_pages;
  be_u32 title_heap_pages;
  be_u32 title_virtual_pages;
  be_u32 title_page_table_pages;
  be_u32 title_cache_pages;
  be_u32 system_available_pages;
  be_u32 system_total_virtual_bytes;
  be_u32 system_reserved_virtual_bytes;
  be_u32 system_physical_pages;
  be_u32 system_pool_pages;
  be_u32 system_stack_pages;
  be_u32 system_image_pages;
  be_u32 system_heap_pages;
  be_u32 system_virtual_pages;
  be_u32 system_page_table_pages;
  be_u32 system_cache_pages;
  be_u32 highest_physical_page;
};
VDK_RECORD_SIZE(MemoryStatistics, 104);
VDK_RECORD_OFFSET(MemoryStatistics, title_available_pages, 12);

// What the memory statistics and the memory status report, from the process heaps.
struct MemoryFigures {
  uint64_t heap_total = 0;
  uint64_t heap_free = 0;
  uint64_t heap_committed = 0;
  uint64_t physical_total = 0;
  uint64_t physical_free = 0;
  uint64_t physical_committed = 0;
};
MemoryFigures CurrentMemoryFigures();

}  // namespace vdk::heap

namespace vdk::crt {

// The console libraries' allocator: blocks from the process heap, or from the physical heap when
// the attribute word asks for physical memory.
uint32_t XMemAlloc(uint32_t size, uint32_t attributes);
void XMemFree(uint32_t address, uint32_t attributes);
uint32_t XMemSize(uint32_t address, uint32_t attributes);
// Physical memory with a highest acceptable physical address, an alignment and a protection
// (accepted, every block is read-write).
uint32_t XPhysicalAlloc(uint32_t size, uint32_t highest, uint32_t alignment, uint32_t protect);
void XPhysicalFree(uint32_t address);
void GlobalMemoryStatus(GuestPtr<heap::MemoryStatus> status);

}  // namespace vdk::crt

namespace vdk::kernel {

uint32_t AllocatePhysicalMemoryEx(uint32_t flags, uint32_t size, uint32_t protect, uint32_t lowest,
                                  uint32_t highest, uint32_t alignment);
void FreePhysicalMemory(uint32_t type, uint32_t address);
// 0 on success, 0xC000000D (invalid parameter) for a record whose length is below 8.
uint32_t QueryStatistics(GuestPtr<heap::MemoryStatistics> statistics);
uint32_t GetPhysicalAddress(uint32_t address);

}  // namespace vdk::kernel
