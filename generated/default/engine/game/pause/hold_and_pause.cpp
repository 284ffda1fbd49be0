// The readers of the engine state block's pause byte and hold byte.
#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"

namespace tavo::engine::game {

uint8_t IsEngineHeld() {
  vdk::guest::Enter(kIsEngineHeld);
  return *kScriptPauseFlag;
}
VDK_GUEST_FUNCTION(kIsEngineHeld, IsEngineHeld);

uint8_t IsGamePaused() {
  vdk::guest::Enter(kIsGamePaused);
  return *kPauseByte;
}
VDK_GUEST_FUNCTION(kIsGamePaused, IsGamePaused);

}  // namespace tavo::engine::game
