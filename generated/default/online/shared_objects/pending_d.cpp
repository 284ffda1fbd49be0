// Stand-ins for the pooled buffer's operations the message hand-off uses until they are written.
#include <cstdlib>

#include "online/shared_objects/pending_d.h"

namespace tavo::online::shared_objects {

[[gnu::weak]] uint32_t PooledBufferAssign(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::shared_objects
