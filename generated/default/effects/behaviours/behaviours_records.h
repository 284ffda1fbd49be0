// Effect behaviours: the globals other subsystems read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::effects::behaviours {

// The shader-parameter flicker counter: 0 in normal play. An effect sets it to 1; the per-frame
// effect pass then advances it each frame and puts it back to 0 when it reaches 10. While it is
// not 0 the object shader-parameter fill draws random values in place of its inputs.
inline constexpr vdk::GuestPtr<vdk::be_s8> kShaderParamFlickerCounter{
    placed::kShaderParamFlickerCounter.first};
static_assert(sizeof(vdk::be_s8) <= placed::kShaderParamFlickerCounter.size);

}  // namespace tavo::effects::behaviours
