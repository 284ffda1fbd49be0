// StatisticsLock: the one process-wide lock (a CriticalSectionObject) that guards every rate
// meter and the meter registry; nothing else is taken inside it. Made in guest memory on first
// use in a framework generation.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The lock object's guest address; 0 (logged) when guest memory refused it.
uint32_t StatisticsLockAddress();

}  // namespace tavo::online::core_runtime
