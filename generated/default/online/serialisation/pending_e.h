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

// Share H (the registered statistics, serialisation/registered_statistics.h, 48.205): builds the
// record at `statistic` named by a copy of the C string `name` with `parameter`, registered with
// its serial number; the destructor unregisters it and frees its name. The record is 72 bytes.
uint32_t RegisteredStatisticInit(uint32_t statistic, uint32_t name, uint32_t parameter);
void RegisteredStatisticDestroy(uint32_t statistic);
inline constexpr uint32_t kRegisteredStatisticSize = 72;

}  // namespace tavo::online::serialisation
