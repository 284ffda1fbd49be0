// The engine lock's release and the remembered events.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"
#include "sound/framework/sound_locks_api.h"

namespace tavo::sound::api {

void SoundEngineLockRelease() {
  vdk::guest::Enter<"SoundEngineLockRelease">();
  const uint32_t lock = *kSoundEngineLockWord;
  if (lock != 0) framework::kSoundLockLeave(lock);
}

void ForgetRememberedEvent() {
  vdk::guest::Enter<"ForgetRememberedEvent">();
  *kRememberedEvent = 0;
  *kPendingRememberedEvent = 0;
}

}  // namespace tavo::sound::api
