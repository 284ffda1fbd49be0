/*
 * Defines two weak named object group functions that abort the process unless strong definitions
 * are linked.
 */
#include "online/shared_objects/pending_h.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] uint32_t NamedObjectGroupTable() {
  std::abort();
}

[[gnu::weak]] void NamedObjectGroupReleaseAll(uint32_t) {
  std::abort();
}

}  // namespace tavo::online::shared_objects
