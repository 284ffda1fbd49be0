// Entries of the subsystem that the motion steps call and that live in other folders of it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Share H (the rig's direction geometry), IsNearZeroVector: 1 when |x|, |y| and |z| of the three
// floats at v are each below the near-zero tolerance, else 0.
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t v)> kIsNearZeroVector;

}  // namespace tavo::motion::camera
