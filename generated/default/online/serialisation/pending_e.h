// Functions of other shares that the signatures and protected texts call before their owners'
// code is in. Each is declared with the signature its owner's description gives.
#pragma once

#include <array>
#include <cstdint>

namespace tavo::online::serialisation {

// Share F (the keyed cipher, serialisation/keyed_cipher.h): the 5-byte default key of the keyed
// transform from the `net_default_key` setting.
std::array<uint8_t, 5> DefaultKeyValue();

}  // namespace tavo::online::serialisation
