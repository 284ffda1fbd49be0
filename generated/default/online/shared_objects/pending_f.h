// Pooled buffer operations of another share used before they land (share A, the pooled buffer).
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Share A, the pooled buffer's writing: target's content becomes a copy of source's (the same
// buffer: nothing; else size 0, capacity raised to exactly source's size when below it, source's
// bytes appended with PooledBufferWrite). Returns target.
uint32_t PooledBufferAssign(uint32_t target, uint32_t source);

}  // namespace tavo::online::shared_objects
