// The heap's own helpers shared by its files.
#pragma once

#include <cstdint>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes {

// The heap's guest functions, for direct calls inside the heap (others call the Entry constants of
// heap_api.h).
uint32_t AllocEffectObject(uint32_t size);
uint32_t ResolveEffectHandle(uint32_t handle);
void FreeEffectObject(uint32_t handle);
void CompactEffectHeap();
void ResetEffectHeap();
void CopyWordsForward(uint32_t destination, uint32_t source, uint32_t bytes);

}  // namespace tavo::effects::classes

namespace tavo::effects::classes::heap_detail {

// The counts as far as the tables reach: a stored count above a table's capacity is walked only
// to the capacity.
uint32_t BoundedBlockCount();
uint32_t BoundedFreeRangeCount();

// True when size bytes from address lie inside the heap region.
constexpr bool LiesInRegion(uint32_t address, uint32_t size) {
  return address >= kEffectHeapStart && address <= kEffectHeapEnd &&
         size <= kEffectHeapEnd - address;
}

// True when the entry describes a block the heap could have made: 16-aligned from the region
// start, at least a header long, a multiple of 16, inside the region.
constexpr bool IsSoundBlock(uint32_t block, uint32_t size) {
  return LiesInRegion(block, size) && (block - kEffectHeapStart) % kEffectBlockAlign == 0 &&
         size >= kEffectBlockHeaderSize && size % kEffectBlockAlign == 0;
}

// The moving mode's step, run at the end of every allocation and free while the mode is on.
void MoveEveryEffectBlock();

}  // namespace tavo::effects::classes::heap_detail
