// The keyed stream cipher's work (ARCFOUR): the key schedule that builds the saved permutation
// from the cipher's key, and the transform that applies the keystream to bytes in place. Every
// transform starts the keystream afresh from the saved permutation, so each message is enciphered
// from the keystream's first byte and a second transform with the same key restores the bytes.
// The cipher record is KeyedCipherRecord (cipher_records.h).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The key schedule over the key's bytes (first .. last of the cipher's key array) into the saved
// permutation; i and j = 0. Takes no lock. An empty key (which the key-setting operation never
// passes) leaves the identity permutation. Also known as KeyedCipherScheduleKey.
void KeyedTransformKeySetup(uint32_t cipher);

// Applies the keystream to `count` bytes at guest address `data`, in place, under the cipher's
// lock. Nothing changes when the key is empty. Also known as KeyedCipherApply (and the cipher's
// byte-range encrypt and decrypt forms).
void KeyedTransformBytes(uint32_t cipher, uint32_t data, uint32_t count);

}  // namespace tavo::online::core_runtime
