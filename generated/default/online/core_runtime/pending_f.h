// Functions of other layers that this code calls before their owners' code is in place; each
// is declared with the signature its owner gives it.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Owner: the core runtime's shared service object (not yet built). Under the framework lock,
// reads the shared service object's reference count, releases one reference through its slot 2
// and clears the global reference when the count was 1 before the release.
void ReleaseSharedService();

}  // namespace tavo::online::core_runtime
