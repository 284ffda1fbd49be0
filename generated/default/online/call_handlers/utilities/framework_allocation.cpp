// Allocation with an explicit category through the current framework allocator.
#include "online/call_handlers/utilities/framework_allocation.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"

namespace tavo::online::call_handlers {

// Forwards allocation and release to the framework allocator that is current at the moment of each
// call, so callers need not hold an allocator object.
uint32_t AllocateWithCategory(uint32_t size, uint32_t category) {
  vdk::guest::Enter<"AllocateWithCategory">();
  // The 0 after the missing source file is the line number; the category comes last.
  return core_runtime::FrameworkAlloc(core_runtime::CurrentFrameworkAllocator(), size,
                                      core_runtime::kNoSourceFile, 0, category);
}

// `file` and `line` are handed on unchanged as guest words.
uint32_t AllocateWithSource(uint32_t size, uint32_t file, uint32_t line, uint32_t category) {
  vdk::guest::Enter<"AllocateWithSource">();
  return core_runtime::FrameworkAlloc(core_runtime::CurrentFrameworkAllocator(), size, file, line,
                                      category);
}

void FreeWithCategory(uint32_t block, uint32_t category) {
  vdk::guest::Enter<"FreeWithCategory">();
  // The allocator is looked up again here, not remembered from the allocation.
  core_runtime::FrameworkFree(core_runtime::CurrentFrameworkAllocator(), block, category);
}

}  // namespace tavo::online::call_handlers
