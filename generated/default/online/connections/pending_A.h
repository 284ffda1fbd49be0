// Operations of other layers this layer's core and scheduler call before their owners' code is
// on the integration branch (stand-ins in pending_A.cpp).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {
// Share D, 48.264: waits for one event of the set, resets it and stores its entry at `out`; true
// when an entry was signalled (0xE000000C on time-out, 0xE0000002 on failure).
bool WaitForAnyEvent(uint32_t set, uint32_t timeout_ms, uint32_t out);
}  // namespace tavo::online::serialisation
