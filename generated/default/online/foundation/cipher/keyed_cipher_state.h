// The keyed stream cipher's state (core_runtime's cipher_records.h): its reset to the saved
// permutation, and an exchange of two bytes. The cipher itself is the core
// runtime's (core_runtime/cipher/keyed_transform.h).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The saved permutation over the working one, both indices 0.
void KeyedCipherResetState(uint32_t cipher);
// Exchanges the bytes at two guest addresses.
void SwapTwoBytes(uint32_t a, uint32_t b);

}  // namespace tavo::online::foundation
