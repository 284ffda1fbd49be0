// Element arrays of the spark burst and fountain kinds in the effect heap.
#include "effects/classes/kinds/fountain/element_arrays.h"

#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

namespace tavo::effects::classes {

uint32_t AllocElementArray(uint32_t count, uint32_t stride) {
  const uint64_t size = static_cast<uint64_t>(count) * stride;
  if (size > kEffectObjectMaxSize) return 0;
  return kAllocEffectObject(static_cast<uint32_t>(size));
}

uint32_t HeldElementCount(uint32_t handle, uint32_t stride) {
  if (handle == 0 || stride == 0) return 0;
  // The registry is the authority on a block's size (the header inside the region is not).
  const uint32_t count = std::min<uint32_t>(*kEffectBlockCount, kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    const EffectBlockEntry& entry = kEffectBlockEntries[i];
    if (entry.handle != handle) continue;
    const uint32_t size = entry.size;
    return size > kEffectBlockHeaderSize ? (size - kEffectBlockHeaderSize) / stride : 0;
  }
  return 0;
}

}  // namespace tavo::effects::classes
