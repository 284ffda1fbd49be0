// The framework allocator for code that holds no allocator object: FrameworkAlloc and
// FrameworkFree (core_runtime/allocation/framework_allocator.h) of the current allocator (made by
// the first call when there is none yet) with the caller's category. They add nothing to what
// FrameworkAlloc and FrameworkFree do. Length-prefixed array blocks (a u32 byte count, then the
// bytes; category 9) are strings::NewCountedArray8 and strings::FreeCountedArray
// (strings/text/framework_string.h).
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// `size` bytes of category `category` with no source file and line 0; 0 when refused.
uint32_t AllocateWithCategory(uint32_t size, uint32_t category);
// The same with the caller's source-file word and line.
uint32_t AllocateWithSource(uint32_t size, uint32_t file, uint32_t line, uint32_t category);
// The block back through the release function its header names; 0 is ignored.
void FreeWithCategory(uint32_t block, uint32_t category);

}  // namespace tavo::online::call_handlers
