// The fixed-width hexadecimal forms.
#include "online/foundation/text/fixed_width_hex.h"

#include <vdk/guest/guest.h>

#include "online/foundation/text/hex_base64.h"

namespace tavo::online::foundation {

// Fixes the byte count of BytesToHex at 16 or 8 and passes its result on, so `out` needs 33 or 17
// bytes with the terminator.
uint32_t FormatHex16(uint32_t bytes, uint32_t out, uint32_t out_size) {
  vdk::guest::Enter<"FormatHex16">();
  return BytesToHex(bytes, 16, out, out_size);
}

uint32_t FormatHex8(uint32_t bytes, uint32_t out, uint32_t out_size) {
  vdk::guest::Enter<"FormatHex8">();
  return BytesToHex(bytes, 8, out, out_size);
}

}  // namespace tavo::online::foundation
