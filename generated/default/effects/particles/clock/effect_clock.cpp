// The effect clock: the engine's time counter times the clock scale. While the scene frame
// driver draws, each reading also latches the counter; the first reading after the driver has
// stopped replays that latched value once and leaves the tick words as they are.
#include <vdk/guest/guest.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/core_internal.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace {

// Moves the tick words on by one reading and returns the counter as a float.
float ReadCounter() {
  *kEffectClockTicksPrevious = static_cast<uint32_t>(*kEffectClockTicks);
  const uint32_t ticks = *kEffectTimeCounter;
  *kEffectClockTicks = ticks;
  return static_cast<float>(ticks);
}

}  // namespace

float ComputeEffectTime() {
  vdk::guest::Enter(kComputeEffectTime);
  const float scale = *image::kImageFloat5DA0;
  if (*kSceneDriverActive == 1) {
    const float ticks = ReadCounter();
    *kEffectClockLatchSet = 1;
    *kEffectClockLatched = ticks;
    return ticks * scale;
  }
  if (*kEffectClockLatchSet == 1) {
    *kEffectClockLatchSet = 0;
    return *kEffectClockLatched * scale;
  }
  return ReadCounter() * scale;
}
VDK_GUEST_FUNCTION(kComputeEffectTime, ComputeEffectTime);

}  // namespace tavo::effects::particles
