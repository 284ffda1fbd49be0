// Operations of the connections layer this layer calls before their definitions land.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// Share A (the framework core): the guest address of the core's master lock.
uint32_t MasterLock(uint32_t core);
// Share A (the framework core): the core's instanceNumber field.
uint32_t CoreInstanceNumber(uint32_t core);

}  // namespace tavo::online::connections
