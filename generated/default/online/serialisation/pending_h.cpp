/*
 * Gives KeyedNameLookup a weak body that aborts, so no caller mistakes it for a name that did not
 * match.
 */
#include "online/serialisation/pending_h.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] bool KeyedNameLookup(uint32_t, uint32_t, uint32_t, uint32_t) {
  std::abort();
}

}  // namespace tavo::online::serialisation
