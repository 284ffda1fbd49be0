// The globals of the facing, turning and launch built-ins.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

// Non-zero: a launch's upward speed is raised to reach a higher apex (the horizontal speeds are
// those of the lower one).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchLiftWord{0x829A3E20};

}  // namespace tavo::script::queries
