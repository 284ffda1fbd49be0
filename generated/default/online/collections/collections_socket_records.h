// The text fields of the framework's endpoint address record that its text setter writes. The
// rest of the record (the socket-address block, the scheme kind, the parameter tables) belongs
// to the connection layer, which defines the whole record; these offsets are its layout.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::collections {

// Where the text fields lie in an endpoint address: the text (characters of a counted block of
// category 9 whose count is length + 1, or 0) is the record's eighteenth word, its three bytes
// follow it.
inline constexpr uint32_t kEndpointTextOffset = 68;

struct EndpointTextFields {
  vdk::be_u32 text;
  vdk::be_u8 parsed;    // 1 when the parsed fields reflect the text
  vdk::be_u8 has_text;  // 1 while a text is stored
  vdk::be_u8 valid;     // 1 when the last parse succeeded
  vdk::be_u8 pad;
};
VDK_RECORD_SIZE(EndpointTextFields, 8);

}  // namespace tavo::online::collections
