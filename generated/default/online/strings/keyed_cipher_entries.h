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
// Rebuilds the transform state from the cipher's current key.
void KeyedCipherKeySetup(uint32_t cipher);

// The guest addresses of the two, for the cipher class's table.
uint32_t KeyedCipherTransformBufferAddress();
uint32_t KeyedCipherKeySetupAddress();

}  // namespace tavo::online::strings
