// The sound engine's state words the script built-ins read, and the query whether a sound event
// record's target plays.
#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "sound/api/sound_api.h"

namespace tavo::sound::api {
namespace {

// The event record's sound reference (a word holding a sound reference record's address).
inline constexpr uint32_t kEventTargetOffset = 48;

}  // namespace

// Every voice of every registered instance is asked whether it plays the target; the instance
// registry and its voices belong to the playback layer, which registers none yet, so a record
// whose target resolves is answered not playing. The record's address comes from a script: one
// whose target word cannot be read is no record either.
uint8_t IsSoundEventPlaying(uint32_t event) {
  vdk::guest::Enter<"IsSoundEventPlaying">();
  if (event == 0xFFFFFFFFu || event == 0) return 0;
  uint8_t word[4];
  if (!vdk::memory::TryReadGuest(vdk::guest::Base(), event + kEventTargetOffset, word, sizeof word))
    return 0;
  const uint32_t target = kSoundHandleGetTarget(event + kEventTargetOffset);
  if (target == 0) return 0;
  return 0;
}

}  // namespace tavo::sound::api
