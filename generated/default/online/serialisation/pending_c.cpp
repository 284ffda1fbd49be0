// Stand-ins until the connections layer's definitions land.
#include "online/serialisation/pending_c.h"

#include <cstdlib>

namespace tavo::online::connections {

[[gnu::weak]] uint32_t MasterLock(uint32_t /*core*/) {
  std::abort();
}
[[gnu::weak]] uint32_t CoreInstanceNumber(uint32_t /*core*/) {
  std::abort();
}

}  // namespace tavo::online::connections
