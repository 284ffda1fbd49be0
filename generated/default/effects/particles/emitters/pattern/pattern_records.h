// Globals of the pattern emitters.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::effects::particles {

// The trail emitter's phase along its segment, kept in [0, 1) between calls; advanced by every
// trail request and never reset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTrailPhase{placed::kTrailPhase.first};

}  // namespace tavo::effects::particles
