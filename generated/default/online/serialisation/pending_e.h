// Functions of other shares that the hashers, signatures and protected texts call before their
// owners' code is in. Each is declared with the signature its owner's description gives.
#pragma once

#include <array>
#include <cstdint>

namespace tavo::online::shared_objects {

// Share A (the pooled buffer, 47.220): builds the buffer at `buffer` from the hexadecimal text of
// the FrameworkString word at `text` (two digits a byte, high half first, an odd last digit
// ignored; size = capacity = the byte count). Returns the buffer.
uint32_t PooledBufferFromHexText(uint32_t buffer, uint32_t text);
// Share A (48.241): true when the buffer ends with the valid check byte of the bytes before it
// under `seed`.
bool PooledBufferVerifyChecksum(uint32_t buffer, uint8_t seed);
// Share A (48.241): appends the check byte of the whole content under `seed`.
void PooledBufferAppendChecksum(uint32_t buffer, uint8_t seed);

}  // namespace tavo::online::shared_objects

namespace tavo::online::serialisation {

// Share F (the keyed cipher, serialisation/keyed_cipher.h): the 5-byte default key of the keyed
// transform from the `net_default_key` setting.
std::array<uint8_t, 5> DefaultKeyValue();

}  // namespace tavo::online::serialisation
