// Weak stand-ins for operations of other shares that are not in place yet.
#include "online/serialisation/pending_e.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] bool JoinThread(uint32_t, uint32_t) {
  std::abort();
}

}  // namespace tavo::online::shared_objects
