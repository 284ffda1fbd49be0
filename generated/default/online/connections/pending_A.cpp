#include "online/connections/pending_A.h"

#include <cstdlib>

namespace tavo::online::core_runtime {
[[gnu::weak]] void EventSlotRelease(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void DestroyEventObject(uint32_t) { std::abort(); }
}  // namespace tavo::online::core_runtime

namespace tavo::online::serialisation {
[[gnu::weak]] bool WaitForAnyEvent(uint32_t, uint32_t, uint32_t) { std::abort(); }
}  // namespace tavo::online::serialisation
