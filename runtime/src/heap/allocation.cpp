/*
 * Carries the guest's C and C++ allocation routines to the process heap, with addresses as 32-bit
 * guest values and 0 for null. Each routine gets the heap through Heap, and without one it returns
 * 0 or frees nothing. The operator new forms share New, which also logs failed requests, and the
 * freeing routines share Delete.
 */
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "guest_caller.h"
#include "heap_log.h"

namespace vdk::crt {

namespace {

using heap::detail::GuestCaller;
using heap::detail::HeapLog;

// Cold and out of line, so that Heap stays a small inline null test.
[[gnu::cold, gnu::noinline]] void ReportNoHeap(const char* routine) {
  VDK_LOG_ERROR(HeapLog(), "{} called before the guest heap exists ({})", routine,
                heap::detail::CallerText(GuestCaller()));
}

// The process heap; null (logged once per call) before the runtime has set it up.
inline heap::GuestHeap* Heap(const char* routine) {
  heap::GuestHeap* heap = heap::ProcessHeap();
  if (heap == nullptr) [[unlikely]]
    ReportNoHeap(routine);
  return heap;
}

// Failure is logged and returned as 0; nothing is thrown. Without a heap, both Heap and this
// function log.
uint32_t New(uint32_t size, const char* routine) {
  heap::GuestHeap* heap = Heap(routine);
  const uint32_t address = heap != nullptr ? heap->Allocate(size) : 0;
  if (address == 0) {
    VDK_LOG_ERROR(HeapLog(), "{} of {} bytes failed ({})", routine, size,
                  heap::detail::CallerText(GuestCaller()));
  }
  return address;
}

void Delete(uint32_t address, const char* routine) {
  // Tested before the heap is fetched, so freeing null is silent even when no heap exists.
  if (address == 0) return;
  if (heap::GuestHeap* heap = Heap(routine)) heap->Free(address, GuestCaller());
}

}  // namespace

uint32_t Malloc(uint32_t size) {
  heap::GuestHeap* heap = Heap("malloc");
  return heap != nullptr ? heap->Allocate(size) : 0;
}

void Free(uint32_t address) {
  Delete(address, "free");
}

uint32_t Realloc(uint32_t address, uint32_t size) {
  heap::GuestHeap* heap = Heap("realloc");
  return heap != nullptr ? heap->Reallocate(address, size, GuestCaller()) : 0;
}

uint32_t Calloc(uint32_t count, uint32_t size) {
  heap::GuestHeap* heap = Heap("calloc");
  // Count and size go on separately; their product is not formed here, where it could wrap in 32
  // bits.
  return heap != nullptr ? heap->AllocateZeroed(count, size) : 0;
}

uint32_t MemSize(uint32_t address) {
  heap::GuestHeap* heap = Heap("_msize");
  return heap != nullptr ? heap->Size(address) : 0;
}

uint32_t AlignedMalloc(uint32_t size, uint32_t alignment) {
  heap::GuestHeap* heap = Heap("_aligned_malloc");
  return heap != nullptr ? heap->Allocate(size, alignment) : 0;
}

void AlignedFree(uint32_t address) {
  Delete(address, "_aligned_free");
}

uint32_t OperatorNew(uint32_t size) {
  return New(size, "operator new");
}

uint32_t OperatorNewArray(uint32_t size) {
  return New(size, "operator new[]");
}

void OperatorDelete(uint32_t address) {
  Delete(address, "operator delete");
}

void OperatorDeleteArray(uint32_t address) {
  Delete(address, "operator delete[]");
}

}  // namespace vdk::crt
