// Stand-ins that let this code link until the owners' functions are in place.
#include "online/strings/pending_f.h"

#include <cstdlib>

namespace tavo::online::strings {

[[gnu::weak]] uint32_t RateMeterStatistic(uint32_t /*meter*/, uint32_t /*kind*/) {
  std::abort();
}

}  // namespace tavo::online::strings
