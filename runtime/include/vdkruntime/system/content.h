// Storage devices and saved-game content: the device's data, the content listing, and mounting a content (writes staged and committed atomically).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

}  // namespace vdk::system
