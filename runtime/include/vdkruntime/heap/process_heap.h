// The process's guest heaps: the main heap behind the C runtime's allocation routines, and the
// physical heap behind the console's physical-memory allocations. The runtime initialises them
// once guest memory exists; tests create heaps of their own instead.
#pragma once

#include <atomic>
#include <cstdint>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>

namespace vdk::heap {

inline constexpr uint32_t kMaxMainHeapMb = (kMainArenaLimit - kMainArenaBase) >> 20;
inline constexpr uint32_t kMaxPhysicalHeapMb = (kPhysicalArenaLimit - kPhysicalArenaBase) >> 20;
// Physical blocks are whole pages, aligned to at least a page.
inline constexpr uint32_t kPhysicalPageSize = 0x1000;

struct ProcessHeapOptions {
  uint32_t heap_size_mb = 512;      // main heap, from kMainArenaBase; at most kMaxMainHeapMb
  uint32_t physical_size_mb = 512;  // from kPhysicalArenaBase; at most kMaxPhysicalHeapMb
  bool checking = false;            // checking mode for both (tests and fuzzing)
};

// Creates both heaps over the memory. False, with a log line on "heap", when a size is 0 or too
// large, or the heaps exist already.
bool InitProcessHeaps(memory::GuestMemory& memory, const ProcessHeapOptions& options = {});
// Drops both heaps (their blocks with them).
void ShutdownProcessHeaps();

// The heaps, or null before InitProcessHeaps. Inline: every guest malloc and free reads the main
// heap's pointer.
namespace detail {
extern constinit std::atomic<GuestHeap*> g_process_heap;
extern constinit std::atomic<GuestHeap*> g_physical_heap;
}  // namespace detail

inline GuestHeap* ProcessHeap() {
  return detail::g_process_heap.load(std::memory_order_acquire);
}
inline GuestHeap* PhysicalHeap() {
  return detail::g_physical_heap.load(std::memory_order_acquire);
}

}  // namespace vdk::heap
