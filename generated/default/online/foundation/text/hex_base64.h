// Bytes as hexadecimal and Base64 text and back. Free functions without state; addresses are
// guest addresses. Hexadecimal text is two characters per byte, high nibble first, upper case.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Writes the hexadecimal text of `count` bytes and a NUL into `output`: 1, or 0 with nothing
// written when `output_size` is below 2 x count + 1 (or that size does not fit in 32 bits).
uint32_t BytesToHex(uint32_t bytes, uint32_t count, uint32_t output, uint32_t output_size);
// The bytes of the NUL-terminated hexadecimal text (upper-case digits; a last unpaired character
// is ignored): 1, or 0 with nothing written when `output_size` is below the pair count.
uint32_t HexToBytes(uint32_t text, uint32_t output, uint32_t output_size);
// `count` bytes from exactly 2 x count characters (8-bit / 16-bit units), digits by
// HexDigitValue / HexDigitValueW.
void HexToBytesN(uint32_t text, uint32_t output, uint32_t count);
void HexToBytesW(uint32_t text, uint32_t output, uint32_t count);
// 10..15 for A..F, otherwise (c - 0x30) taken as a byte.
uint32_t HexDigitValue(uint8_t c);
uint32_t HexDigitValueW(uint16_t c);
// The per-byte form (two upper-case digits) of `count` bytes, NUL-terminated; the characters
// (units) written without the terminator. `output` holds 2 x count + 1 characters.
uint32_t FormatBytes(uint32_t bytes, uint32_t output, uint32_t count);
uint32_t FormatBytesW(uint32_t bytes, uint32_t output, uint32_t count);

// The output size Base64Encode needs for `count` bytes: 4 x ((count + 2) / 3) + 1; 0 when that
// does not fit in 32 bits.
uint32_t Base64EncodedSize(uint32_t count);
// With `output` 0: stores Base64EncodedSize at `size_out` (when not 0). Otherwise writes the
// Base64 text of the bytes ('=' padding) and a NUL; when `size_out` is not 0 it holds the room
// of `output` and a room below the needed size writes nothing (an empty text when the room is
// not 0).
void Base64Encode(uint32_t bytes, uint32_t count, uint32_t output, uint32_t size_out);
// `length` counts the text's terminator. With `output` 0: stores the decoded size at `size_out`
// (when not 0) and returns 1. Otherwise decodes up to the first '=' (characters outside the
// alphabet go through the reverse table); 0 at a character of 0x80 or above (bytes written
// before stay), else 1. When `size_out` is not 0 it holds the room of `output`, and no byte is
// written past it. A length of 0 decodes nothing.
uint32_t Base64Decode(uint32_t text, uint32_t length, uint32_t output, uint32_t size_out);

}  // namespace tavo::online::foundation
