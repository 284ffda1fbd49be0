// The game entry module: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// ---- Text-to-number conversions -----------------------------------------------------------

// The C runtime's base-10 text-to-integer conversion of the text (leading white space, a sign,
// digits up to the first other character; saturated; 0 without digits or for a null text).
inline constexpr vdk::guest::Entry<0x82101CB0, int32_t(uint32_t text)> kParseDecimalInt;
// The C runtime's text-to-double conversion of the text rounded to single precision (0 without
// a number or for a null text).
inline constexpr vdk::guest::Entry<0x82101CD8, float(uint32_t text)> kParseFloat;

}  // namespace tavo::engine::game
