// Reads of the time base (mftb, mftbu).
#pragma once

#include <cstdint>

#include <vdkruntime/clock.h>

namespace vdk::ppc {

// mftb in 64-bit form: all 64 bits.
inline uint64_t ReadTimeBase() {
  return chrono::Clock::QueryGuestTickCount();
}

// The lower-half read (mftb of TBL into a 32-bit value).
inline uint32_t ReadTimeBaseLower() {
  return static_cast<uint32_t>(ReadTimeBase());
}

// mftbu: the upper half.
inline uint32_t ReadTimeBaseUpper() {
  return static_cast<uint32_t>(ReadTimeBase() >> 32);
}

}  // namespace vdk::ppc
