// Entries of other shares and subsystems the drawing pass of the other views calls, declared here
// until their owners' headers have them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

// The strip points and the trail triangles (kDrawEffectStrips, kDrawEffectTrails).
#include "effects/particles/trails/trails_api.h"

namespace tavo::effects::particles {

// Share D, DrawFadeEffectList: the fade list's entries that are still visible.
inline constexpr vdk::guest::Entry<0x8218B938, void(uint32_t view)> kDrawFadeEffectList;
// engine/game, IsGamePaused and IsEngineHeld (the hold byte +0x1B3A): answers in the low byte.
inline constexpr vdk::guest::Entry<0x82102528, uint8_t()> kIsGamePaused;
inline constexpr vdk::guest::Entry<0x820FFBE0, uint8_t()> kIsEngineHeld;

}  // namespace tavo::effects::particles
