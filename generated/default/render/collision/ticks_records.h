// The split 64-bit tick count the tick routines (ticks.cpp) add and subtract in place, and the
// stopwatches and the frame clock keep.
#pragma once

#include <vdk/guest/be.h>

namespace tavo::render::collision {

// A 64-bit tick count as two big-endian words, the low word first (not a big-endian u64).
struct TickCount {
  vdk::be_u32 low;
  vdk::be_u32 high;
};
VDK_RECORD_SIZE(TickCount, 8);
VDK_RECORD_OFFSET(TickCount, high, 4);

}  // namespace tavo::render::collision
