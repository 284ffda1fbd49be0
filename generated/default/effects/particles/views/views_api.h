// The effects drawing pass of the views other than the first: everything the effect system shows,
// drawn without advancing it, the particles grouped by the draw key the stepping pass gave them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// view is the view's camera transform (not inverted). Also DrawEffectsForView, DrawEffectsOnly.
inline constexpr vdk::guest::Entry<0x821947E0, void(uint32_t view)> kDrawEffectsPass;
inline constexpr auto kDrawEffectsForView = kDrawEffectsPass;
inline constexpr auto kDrawEffectsOnly = kDrawEffectsPass;

}  // namespace tavo::effects::particles
