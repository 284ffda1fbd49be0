#include <atomic>
#include <memory>
#include <mutex>

#include <vdkruntime/heap/process_heap.h>

#include "heap_log.h"

namespace vdk::heap {

// Set while the heaps exist; the heaps themselves are owned by ProcessHeaps below.
constinit std::atomic<GuestHeap*> detail::g_process_heap{nullptr};
constinit std::atomic<GuestHeap*> detail::g_physical_heap{nullptr};

namespace {

struct ProcessHeaps {
  std::mutex mutex;  // serialises set-up and shutdown
  std::unique_ptr<GuestHeap> main;
  std::unique_ptr<GuestHeap> physical;
};

// Never destroyed: threads that outlive the program's exit handlers (guest threads, the network
// layer's name lookups and transfers) still read and write the heaps' blocks. ShutdownProcessHeaps
// gives the arenas back.
ProcessHeaps& Heaps() {
  static ProcessHeaps* heaps = new ProcessHeaps;
  return *heaps;
}

}  // namespace

bool InitProcessHeaps(memory::GuestMemory& memory, const ProcessHeapOptions& options) {
  ProcessHeaps& heaps = Heaps();
  std::lock_guard lock(heaps.mutex);
  if (heaps.main != nullptr) {
    VDK_LOG_ERROR(detail::HeapLog(), "process heaps are already initialised");
    return false;
  }
  if (options.heap_size_mb == 0 || options.heap_size_mb > kMaxMainHeapMb ||
      options.physical_size_mb == 0 || options.physical_size_mb > kMaxPhysicalHeapMb) {
    VDK_LOG_ERROR(
        detail::HeapLog(), "heap sizes {} MB and {} MB (physical) out of range (1-{} MB, 1-{} MB)",
        options.heap_size_mb, options.physical_size_mb, kMaxMainHeapMb, kMaxPhysicalHeapMb);
    return false;
  }
  auto main = GuestHeap::Create(memory, {.base = kMainArenaBase,
                                         .size = options.heap_size_mb << 20,
                                         .checking = options.checking,
                                         .name = "heap"});
  auto physical = GuestHeap::Create(memory, {.base = kPhysicalArenaBase,
                                             .size = options.physical_size_mb << 20,
                                             .checking = options.checking,
                                             .name = "physical heap"});
  if (main == nullptr || physical == nullptr) return false;
  heaps.main = std::move(main);
  heaps.physical = std::move(physical);
  detail::g_process_heap.store(heaps.main.get(), std::memory_order_release);
  detail::g_physical_heap.store(heaps.physical.get(), std::memory_order_release);
  VDK_LOG_INFO(detail::HeapLog(), "guest heap {:08X}+{} MB, physical heap {:08X}+{} MB{}",
               kMainArenaBase, options.heap_size_mb, kPhysicalArenaBase, options.physical_size_mb,
               options.checking ? ", checking mode" : "");
  return true;
}

void ShutdownProcessHeaps() {
  ProcessHeaps& heaps = Heaps();
  std::lock_guard lock(heaps.mutex);
  detail::g_process_heap.store(nullptr, std::memory_order_release);
  detail::g_physical_heap.store(nullptr, std::memory_order_release);
  heaps.main.reset();
  heaps.physical.reset();
}

}  // namespace vdk::heap
