// Weak stand-ins for operations of other shares that are not in place yet.
#include "online/shared_objects/pending_e.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] void TraceLogAppend(uint32_t, uint32_t) {
  std::abort();
}

[[gnu::weak]] uint32_t CurrentTraceLog() {
  std::abort();
}

}  // namespace tavo::online::shared_objects
