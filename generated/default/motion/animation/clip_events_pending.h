// Entries of the animation layer the clip events call that are built beside them elsewhere in
// this folder; declared here until their own header declares them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// Stores the node into each record of its attachment list and updates that record, when the
// object's type flags have bit 0x2 or its decoded frame has extra entries.
inline constexpr vdk::guest::Entry<0x8211B5E8, void(uint32_t node)> kRefreshObjectAttachments;

}  // namespace tavo::motion::animation
