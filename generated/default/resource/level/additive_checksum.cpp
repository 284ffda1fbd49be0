// The additive checksum of a buffer: its big-endian words, then its last bytes, summed modulo
// 2^32. The checksum lists hold such sums.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "resource/level/level_api.h"

namespace tavo::resource::level {

uint32_t ComputeAdditiveChecksum(uint32_t buffer, uint32_t length) {
  vdk::guest::Enter<"ComputeAdditiveChecksum">();
  uint32_t sum = 0;
  uint32_t i = 0;
  for (; length - i > 3; i += 4)
    sum += vdk::guest::At<vdk::be_u32>(buffer + i);
  for (; i != length; ++i)
    sum += vdk::guest::At<vdk::be_u8>(buffer + i);
  return sum;
}

}  // namespace tavo::resource::level
