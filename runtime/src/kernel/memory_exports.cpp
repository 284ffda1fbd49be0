// The kernel's memory exports: physical memory and the memory statistics, over the process heaps.
#include <algorithm>

#include <vdk/guest/convention.h>
#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/status.h>

#include "../heap/guest_caller.h"
#include "export_families.h"

namespace vdk::kernel {

namespace {

constexpr uint64_t kStatisticsPageSize = 0x1000;
// The console's physical memory: 512 MB of 4 KB pages.
constexpr uint32_t kPhysicalPages = 0x20000;

uint32_t Pages(uint64_t bytes) {
  return static_cast<uint32_t>(bytes / kStatisticsPageSize);
}

}  // namespace

uint32_t AllocatePhysicalMemoryEx(uint32_t /*flags*/, uint32_t size, uint32_t /*protect*/,
                                  uint32_t lowest, uint32_t highest, uint32_t alignment) {
  return heap::AllocatePhysical(size, lowest, highest, alignment);
}

void FreePhysicalMemory(uint32_t /*type*/, uint32_t address) {
  heap::FreePhysical(address, heap::detail::GuestCaller());
}

uint32_t QueryStatistics(GuestPtr<heap::MemoryStatistics> statistics) {
  const uint32_t length = statistics->length;
  if (length < 8) return kStatusInvalidParameter;
  const heap::MemoryFigures f = heap::CurrentMemoryFigures();
  heap::MemoryStatistics filled{};
  filled.length = length;
  filled.total_physical_pages = kPhysicalPages;
  filled.title_available_pages = Pages(f.heap_free + f.physical_free);
  filled.title_total_virtual_bytes = static_cast<uint32_t>(f.heap_total);
  filled.title_reserved_virtual_bytes = static_cast<uint32_t>(f.heap_committed);
  filled.title_physical_pages = Pages(f.physical_committed);
  filled.title_heap_pages = Pages(f.heap_committed);
  filled.highest_physical_page = kPhysicalPages - 1;
  // Only the bytes the caller's length covers are written.
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&filled);
  uint8_t* to = reinterpret_cast<uint8_t*>(statistics.get());
  std::copy(from, from + std::min<size_t>(length, sizeof filled), to);
  return kStatusSuccess;
}

uint32_t GetPhysicalAddress(uint32_t address) {
  return heap::PhysicalAddressOf(address);
}

}  // namespace vdk::kernel

// The `__imp__` functions live at global scope, where recompiled code names them.
VDK_DEFINE_EXPORT(MmAllocatePhysicalMemoryEx, vdk::kernel::AllocatePhysicalMemoryEx)
VDK_DEFINE_EXPORT(MmFreePhysicalMemory, vdk::kernel::FreePhysicalMemory)
VDK_DEFINE_EXPORT(MmQueryStatistics, vdk::kernel::QueryStatistics)
VDK_DEFINE_EXPORT(MmGetPhysicalAddress, vdk::kernel::GetPhysicalAddress)

namespace vdk::kernel {

std::vector<Export> MemoryExports() {
  return {
      VDK_EXPORT_ENTRY(MmAllocatePhysicalMemoryEx),
      VDK_EXPORT_ENTRY(MmFreePhysicalMemory),
      VDK_EXPORT_ENTRY(MmQueryStatistics),
      VDK_EXPORT_ENTRY(MmGetPhysicalAddress),
  };
}

}  // namespace vdk::kernel
