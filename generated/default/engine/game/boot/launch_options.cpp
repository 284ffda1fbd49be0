// The launch options the game's code tests.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"

namespace tavo::engine::game {

uint32_t TestLaunchOption(uint32_t mask) {
  vdk::guest::Enter<"TestLaunchOption">();
  return (*kLaunchOptionWord & mask) != 0 ? 1 : 0;
}

}  // namespace tavo::engine::game
