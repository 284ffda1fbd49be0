// The memory of the framework's libraries, libcurl and zlib, taken from the framework allocator.
//
// libcurl blocks (CurlBlock): a framework block of category 10 holding the requested size in a
// word in front of the bytes libcurl uses. zlib's blocks are the zero-filled sized blocks of
// FrameworkMalloc (category 1). The guest-level functions here take and give guest addresses;
// InstallCurlMemoryFunctions hands libcurl host adapters of them, which run on whatever thread
// libcurl calls from (with a guest thread of its own when the thread has none) and translate
// between libcurl's host pointers and the guest addresses of the blocks. libcurl's blocks may
// hold login texts: they are wiped when released.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The line the libcurl blocks are allocated with (the hooks see it).
inline constexpr uint32_t kCurlBlockLine = 86;

// A CurlBlock of n bytes, not cleared; 0 when the allocator gives nothing or n leaves no room for
// the size word.
uint32_t CurlMalloc(uint32_t n);
// A zero-filled CurlBlock of count x size bytes; 0 when the product does not fit in 32 bits.
uint32_t CurlCalloc(uint32_t count, uint32_t size);
// A CurlBlock holding a copy of the guest text with its NUL (size: the length plus 1).
uint32_t CurlStrdup(uint32_t text);
// A fresh CurlBlock of n bytes holding the first min(n, old size) bytes of p's block, which is
// then released. p = 0 allocates; on failure 0 is returned and p's block is kept.
uint32_t CurlRealloc(uint32_t p, uint32_t n);
// Wipes and releases a CurlBlock; 0 is ignored.
void CurlFree(uint32_t p);

// zlib's allocation function: a zero-filled sized block of items x size bytes; 0 for 0 items or
// size, or a product that does not fit in 32 bits. The opaque word is not used.
uint32_t ZlibAllocCallback(uint32_t opaque, uint32_t items, uint32_t size);
// zlib's release function: FrameworkMallocFree of the pointer; 0 is ignored.
void ZlibReleaseCallback(uint32_t context, uint32_t pointer);

// curl_global_init_mem with the five functions (its result ignored); returns `object`. While
// they are installed a further call does nothing, so one ReleaseCurlMemoryFunctions balances it.
uint32_t InstallCurlMemoryFunctions(uint32_t object);
// The same call, made only once in the process (in each framework generation in tests): true
// once libcurl is set up with the functions. A refused set-up is logged and tried again by the
// next call; a successful one makes later calls do nothing.
bool EnsureCurlMemoryFunctions();
// libcurl's global clean-up, and libcurl's memory back on the host heap: the HTTP layer's
// shutdown, after every libcurl handle is closed (a framework reset makes it too). Nothing
// when the functions were not installed.
void ReleaseCurlMemoryFunctions();
// True while libcurl's memory comes from the framework allocator.
bool CurlMemoryFunctionsInstalled();

}  // namespace tavo::online::core_runtime
