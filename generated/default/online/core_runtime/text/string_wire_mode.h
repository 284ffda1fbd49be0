// The string marshalling's wire mode and its lock byte (1 and 0 at start and after a framework
// reset).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The string marshalling's wire mode (1 at start), changed unless its lock byte is set.
void SetStringWireMode(uint32_t mode);
uint32_t GetStringWireMode();
void SetStringWireModeLock(uint8_t locked);

}  // namespace tavo::online::core_runtime
