// time() of the console C runtime: seconds since 1970-01-01 00:00 UTC as a 32-bit time_t.
#pragma once

#include <cstdint>

namespace vdk::crt {

// The current time; also stored into the guest word at out when out is not 0.
uint32_t Time(uint32_t out);

}  // namespace vdk::crt
