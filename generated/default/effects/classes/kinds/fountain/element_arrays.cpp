// Element arrays of the spark burst and fountain kinds in the effect heap.
#include "effects/classes/kinds/fountain/element_arrays.h"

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
  return EffectObjectDataSize(handle) / stride;
}

}  // namespace tavo::effects::classes
