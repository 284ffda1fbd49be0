// Weak stand-ins of the operations pending_b.h declares; their owners' code replaces them.
#include "online/strings/pending_b.h"

#include <cstdlib>

namespace tavo::online::strings {

[[gnu::weak]] uint8_t SinkReceive(uint32_t, uint32_t, uint32_t) {
  std::abort();
}

}  // namespace tavo::online::strings

namespace tavo::online::core_runtime {

[[gnu::weak]] uint32_t DeliverDatagram(uint32_t, uint32_t, uint32_t) {
  std::abort();
}

}  // namespace tavo::online::core_runtime
