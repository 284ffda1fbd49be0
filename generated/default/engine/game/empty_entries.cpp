// Empty routines of the game's entry code that other subsystems call.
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

}  // namespace tavo::engine::game
