// Stand-ins until the owners' code lands.
#include "online/shared_objects/pending_d.h"

#include <cstdlib>

namespace tavo::online::core_runtime {

[[gnu::weak]] void EventSlotRelease(uint32_t /*table*/, uint32_t /*registration*/) {
  std::abort();
}
[[gnu::weak]] void DestroyEventObject(uint32_t /*table*/) {
  std::abort();
}

}  // namespace tavo::online::core_runtime
