// The clock's resolution.
#include "online/core_runtime/time/clock_resolution.h"

#include <vdk/guest/guest.h>

namespace tavo::online::core_runtime {

void ClockTicksPerSecond(uint32_t result) {
  // Stored big-endian over eight bytes, so `result` must address a whole 64-bit slot.
  vdk::guest::At<vdk::be_u64>(result) = 1000;
}

}  // namespace tavo::online::core_runtime
