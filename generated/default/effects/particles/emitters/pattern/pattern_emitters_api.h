// The pattern emitters: each turns one effect request (position, direction, material handle,
// scale) into particles through the pool's spawn, drawing its random values in a fixed order.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// ---- The count rule

// Most particles one count emitter makes in a call: one pool's worth.
inline constexpr uint32_t kMaxEmitterCount = 800;
// The number of particles a count emitter makes for a scale: the scale truncated toward zero;
// 0 below 1.0 (negative values and NaN included), at most kMaxEmitterCount (infinity included).
uint32_t EmitterCount(float scale);

}  // namespace tavo::effects::particles
