// Conversions between a logarithmic integer level and a linear gain, and a natural logarithm.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "sound/backend/level_conversions_api.h"

namespace tavo::sound::backend {

float SoundLevelToGain(int32_t level) {
  vdk::guest::Enter<"SoundLevelToGain">();
  const float scaled = static_cast<float>(level) * kLevelToGainScale;
  return static_cast<float>(vdk::crt::Exp(scaled));
}

int32_t SoundGainToLevel(float gain) {
  vdk::guest::Enter<"SoundGainToLevel">();
  const float logarithm = static_cast<float>(vdk::crt::Log(gain));
  const float scaled = kGainToLevelScale * logarithm;
  return vdk::ppc::ConvertToInt32TowardZero(scaled);
}

float SoundNaturalLog(float x) {
  vdk::guest::Enter<"SoundNaturalLog">();
  return static_cast<float>(vdk::crt::Log(x));
}

}  // namespace tavo::sound::backend
