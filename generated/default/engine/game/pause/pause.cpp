// Pausing and resuming the game. Neither looks at the pause flag first: callers keep them paired,
// and each pause nests one more sound pause that only its resume pops.
#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/pause/pause_records.h"
#include "engine/scene/scene_records.h"
#include "frontend/menus/menus_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {

void PauseGame() {
  vdk::guest::Enter(kPauseGame);
  kEngineStateBlock->pause_byte = 1;
  *kSavedTransformStamp = int32_t{*scene::kGlobalUpdateStamp};
  tavo::frontend::menus::kPauseGameClock();
  tavo::sound::api::kPushSoundPause();
}
VDK_GUEST_FUNCTION(kPauseGame, PauseGame);

void ResumeGame() {
  vdk::guest::Enter(kResumeGame);
  kEngineStateBlock->pause_byte = 0;
  *scene::kGlobalUpdateStamp = int32_t{*kSavedTransformStamp};
  tavo::frontend::menus::kResumeGameClock();
  tavo::sound::api::kPopSoundPause();
}
VDK_GUEST_FUNCTION(kResumeGame, ResumeGame);

uint8_t GetSecondPauseState() {
  vdk::guest::Enter(kGetSecondPauseState);
  return kEngineStateBlock->second_pause_state;
}
VDK_GUEST_FUNCTION(kGetSecondPauseState, GetSecondPauseState);

void SetSecondPauseState(uint32_t value) {
  vdk::guest::Enter(kSetSecondPauseState);
  kEngineStateBlock->second_pause_state = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kSetSecondPauseState, SetSecondPauseState);

uint8_t GetEngineModeByte() {
  vdk::guest::Enter(kGetEngineModeByte);
  return kEngineStateBlock->engine_mode;
}
VDK_GUEST_FUNCTION(kGetEngineModeByte, GetEngineModeByte);

}  // namespace tavo::engine::game
