// Routines of the game entry module that return a constant: 0, -1 or 1.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"

namespace tavo::engine::game {

uint32_t ReturnZero() {
  vdk::guest::Enter(kZeroRoutines);
  return 0;
}
VDK_GUEST_FUNCTION(kZeroRoutines, ReturnZero);

int32_t ReturnMinusOne() {
  vdk::guest::Enter(kMinusOneRoutines);
  return -1;
}
VDK_GUEST_FUNCTION(kMinusOneRoutines, ReturnMinusOne);

uint32_t ReturnOne() {
  vdk::guest::Enter(kReturnOne);
  return 1;
}
VDK_GUEST_FUNCTION(kReturnOne, ReturnOne);

}  // namespace tavo::engine::game
