// Stand-ins for the pooled buffer's storage operations until they are written.
#include <cstdlib>

#include "online/shared_objects/pooled_buffer.h"

namespace tavo::online::shared_objects {

[[gnu::weak]] bool PooledBufferSetCapacity(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t PooledBufferWrite(uint32_t, uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] bool PooledBufferReadAt(uint32_t, uint32_t, uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::shared_objects
