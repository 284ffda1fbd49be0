// The game's hook at the start of an audio processing pass: the game clock's reading, kept for
// the game's timing.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_time.h>

#include "engine/objects/objects_sound_api.h"
#include "engine/objects/objects_sound_records.h"

namespace tavo::engine::objects {

void GameAudioPassHook(uint32_t /*callback*/, uint32_t /*bytes_required*/) {
  vdk::guest::Enter<"GameAudioPassHook">();
  vdk::kernel::QueryPerformanceCounter(kAudioPassClockReading);
}

}  // namespace tavo::engine::objects
