// Entries of the animation layer that the event track's readers call and whose builders declare
// them elsewhere; joined with their owners' headers when those land.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// Evaluates the object's animation for the current time (both skip arguments 0 for a full
// update); result 1.
inline constexpr vdk::guest::Entry<0x8211C1A0, uint32_t(uint32_t node, uint32_t skip_pose,
                                                        uint32_t skip_post_steps)>
    kEvaluateObjectAnimation;

}  // namespace tavo::motion::animation
