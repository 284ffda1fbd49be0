// The id invalidation and the 32-byte key copies.
#include "online/foundation/classes/key_fields.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Copies 32-byte keys into guest objects and marks 16-byte ids as absent. The three key copies
// share this loop and differ in how they treat what lies behind the key.
void CopyKeyBytes(uint32_t object, uint32_t source) {
  for (uint32_t i = 0; i < kKeyFieldSize; ++i) {
    At<uint8_t>(object + kKeyFieldOffset + i) = At<uint8_t>(source + i);
  }
}
// 4 + 32 = 36, the first byte behind the key.
constexpr uint32_t kKeyTrailerOffset = kKeyFieldOffset + kKeyFieldSize;

}  // namespace

void InvalidateId16(uint32_t address) {
  vdk::guest::Enter<"InvalidateId16">();
  for (uint32_t word = 0; word < 4; ++word)
    At<vdk::be_u32>(address + 4 * word) = 0xFFFFFFFFu;
}

void CopyKey32(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CopyKey32">();
  CopyKeyBytes(object, source);
}

void CopyKey32WithWord(uint32_t object, uint32_t source, uint32_t word) {
  vdk::guest::Enter<"CopyKey32WithWord">();
  CopyKeyBytes(object, source);
  At<vdk::be_u32>(object + kKeyTrailerOffset) = word;
}

void CopyKey32IfFlagged(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CopyKey32IfFlagged">();
  // The flag comes from the object, not the source; at 0 the old key stays.
  if (At<uint8_t>(object + kKeyTrailerOffset) != 0) CopyKeyBytes(object, source);
}

}  // namespace tavo::online::foundation
