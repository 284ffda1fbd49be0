// The reference-counted byte array (numbers_records.h): its life cycle and the address of its
// bytes. The bytes' storage is a block of the framework allocator (category 7) of exactly the
// byte count; arrays hold keys, so the storage is wiped before it goes back.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::core_runtime {

// Slot 0 of the class: ByteArrayDestroy, then with bit 0 of flags the object itself goes back
// (category 3). Slots 1 and 2 are the reference-counted base's AddRef and Release.
inline constexpr vdk::guest::Entry<MethodRun(48, MethodGroup::kCipherAndStateMachines).Address(10),
                                   uint32_t(uint32_t, uint32_t)>
    kByteArrayDeletingDestroyEntry;

uint32_t ByteArrayTable();

// The first byte of a byte array's storage, or 0 when it holds no byte.
uint32_t ByteArrayData(uint32_t array);

// An empty array at `array`: the class, count 1, no storage. Returns the array.
uint32_t ByteArrayInit(uint32_t array);
// A new array at `out` (count 1) holding a copy of `count` bytes at guest address `bytes`; count 0
// gives an empty array. Bytes outside guest memory, or storage the allocator refuses, leave an
// empty array (logged). Returns `out`.
uint32_t ByteArrayFromBytes(uint32_t out, uint32_t bytes, uint32_t count);
// Replaces the array's bytes by a copy of `count` bytes at `bytes` (which may lie inside the
// array's own storage): the new storage is filled before the old is wiped and released. False,
// the array unchanged, when the bytes are outside guest memory or no storage can be had.
bool ByteArrayAssign(uint32_t array, uint32_t bytes, uint32_t count);
// The array's assignment: `array` holds a copy of the bytes of the array at `other` (storage of
// its own; the count and class are not touched); an array assigned to itself changes nothing.
// Refused as above (the array unchanged, logged). Returns `array`.
uint32_t ByteArrayAssign(uint32_t array, uint32_t other);
// The copy constructor: a new array at `array` (count 1) holding a copy of the bytes of the array
// at `source` (an empty source gives an empty array). Returns `array`.
uint32_t ByteArrayCopyInit(uint32_t array, uint32_t source);
// A new array at `array` (count 1) from the FrameworkString at `text`: L characters (0 for a null
// string or one outside guest memory) give L / 2 bytes, a last odd character ignored; each byte
// from two characters, first the high half, a character's value being c - '0' for the digits and
// c - 87 for any other (a..f give 10..15; nothing is refused). The characters are read up to their
// terminator or the end of guest memory, whichever comes first. Returns `array`.
uint32_t ByteArrayFromHexText(uint32_t array, uint32_t text);
// Makes the array `count` bytes long: a longer array keeps its bytes and gets zero bytes at the
// end (new storage of exactly `count` bytes when its storage is too small; the old one wiped and
// released), a shorter one drops its tail (wiped; the storage kept). Returns the address of the
// first byte (0 when the array holds no storage); 0 with the array unchanged when no storage can
// be had or its storage does not lie in guest memory (logged). Alias: ByteVectorResize.
uint32_t ByteArrayResize(uint32_t array, uint32_t count);
inline uint32_t ByteVectorResize(uint32_t array, uint32_t count) {
  return ByteArrayResize(array, count);
}
// The destructor: the storage wiped and released, the three words cleared, the object left a
// bare reference-counted base (count 0). A second destroy gives nothing back twice. Storage words
// that name no block in guest memory (end not above first, or outside it) are forgotten, not given
// back; a resize refuses them.
void ByteArrayDestroy(uint32_t array);
uint32_t ByteArrayDeletingDestroy(uint32_t array, uint32_t flags);

}  // namespace tavo::online::core_runtime
