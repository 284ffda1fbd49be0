// The general allocator: the C runtime's malloc and free with a one-word header that holds the
// block's size in words, header included.
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

vdk::be_u32& HeaderOf(uint32_t block) {
  return vdk::guest::At<vdk::be_u32>(block - kChunkHeaderBytes);
}

// The largest rounded size whose block (size and header) still has a 32-bit size.
constexpr uint64_t kLargestGeneralSize = 0xFFFFFFFFull - 3 - kChunkHeaderBytes;

}  // namespace

uint32_t GeneralAlloc(uint32_t size) {
  vdk::guest::Enter<"GeneralAlloc">();
  if (size == 0) return 0;
  HeapLockScope lock;
  const uint64_t rounded = RoundUp(size, 4);
  // A size near 4 GB cannot be had; it must not wrap into a small block.
  const uint32_t address =
      rounded <= kLargestGeneralSize
          ? vdk::crt::Malloc(static_cast<uint32_t>(rounded) + kChunkHeaderBytes)
          : 0;
  if (address % 4 != 0) RaiseHeapError(kMisalignedGeneralBlock);
  if (address == 0) {
    RaiseHeapError(kGeneralOutOfMemory);
    return 0;
  }
  vdk::guest::At<vdk::be_u32>(address) = static_cast<uint32_t>((rounded + kChunkHeaderBytes) / 4);
  return address + kChunkHeaderBytes;
}

void GeneralFree(uint32_t block) {
  vdk::guest::Enter<"GeneralFree">();
  if (block == 0) return;
  HeapLockScope lock;
  vdk::crt::Free(block - kChunkHeaderBytes);
}

uint32_t GeneralResize(uint32_t block, uint32_t size, uint8_t /*slot*/) {
  vdk::guest::Enter<"GeneralResize">();
  HeapLockScope lock;
  if (size == 0) {
    GeneralFree(block);
    return 0;
  }
  // A null block has no header to read: it resizes from nothing.
  if (block == 0) return GeneralAlloc(size);
  const uint64_t words = WordsFor(size);
  const uint32_t header = HeaderOf(block);
  if (header == words + 1) return block;
  const bool shrinking = header > words + 1;
  const uint32_t fresh = words * 4 <= kLargestGeneralSize
                             ? GeneralAlloc(static_cast<uint32_t>(words * 4))
                             : (RaiseHeapError(kGeneralOutOfMemory), 0u);
  // The new block could not be had (code 32 is recorded): the old one stays as it was.
  if (fresh == 0) return 0;
  const uint32_t copy = shrinking ? static_cast<uint32_t>(words * 4) : (header - 1) * 4;
  vdk::crt::Memcpy(fresh, block, copy);
  GeneralFree(block);
  return fresh;
}

uint32_t GeneralBlockBytes(uint32_t block) {
  vdk::guest::Enter<"GeneralBlockBytes">();
  return block != 0 ? HeaderOf(block) * 4 : 0;
}

}  // namespace tavo::engine::memory
