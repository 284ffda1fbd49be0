// Stand-ins for pooled buffer operations of another share until they land.
#include "online/shared_objects/pending_f.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] uint32_t PooledBufferAssign(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::shared_objects
