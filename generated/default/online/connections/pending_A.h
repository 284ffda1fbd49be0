// Operations of other layers this layer's core and scheduler call before their owners' code is
// on the integration branch (stand-ins in pending_A.cpp).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {
// Share C, 47.102: gives back the slot that holds `record` (its event reset, the record freed).
void EventSlotRelease(uint32_t table, uint32_t record);
// Share C, 47.102: closes the table's events and frees its arrays and its lock's section.
void DestroyEventObject(uint32_t table);
}  // namespace tavo::online::core_runtime

namespace tavo::online::serialisation {
// Share D, 48.264: waits for one event of the set, resets it and stores its entry at `out`; true
// when an entry was signalled (0xE000000C on time-out, 0xE0000002 on failure).
bool WaitForAnyEvent(uint32_t set, uint32_t timeout_ms, uint32_t out);
}  // namespace tavo::online::serialisation
