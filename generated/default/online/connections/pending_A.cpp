/*
 * Supplies a weak WaitForAnyEvent that aborts when called; a strong definition linked into the
 * program takes its place.
 */
#include "online/connections/pending_A.h"

#include <cstdlib>

namespace tavo::online::serialisation {
[[gnu::weak]] bool WaitForAnyEvent(uint32_t, uint32_t, uint32_t) { std::abort(); }
}  // namespace tavo::online::serialisation
