// The hooks through which the sound framework drives the back end.
#include <vdk/guest/guest.h>

#include "sound/backend/audio_engine_api.h"
#include "sound/backend/backend_hooks_api.h"
#include "sound/backend/stream_buffers_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/output/sound_timers_api.h"

namespace tavo::sound::backend {

namespace {

void SoundBackEndUpdateHook() {
  vdk::guest::Enter(kSoundBackEndUpdateHook);
  PumpSoundStreamBuffers();
  SoundBackendNoOp();
  playback::kSoundTimerRunDue();
}
VDK_GUEST_FUNCTION(kSoundBackEndUpdateHook, SoundBackEndUpdateHook);

}  // namespace

uint32_t SoundBackEndShutdownHook() {
  vdk::guest::Enter<"SoundBackEndShutdownHook">();
  // The engine side goes down first: SoundBackendShutdown waits for the mixer thread to stop, and
  // a critical section must not be destroyed while a thread may still enter it.
  SoundBackendShutdown();
  kSoundBackEndLockDestroy();
  return playback::SoundReturnTrueB();
}

// Unlike the update hook it leaves the timers alone, so extra calls between updates fire no sound
// timer.
void SoundBackEndProcessHook() {
  vdk::guest::Enter<"SoundBackEndProcessHook">();
  PumpSoundStreamBuffers();
}

}  // namespace tavo::sound::backend
