// The framework's hexadecimal dump of a byte run into a text.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Writes into the FrameworkString record `destination` the `length` bytes at `data` as
// hexadecimal text: two upper-case digits a byte, eight bytes a line, the bytes of a line apart
// by one space and every line ended by '\n' ("00 01 02 03 04 05 06 07\n08\n"). The text is
// composed in a builder on the guest stack. Bytes that do not lie in guest memory give the
// empty text. Returns `destination`.
uint32_t HexDumpBytes(uint32_t destination, uint32_t data, uint32_t length);

}  // namespace tavo::online::shared_objects
