// The game's listener calls, over the playback layer's registry of game-driven listeners.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"
#include "sound/playback/listeners/game_listeners_api.h"

namespace tavo::sound::api {
namespace {

// Hands back the registry's result unchanged, so the -1 of a failed creation reaches the game as
// it is and must be told apart from an id.
int32_t CreateSoundListener() {
  vdk::guest::Enter(kCreateSoundListener);
  return playback::kSoundGameListenerCreate(playback::kGetSoundGameListenerRegistry());
}
VDK_GUEST_FUNCTION(kCreateSoundListener, CreateSoundListener);

// Takes an id that CreateSoundListener returned; with no result, the caller cannot tell an unknown
// id from a destroyed listener.
void DestroySoundListener(int32_t id) {
  vdk::guest::Enter(kDestroySoundListener);
  playback::kSoundGameListenerDestroy(playback::kGetSoundGameListenerRegistry(), id);
}
VDK_GUEST_FUNCTION(kDestroySoundListener, DestroySoundListener);

// Takes no listener id: the table goes to the registry as a whole, and its 1 or 0 is passed on.
uint32_t SetSoundListenerRecord(uint32_t table) {
  vdk::guest::Enter(kSetSoundListenerRecord);
  return playback::kSetSoundGameListenerCallbacks(playback::kGetSoundGameListenerRegistry(), table);
}
VDK_GUEST_FUNCTION(kSetSoundListenerRecord, SetSoundListenerRecord);

}  // namespace
}  // namespace tavo::sound::api
