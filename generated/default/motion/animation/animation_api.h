// Animation: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// Stores the four parameters of the marked-node pass (at 0x82885F98 .. 0x82885FA4).
inline constexpr vdk::guest::Entry<0x8211D700, void(uint32_t a, uint32_t b, uint32_t c, uint32_t d)>
    kStoreMarkedPassWords;

}  // namespace tavo::motion::animation
