// The sound scale setting, set from a percentage.
#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"

namespace tavo::sound::api {

void SetSoundScalePercent(int32_t percent) {
  vdk::guest::Enter<"SetSoundScalePercent">();
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  *kSoundScaleSetting = static_cast<float>(percent) * kSoundScaleFactor;
}

}  // namespace tavo::sound::api
