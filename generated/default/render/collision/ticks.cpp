// Tick counts kept as two words, the low word first: addition and subtraction in place.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/collision/collision_api.h"
#include "render/collision/ticks_records.h"

namespace tavo::render::collision {

void AddTicks(uint32_t accumulator, uint32_t addend) {
  vdk::guest::Enter(kAddTicks);
  TickCount& a = vdk::guest::At<TickCount>(accumulator);
  const TickCount& b = vdk::guest::At<TickCount>(addend);
  const uint32_t low = a.low;
  const uint32_t sum = low + b.low;
  if (sum < low) a.high = a.high + 1u;
  a.low = sum;
  a.high = a.high + b.high;
}
VDK_GUEST_FUNCTION(kAddTicks, AddTicks);

// Equal high words give the difference of the low words with a high word of 0, also when that
// difference wraps (the minuend's low word the smaller).
void SubtractTicks(uint32_t minuend, uint32_t subtrahend) {
  vdk::guest::Enter(kSubtractTicks);
  TickCount& a = vdk::guest::At<TickCount>(minuend);
  const TickCount& b = vdk::guest::At<TickCount>(subtrahend);
  if (a.high == b.high) {
    a.high = 0u;
    a.low = a.low - b.low;
    return;
  }
  const bool borrow = a.low < b.low;
  a.low = a.low - b.low;
  if (borrow) a.high = a.high - 1u;
  a.high = a.high - b.high;
}
VDK_GUEST_FUNCTION(kSubtractTicks, SubtractTicks);

}  // namespace tavo::render::collision
