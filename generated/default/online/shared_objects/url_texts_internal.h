// Bounded reads of guest texts for the URL and text routines of this layer.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/strings/text/strings_text_records.h"

namespace tavo::online::shared_objects::detail {

// The C string at `chars` up to its terminator, at most `limit` bytes, and never past committed
// guest memory (checked page by page); 0 gives "". Measured first and copied once, so that no
// outgrown host buffer keeps a copy of a login.
inline std::string ReadGuestText(uint32_t chars, uint32_t limit) {
  if (chars == 0) return {};
  uint32_t length = 0;
  for (; length < limit; ++length) {
    const uint32_t address = chars + length;
    if (address < chars) break;  // the address space's end
    if ((length == 0 || (address & 0xFFFu) == 0) && !vdk::guest::HoldsBytes(address, 1)) break;
    if (vdk::guest::At<uint8_t>(address) == 0) break;
  }
  std::string text(length, '\0');
  for (uint32_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(vdk::guest::At<uint8_t>(chars + i));
  return text;
}

// The characters of the FrameworkString word at `string`, read as ReadGuestText reads them.
inline std::string ReadStringText(uint32_t string, uint32_t limit) {
  if (string == 0 || !vdk::guest::Holds<strings::FrameworkString>(string)) return {};
  return ReadGuestText(vdk::guest::At<strings::FrameworkString>(string).chars, limit);
}

// Overwrites a host copy of a text that may hold a secret: its whole storage, since a text cut
// in place (erase, resize) keeps the bytes it dropped past its end.
inline void WipeText(std::string& text) {
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
  text.clear();
}

// Replaces the FrameworkString at `field` with a new block holding `text` (null when the
// allocator refuses it); the old block is freed afterwards, wiped first when `secret`.
void StoreFieldText(uint32_t field, const std::string& text, bool secret);

}  // namespace tavo::online::shared_objects::detail
