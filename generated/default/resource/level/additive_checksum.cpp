// The additive checksum of a buffer: its big-endian words, then its last bytes, summed modulo
// 2^32. The checksum lists hold such sums.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "resource/level/level_api.h"

namespace tavo::resource::level {

namespace {

// A buffer that lies below the physical view's start is one host range (guest memory is one
// reservation there), so its words can be summed straight from the host.
bool InOneHostRange(uint32_t buffer, uint32_t length) {
  return uint64_t{buffer} + length <= vdk::mem::kPhysicalViewStart;
}

}  // namespace

uint32_t ComputeAdditiveChecksum(uint32_t buffer, uint32_t length) {
  vdk::guest::Enter<"ComputeAdditiveChecksum">();
  uint32_t sum = 0;
  uint32_t i = 0;
  if (InOneHostRange(buffer, length)) {
    const uint8_t* host = vdk::mem::Host(vdk::guest::Base(), buffer);
    for (; length - i > 3; i += 4) {
      uint32_t word;
      std::memcpy(&word, host + i, 4);
      sum += __builtin_bswap32(word);
    }
  }
  for (; length - i > 3; i += 4)
    sum += vdk::guest::At<vdk::be_u32>(buffer + i);
  for (; i != length; ++i)
    sum += vdk::guest::At<vdk::be_u8>(buffer + i);
  return sum;
}

}  // namespace tavo::resource::level
