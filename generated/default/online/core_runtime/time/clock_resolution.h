// The resolution of the framework's clock: framework time counts milliseconds.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Writes 1000 (ticks per second) as a 64-bit value.
void ClockTicksPerSecond(uint32_t result);

}  // namespace tavo::online::core_runtime
