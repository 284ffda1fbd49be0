// The count rule of the count emitters.
#include "effects/particles/emitters/pattern/pattern_emitters_api.h"

#include <vdk/ppc/fpu.h>

namespace tavo::effects::particles {

// The scale truncated toward zero. A scale below 1.0 or NaN makes nothing; a scale of a pool's
// worth or more (infinity included) makes a pool's worth: more would only overwrite the
// particles the same call has just made, and a wrapped 32-bit count would run for billions of
// particles.
uint32_t EmitterCount(float scale) {
  if (!(scale >= 1.0f)) return 0;
  if (scale >= static_cast<float>(kMaxEmitterCount)) return kMaxEmitterCount;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(scale));
}

}  // namespace tavo::effects::particles
