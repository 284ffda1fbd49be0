// The keyed cipher's methods that forward to the core runtime's keyed transform
// (core_runtime/cipher/keyed_transform.h): the in-place transform of a pooled buffer (the cipher's
// slots 1 and 3: the stream cipher enciphers and deciphers alike) and the key set-up (slot 6).
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Trims the buffer's size to its capacity when it is larger (the trim is stored), then transforms
// that many bytes of its data in place. Always 0. Also known as KeyedCipherEncryptInPlace and
// KeyedCipherDecryptInPlace.
uint32_t KeyedCipherTransformBuffer(uint32_t cipher, uint32_t buffer);
// The keyed-transform interface's names for the same operations: the buffer form, and the raw
// bytes form (length bytes at data, in place; nothing for 0), which the object's table holds for
// both directions.
inline uint32_t KeyedTransformApplyBuffer(uint32_t transform, uint32_t buffer) {
  return KeyedCipherTransformBuffer(transform, buffer);
}
void KeyedTransformApply(uint32_t transform, uint32_t data, uint32_t length);
// Rebuilds the transform state from the cipher's current key.
void KeyedCipherKeySetup(uint32_t cipher);

// The guest addresses of the two, for the cipher class's table.
uint32_t KeyedCipherTransformBufferAddress();
uint32_t KeyedCipherKeySetupAddress();

}  // namespace tavo::online::strings
