// Operations of the pooled buffer used by the message hand-off before they are written (share A).
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Share A, the pooled buffer's assignment: the target unchanged when it is the source; otherwise
// size 0, the capacity raised to exactly the source's size when below it, then one
// PooledBufferWrite of the source's bytes at the end. Returns the target.
uint32_t PooledBufferAssign(uint32_t target, uint32_t source);

}  // namespace tavo::online::shared_objects
