// Small routines between the animation code and the sound engine: a random number up to a bound
// for the sound engine's playback objects and a method that answers 0.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>

#include "motion/animation/sound_glue_api.h"

namespace tavo::motion::animation {

inline constexpr uint32_t kRandomMax = 32767;

uint32_t RandomUpTo(uint32_t n) {
  vdk::guest::Enter(kRandomScaled);
  const uint32_t r = static_cast<uint32_t>(vdk::crt::Rand());
  return (r * n) / kRandomMax;
}
VDK_GUEST_FUNCTION(kRandomScaled, RandomUpTo);

uint32_t ReturnZero() {
  vdk::guest::Enter<"ReturnZero">();
  return 0;
}

}  // namespace tavo::motion::animation
