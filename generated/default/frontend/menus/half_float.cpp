// The game's half-float widening: the fields moved and the exponent rebiased, nothing more.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/half.h>

#include "frontend/menus/half_float_api.h"

namespace tavo::frontend::menus {

float HalfToFloat(uint16_t half) {
  vdk::guest::Enter<"HalfToFloat">();
  return vdk::half::RebiasToFloat(half);
}

}  // namespace tavo::frontend::menus
