// Addresses scripts supply, read only where guest memory is.
#pragma once

#include <cstdint>

namespace tavo::script::queries {

// True when size bytes from address are guest memory; otherwise the address (0 included) is
// reported as script error 76.
bool ScriptAddressReadable(uint32_t address, uint32_t size);

}  // namespace tavo::script::queries
