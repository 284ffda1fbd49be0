/*
 * Serves the console's memory calls from two heaps: the process heap, and the physical heap for
 * blocks of whole pages with alignment and address bounds. XMemAlloc picks the heap by its
 * attributes, while XMemFree and XMemSize ignore theirs and ask the physical heap whether it
 * contains the address. Physical requests meet in AllocatePhysical, and GlobalMemoryStatus reports
 * the figures of both heaps.
 */
#include <algorithm>

#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "guest_caller.h"
#include "heap_log.h"

namespace vdk::heap {

namespace {

using detail::GuestCaller;
using detail::HeapLog;

// Saturates instead of wrapping: 0x100000001 becomes 0xFFFFFFFF, not 1.
uint32_t Clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

}  // namespace

// Returns 0 for every refusal. A highest of 0 means no upper bound, and an alignment of 0 means
// that of a page.
uint32_t AllocatePhysical(uint32_t size, uint32_t lowest, uint32_t highest, uint32_t alignment,
                          bool zero_fill) {
  GuestHeap* heap = PhysicalHeap();
  if (heap == nullptr) {
    VDK_LOG_ERROR(HeapLog(), "physical allocation before the physical heap exists ({})",
                  detail::CallerText(GuestCaller()));
    return 0;
  }
  // Clearing the lowest set bit leaves 0 only for a power of two: 0x3000 & 0x2FFF is 0x2000, so
  // 0x3000 is refused.
  if (size == 0 || (alignment != 0 && (alignment & (alignment - 1)) != 0)) return 0;
  // Rounded up in 64 bits, so a size close to 2^32 fails the next test instead of wrapping to a
  // small one.
  const uint64_t pages =
      (uint64_t{size} + kPhysicalPageSize - 1) & ~uint64_t{kPhysicalPageSize - 1};
  if (pages > UINT32_MAX) return 0;
  const uint32_t block_alignment = std::max(alignment, kPhysicalPageSize);
  const uint32_t address =
      zero_fill ? heap->AllocateZeroed(1, static_cast<uint32_t>(pages), block_alignment)
                : heap->Allocate(static_cast<uint32_t>(pages), block_alignment);
  if (address == 0) return 0;
  const uint64_t first = PhysicalAddressOf(address);
  // The bounds apply to physical addresses, and last is the block's final byte, so a block may end
  // exactly at highest.
  const uint64_t last = first + pages - 1;
  if (first < lowest || (highest != 0 && last > highest)) {
    heap->Free(address);
    VDK_LOG_WARN(HeapLog(), "physical allocation of {} bytes has no room in {:08X}-{:08X}", size,
                 lowest, highest);
    return 0;
  }
  return address;
}

bool FreePhysical(uint32_t address, uint32_t caller) {
  // Freeing null succeeds, even before the heap exists.
  if (address == 0) return true;
  GuestHeap* heap = PhysicalHeap();
  if (heap == nullptr) {
    VDK_LOG_ERROR(HeapLog(), "physical free of {:08X} before the physical heap exists", address);
    return false;
  }
  return heap->Free(address, caller);
}

// The arena's base stands for physical address 0, so kPhysicalArenaBase + 0x1000 gives 0x1000.
// Addresses outside the arena come back unchanged.
uint32_t PhysicalAddressOf(uint32_t address) {
  return address >= kPhysicalArenaBase && address < kPhysicalArenaLimit
             ? address - kPhysicalArenaBase
             : address;
}

// A heap that doesn't exist yet leaves its three figures as MemoryFigures sets them up.
MemoryFigures CurrentMemoryFigures() {
  MemoryFigures figures;
  if (const GuestHeap* heap = ProcessHeap()) {
    const HeapStats stats = heap->Stats();
    figures.heap_total = heap->size();
    figures.heap_free = stats.free_bytes;
    figures.heap_committed = stats.committed_bytes;
  }
  if (const GuestHeap* heap = PhysicalHeap()) {
    const HeapStats stats = heap->Stats();
    figures.physical_total = heap->size();
    figures.physical_free = stats.free_bytes;
    figures.physical_committed = stats.committed_bytes;
  }
  return figures;
}

}  // namespace vdk::heap

namespace vdk::crt {

uint32_t XMemAlloc(uint32_t size, uint32_t attributes) {
  const heap::AllocationAttributes attr{attributes};
  uint32_t address = 0;
  if (attr.physical()) {
    const uint32_t code = attr.alignment_code();
    // The code is the exponent of the alignment: 12 gives 4096. Code 0 passes 0 and so gets page
    // alignment.
    address = heap::AllocatePhysical(size, 0, 0, code == 0 ? 0 : 1u << code, attr.zero_fill());
  } else if (heap::GuestHeap* heap = heap::ProcessHeap()) {
    address = attr.zero_fill() ? heap->AllocateZeroed(1, size) : heap->Allocate(size);
  }
  if (address == 0) {
    VDK_LOG_WARN(heap::detail::HeapLog(),
                 "library {:02X} allocation of {} bytes (attributes {:08X}) failed", attr.library(),
                 size, attributes);
  }
  return address;
}

void XMemFree(uint32_t address, uint32_t /*attributes*/) {
  if (address == 0) return;
  const uint32_t caller = heap::detail::GuestCaller();
  heap::GuestHeap* physical = heap::PhysicalHeap();
  // The address alone decides the heap, so a block goes back to the right one whatever attributes
  // the caller passes.
  if (physical != nullptr && physical->Contains(address)) {
    physical->Free(address, caller);
  } else if (heap::GuestHeap* heap = heap::ProcessHeap()) {
    heap->Free(address, caller);
  }
}

uint32_t XMemSize(uint32_t address, uint32_t /*attributes*/) {
  heap::GuestHeap* physical = heap::PhysicalHeap();
  if (physical != nullptr && physical->Contains(address)) return physical->Size(address);
  heap::GuestHeap* heap = heap::ProcessHeap();
  return heap != nullptr ? heap->Size(address) : 0;
}

// Sets no lower bound and makes no use of the protection value.
uint32_t XPhysicalAlloc(uint32_t size, uint32_t highest, uint32_t alignment, uint32_t /*protect*/) {
  return heap::AllocatePhysical(size, 0, highest, alignment);
}

void XPhysicalFree(uint32_t address) {
  heap::FreePhysical(address, heap::detail::GuestCaller());
}

void GlobalMemoryStatus(GuestPtr<heap::MemoryStatus> status) {
  const heap::MemoryFigures f = heap::CurrentMemoryFigures();
  const uint64_t total = f.heap_total + f.physical_total;
  const uint64_t free = f.heap_free + f.physical_free;
  status->length = sizeof(heap::MemoryStatus);
  // Multiplied before dividing, as the quotient alone would round down to 0: with 512 in total and
  // 128 free, 384 * 100 / 512 is 75. Without any heap the total is 0 and the division is skipped.
  status->memory_load = total == 0 ? 0 : static_cast<uint32_t>((total - free) * 100 / total);
  status->total_physical = heap::Clamp32(total);
  status->available_physical = heap::Clamp32(free);
  status->total_page_file = 0;
  status->available_page_file = 0;
  // The virtual figures cover the process heap alone, while the physical ones above add up both
  // heaps.
  status->total_virtual = heap::Clamp32(f.heap_total);
  status->available_virtual = heap::Clamp32(f.heap_free);
}

}  // namespace vdk::crt
