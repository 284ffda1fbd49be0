// Small routines between the animation code and the sound engine: a random number up to a bound
// for the sound engine's playback objects, a method that answers 0 and the sound engine's step of
// the teardown at quit.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>

#include "motion/animation/sound/sound_glue_api.h"
#include "sound/playback/output/output_services_api.h"

namespace tavo::motion::animation {

inline constexpr uint32_t kRandomMax = 32767;
inline constexpr uint32_t kShutDownStepAnswer = 3;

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

uint32_t ShutDownSoundStep() {
  vdk::guest::Enter(kShutDownSoundStep);
  sound::playback::SoundOutputStop();
  return kShutDownStepAnswer;
}
VDK_GUEST_FUNCTION(kShutDownSoundStep, ShutDownSoundStep);

}  // namespace tavo::motion::animation
