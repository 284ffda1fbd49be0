// The gate the object model and the script built-ins consult before they release script memory:
// in this game it always allows it (answers 1).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"

namespace tavo::engine::game {

uint8_t AlwaysTrue() {
  vdk::guest::Enter(kAlwaysTrue);
  return 1;
}
VDK_GUEST_FUNCTION(kAlwaysTrue, AlwaysTrue);

}  // namespace tavo::engine::game
