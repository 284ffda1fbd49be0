// The shell burst's heap array: how many whole quads the object behind a handle really holds.
#pragma once

#include <cstdint>

namespace tavo::effects::classes::shell_burst {

// The number of 116-byte quads the registered object of handle holds (its block size less the
// header), or 0 when the handle is not registered. Counts read from the instance are bounded by
// it, so a forged count never walks past the array.
uint32_t QuadCapacity(uint32_t handle);

}  // namespace tavo::effects::classes::shell_burst
