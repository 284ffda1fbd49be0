// The game's half-float widening, for the image's function tables that point at it.
#pragma once

#include <cstdint>

namespace tavo::frontend::menus {

// Bit 15 the sign, a nonzero exponent rebiased by 112 (an exponent of 0 stays 0, with the
// mantissa moved as it is), the ten mantissa bits to bits 13..22. Exponent 31 is an ordinary
// finite exponent: 0x7C00 widens to 65536.
float HalfToFloat(uint16_t half);

}  // namespace tavo::frontend::menus
