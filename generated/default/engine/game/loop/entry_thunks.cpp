// Entry thunks of the game entry module: each forwards to its routine through the function table
// and passes its result on.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "frontend/services/services_api.h"

namespace tavo::engine::game {

// The thunk announces its own entry, and the level loop's routine then announces its own in turn.
// The caller gets that routine's 0 or 1 untouched: 1 for engine modes 2, 6 and 8, so a level that
// is only changing or restarting counts as ending too.
uint32_t IsLevelEndingEntry() {
  vdk::guest::Enter(kIsLevelEndingEntry);
  return kIsLevelEnding();
}
VDK_GUEST_FUNCTION(kIsLevelEndingEntry, IsLevelEndingEntry);

uint32_t IsEngineQuittingEntry() {
  vdk::guest::Enter(kIsEngineQuittingEntry);
  return kIsEngineQuitting();
}
VDK_GUEST_FUNCTION(kIsEngineQuittingEntry, IsEngineQuittingEntry);

// Works only in engine modes 2, 6 and 8; in the others the level end raises engine error 18.
void EndLevelEntry() {
  vdk::guest::Enter(kEndLevelEntry);
  kEndLevel();
}
VDK_GUEST_FUNCTION(kEndLevelEntry, EndLevelEntry);

void EndPlatformSessionEntry() {
  vdk::guest::Enter(kEndPlatformSessionEntry);
  frontend::services::kEndPlatformSession();
}
VDK_GUEST_FUNCTION(kEndPlatformSessionEntry, EndPlatformSessionEntry);

uint32_t InitPlatformServicesEntry() {
  vdk::guest::Enter(kInitPlatformServicesEntry);
  return frontend::services::kInitPlatformServices();
}
VDK_GUEST_FUNCTION(kInitPlatformServicesEntry, InitPlatformServicesEntry);

uint32_t SetUpDisplayEntry() {
  vdk::guest::Enter(kSetUpDisplayEntry);
  return kSetUpDisplay();
}
VDK_GUEST_FUNCTION(kSetUpDisplayEntry, SetUpDisplayEntry);

// The level set-up takes no argument and picks its work from the engine mode, so the mode must be
// set before this call.
void InitLevelEntry() {
  vdk::guest::Enter(kInitLevelEntry);
  kInitLevel();
}
VDK_GUEST_FUNCTION(kInitLevelEntry, InitLevelEntry);

}  // namespace tavo::engine::game
