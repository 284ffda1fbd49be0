// Weak stand-ins of the functions pending_e.h declares; the owners' definitions replace them.
#include "online/collections/pending_e.h"

#include <cstdlib>

namespace tavo::online::strings {

[[gnu::weak]] void ReleaseStartTimeRecord() {
  std::abort();
}

}  // namespace tavo::online::strings
