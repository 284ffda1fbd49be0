// The C runtime's allocation routines as guest-callable typed cores over the process heap:
// malloc, free, realloc, calloc, _msize, the aligned variants and the C++ operators new and
// delete. Each takes and returns guest addresses; the C runtime's registration gives them their
// guest entries. An invalid free is logged on "heap" with the caller's return address (the LR of
// the guest call) and changes nothing; a failed realloc returns 0 and keeps the old block.
#pragma once

#include <cstdint>

namespace vdk::crt {

uint32_t Malloc(uint32_t size);
void Free(uint32_t address);
uint32_t Realloc(uint32_t address, uint32_t size);
uint32_t Calloc(uint32_t count, uint32_t size);
// The requested size of a live block; 0 for anything else.
uint32_t MemSize(uint32_t address);
// A block aligned to alignment (a power of two; 0 on any other value), freed with AlignedFree.
uint32_t AlignedMalloc(uint32_t size, uint32_t alignment);
void AlignedFree(uint32_t address);

// operator new and new[]: 0 (logged) when the heap has no room; the console's C++ runtime is
// built without exceptions from its allocator.
uint32_t OperatorNew(uint32_t size);
uint32_t OperatorNewArray(uint32_t size);
void OperatorDelete(uint32_t address);
void OperatorDeleteArray(uint32_t address);

}  // namespace vdk::crt
