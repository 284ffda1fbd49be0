// Stand-ins that let this code link until the owners' functions are in place.
#include "online/core_runtime/pending_f.h"

#include <cstdlib>

namespace tavo::online::core_runtime {

[[gnu::weak]] void ReleaseSharedService() {
  std::abort();
}

}  // namespace tavo::online::core_runtime
