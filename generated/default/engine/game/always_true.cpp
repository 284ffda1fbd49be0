// The game entry module's always-true answer.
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
