// Stand-ins for other shares' functions until their code is in (pending_e.h).
#include "online/serialisation/pending_e.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] uint32_t PooledBufferFromHexText(uint32_t, uint32_t) {
  std::abort();
}
[[gnu::weak]] bool PooledBufferVerifyChecksum(uint32_t, uint8_t) {
  std::abort();
}
[[gnu::weak]] void PooledBufferAppendChecksum(uint32_t, uint8_t) {
  std::abort();
}

}  // namespace tavo::online::shared_objects

namespace tavo::online::serialisation {

[[gnu::weak]] std::array<uint8_t, 5> DefaultKeyValue() {
  std::abort();
}

}  // namespace tavo::online::serialisation
