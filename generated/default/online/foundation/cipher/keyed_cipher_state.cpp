// The keyed cipher's state reset and byte exchange.
#include "online/foundation/cipher/keyed_cipher_state.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/cipher/cipher_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

void KeyedCipherResetState(uint32_t cipher) {
  vdk::guest::Enter<"KeyedCipherResetState">();
  core_runtime::KeyedCipherRecord& record = At<core_runtime::KeyedCipherRecord>(cipher);
  for (uint32_t n = 0; n < 256; ++n) {
    record.working_permutation[n] = static_cast<uint8_t>(record.saved_permutation[n]);
  }
  record.i = 0;
  record.j = 0;
}

void SwapTwoBytes(uint32_t a, uint32_t b) {
  uint8_t& first = At<uint8_t>(a);
  uint8_t& second = At<uint8_t>(b);
  const uint8_t kept = first;
  first = second;
  second = kept;
}

}  // namespace tavo::online::foundation
