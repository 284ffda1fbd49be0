// What the trail and strip routines share beyond their public entries.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>
#include <vdkruntime/guest_memory.h>

namespace tavo::effects::particles {

// Whether a caller's 3-float vector lies in committed guest memory: a position or corner address
// of 0, or one that names no memory, is refused instead of read.
inline bool VectorReadable(uint32_t address) {
  return address != 0 && vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, 12);
}

}  // namespace tavo::effects::particles
