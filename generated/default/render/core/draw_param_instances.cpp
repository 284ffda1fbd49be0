// Small services of the render-parameter instances: packing a draw item's nonzero scalars, the
// shared scalar every instance fill reads, and the number of parameter vectors of an instance.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "render/core/draw_param_records.h"

namespace tavo::render::core {

uint32_t PackNonzeroFloats(uint32_t out, uint32_t capacity, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"PackNonzeroFloats">();
  uint32_t mask = 0;
  uint32_t packed = 0;
  const float unset = *image::kZero;
  for (uint32_t i = 0; i < count; ++i) {
    const float value = vdk::guest::At<vdk::be_f32>(source + 4 * i);
    // A NaN differs from every constant.
    if (!(value != unset)) continue;
    if (packed == capacity) break;
    vdk::guest::At<vdk::be_f32>(out + 4 * packed) = value;
    ++packed;
    if (i < 32) mask |= 1u << i;  // the mask has a bit for each of the first 32 floats
  }
  return mask;
}

void SetDrawParamScalar(float value) {
  vdk::guest::Enter<"SetDrawParamScalar">();
  *kDrawParamScalar = value;
}

uint32_t GetDrawParamVectorCount() {
  vdk::guest::Enter<"GetDrawParamVectorCount">();
  return kDrawParamVectorCount;
}

}  // namespace tavo::render::core
