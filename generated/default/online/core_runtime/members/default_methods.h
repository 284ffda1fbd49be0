// Default method bodies of the framework's classes: nothing, zero, and the answer "not supported"
// of its optional result-returning operations.
#pragma once

#include <cstdint>

#include "online/foundation/results/members.h"

namespace tavo::online::core_runtime {

inline void NoOperationA() {}
inline void NoOperationB() {}
inline uint32_t ReturnZero() {
  return 0;
}

// {0x80050001, the framework's location, 27} at `out`, returned: the default of the framework's
// optional result-returning operations (the foundation's ResultStubFacility5, one routine).
inline uint32_t ReturnNotSupported(uint32_t out, uint32_t /*object*/) {
  foundation::ResultStubFacility5(out);
  return out;
}

}  // namespace tavo::online::core_runtime
