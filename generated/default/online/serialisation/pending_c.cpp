// Stand-ins for pending_c.h until the owners' code is in.
#include "online/serialisation/pending_c.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] uint32_t PooledBufferByteAt(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::shared_objects
