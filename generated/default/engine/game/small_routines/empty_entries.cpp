// Empty routines of the game's entry code: those other subsystems call and those the console
// image reaches through its function pointers.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"

namespace tavo::engine::game {

void EmptyMarkerHook(uint32_t /*on*/, uint32_t /*marker*/, float /*f*/) {
  vdk::guest::Enter(kEmptyMarkerHook);
}
VDK_GUEST_FUNCTION(kEmptyMarkerHook, EmptyMarkerHook);

void EmptyOwnerHook(uint32_t /*owner_word*/) {
  vdk::guest::Enter(kEmptyOwnerHook);
}
VDK_GUEST_FUNCTION(kEmptyOwnerHook, EmptyOwnerHook);

// One body at every entry of the set; it touches no register, so r3 keeps the caller's value.
void EmptyRoutine() { vdk::guest::Enter(kEmptyRoutines); }
VDK_GUEST_FUNCTION(kEmptyRoutines, EmptyRoutine);

}  // namespace tavo::engine::game
