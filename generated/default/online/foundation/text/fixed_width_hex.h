// Hexadecimal of fixed-width byte strings (16 and 8 bytes) through BytesToHex (hex_base64.h).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// BytesToHex of 16 and 8 bytes: 1, or 0 with nothing written when out_size < 2 count + 1.
uint32_t FormatHex16(uint32_t bytes, uint32_t out, uint32_t out_size);
uint32_t FormatHex8(uint32_t bytes, uint32_t out, uint32_t out_size);

}  // namespace tavo::online::foundation
