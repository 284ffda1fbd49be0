// The game entry module's text-to-number conversions.
#include <vdkruntime/crt/convert.h>

#include "engine/game/game_api.h"

namespace tavo::engine::game {

// A null text takes the C runtime's invalid-parameter path, which gives 0.
int32_t ParseDecimalInt(uint32_t text) {
  vdk::guest::Enter(kParseDecimalInt);
  if (text == 0) return 0;
  return vdk::crt::Strtol(text, 0, 10);
}
VDK_GUEST_FUNCTION(kParseDecimalInt, ParseDecimalInt);

float ParseFloat(uint32_t text) {
  vdk::guest::Enter(kParseFloat);
  if (text == 0) return 0.0f;
  return static_cast<float>(vdk::crt::Strtod(text, 0));
}
VDK_GUEST_FUNCTION(kParseFloat, ParseFloat);

}  // namespace tavo::engine::game
