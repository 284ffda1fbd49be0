// The graphics devices that exist, for host-side observers (a draw-log writer) that are handed a
// frame but not the device it came from.
#pragma once

#include <cstdint>
#include <vector>

namespace vdk::graphics {

// The guest addresses of the live devices, in slot order.
std::vector<uint32_t> LiveDevices();

}  // namespace vdk::graphics
