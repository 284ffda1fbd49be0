// The allocation-category check of the heap's checking mode (tests and fuzzing).
//
// A block must be released with the category it was allocated with. While the process heap runs
// in checking mode, FrameworkAlloc notes each block's category and FrameworkFree compares: a
// release naming another category is refused (the block stays allocated), logged on "online"
// with the handed-out address, the block, the allocation's category and the release's, kept in
// the mismatch list below, and reported to the process heap as an invalid free of the handed-out
// address, so a test that expects no heap reports fails on it. Outside checking mode nothing is
// noted and nothing is checked. A block the check has not seen (made before checking began or
// before a framework reset) is released unchecked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

namespace tavo::online::core_runtime {

// One refused release.
struct CategoryMismatch {
  uint32_t pointer;    // the handed-out address passed to FrameworkFree
  uint32_t block;      // the start of its block (the header word)
  uint32_t allocated;  // the category of the allocation
  uint32_t released;   // the category the release named

  bool operator==(const CategoryMismatch&) const = default;
};

// The kind of memory a category stands for, for log lines ("objects", "pool chunks", ...).
const char* AllocationCategoryName(uint32_t category);

// True while the process heap is in checking mode (the check is on).
inline bool AllocationCategoryCheckOn() {
  const vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  return heap != nullptr && heap->checking();
}

// The steps' work while the check is on (category_check.cpp).
namespace category_check_detail {
void NoteCategory(uint32_t pointer, uint32_t category);
bool CheckCategory(uint32_t pointer, uint32_t block, uint32_t category);
}  // namespace category_check_detail

// FrameworkAlloc's step: notes the category of the block handed out at `pointer`. Inline, so
// that outside checking mode the step is one test of the heap's mode.
inline void NoteAllocationCategory(uint32_t pointer, uint32_t category) {
  if (pointer != 0 && AllocationCategoryCheckOn()) [[unlikely]]
    category_check_detail::NoteCategory(pointer, category);
}
// FrameworkFree's step: true when the release may go on (categories agree, or the block is not
// known to the check); false when it is refused and reported. A block that may go on is
// forgotten.
inline bool CheckReleaseCategory(uint32_t pointer, uint32_t block, uint32_t category) {
  if (pointer == 0 || !AllocationCategoryCheckOn()) [[likely]]
    return true;
  return category_check_detail::CheckCategory(pointer, block, category);
}

// The category the check noted for a live block at `pointer`, if any.
std::optional<uint32_t> NotedAllocationCategory(uint32_t pointer);
// Every refused release since the last call, oldest first.
std::vector<CategoryMismatch> TakeCategoryMismatches();

}  // namespace tavo::online::core_runtime
