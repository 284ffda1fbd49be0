// Operations of other shares used before they land: the byte array's life cycle and the keyed
// hasher's key (share E).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Share E (core_runtime/numbers/byte_array.h): an empty array (count 1). Returns the array.
uint32_t ByteArrayInit(uint32_t array);
// Share E: the array at `array` holding a copy of `count`
// guest bytes at `bytes` (count 1, storage category 7). Returns the array.
uint32_t ByteArrayFromBytes(uint32_t array, uint32_t bytes, uint32_t count);
// Share E: the array's bytes replaced by a copy of `count` guest bytes; false, unchanged, when
// the copy cannot be made.
bool ByteArrayAssign(uint32_t array, uint32_t bytes, uint32_t count);
// Share E: the storage wiped and freed (category 7).
void ByteArrayDestroy(uint32_t array);

}  // namespace tavo::online::core_runtime

namespace tavo::online::serialisation {

// Share E (serialisation/hashers.h, the keyed hasher base): when minimum <= the key array's
// length <= maximum, the key bytes copied and the key set-up (slot 4) run: true; otherwise false
// and nothing changes.
bool KeyedHasherSetKey(uint32_t hasher, uint32_t key);

}  // namespace tavo::online::serialisation
