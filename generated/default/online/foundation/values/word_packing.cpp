// The byte sum of a word and the packing of two halves.
#include "online/foundation/values/word_packing.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {

using vdk::guest::At;

void ByteSum(uint32_t out, uint32_t x) {
  vdk::guest::Enter<"ByteSum">();
  At<vdk::be_u8>(out) = 0;
  At<vdk::be_u8>(out) = static_cast<uint8_t>(x + (x >> 8) + (x >> 16) + (x >> 24));
}

uint32_t PackHalves(uint32_t low, uint32_t high) {
  vdk::guest::Enter<"PackHalves">();
  return (high << 16) | low;
}

}  // namespace tavo::online::foundation
