// Addresses scripts supply, read only where guest memory is.
#pragma once

#include <cstdint>

namespace tavo::script::queries {

// True when size bytes from address are guest memory; otherwise the address (0 included) is
// reported as script error 76.
bool ScriptAddressReadable(uint32_t address, uint32_t size);

// A control record a script names: a record of the control table passes; 0 stays 0 (no
// control); any other address is reported as script error 76 and read as 0.
uint32_t ScriptControl(uint32_t control);
// A path point is a position record: a vector and its radius.
inline constexpr uint32_t kPathPointSize = 16;
// True when the three path points are guest memory; the first that is not is reported (76).
inline bool PointsReadable(uint32_t a, uint32_t b, uint32_t c) {
  return ScriptAddressReadable(a, kPathPointSize) && ScriptAddressReadable(b, kPathPointSize) &&
         ScriptAddressReadable(c, kPathPointSize);
}

}  // namespace tavo::script::queries
