// The keyed stream cipher object (core_runtime::KeyedCipherRecord): the keyed-transform base with
// its key and accepted key lengths, and the complete cipher (ARCFOUR, 5- to 64-byte keys) with
// its own lock. Every transform restarts the keystream from the key schedule, so each buffer is
// enciphered independently and deciphering is the same operation; peers expect exactly that. The
// keystream and key schedule are the core runtime's (core_runtime/cipher/keyed_transform.h), the
// buffer and byte-range forms strings/crypto/keyed_cipher_entries.h's.
//
// Slots of both classes (the base's 1, 3 and 6 are empty):
//   0 deleting destructor (flags bit 0: free the object, category 3)
//   1 encrypt a pooled buffer in place         2 encrypt from a buffer into another
//   3 decrypt a pooled buffer in place         4 decrypt from a buffer into another
//   5 empty                                    6 key set-up from the stored key
#pragma once

#include <array>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"
#include "online/strings/crypto/keyed_cipher_entries.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kCipherRun = MethodRun(48, MethodGroup::kCipherAndStateMachines);

// Size of the complete cipher object as its owners allocate it (the record and spare words).
inline constexpr uint32_t kKeyedCipherObjectSize = 560;
// Tag of the cipher's own lock object.
inline constexpr uint32_t kKeyedCipherLockTag = 0x40000000;
inline constexpr uint32_t kDefaultKeyLength = 5;
// The copying slots (from an input buffer into an output buffer).
inline constexpr uint32_t kKeyedTransformEncryptToSlot = 2;
inline constexpr uint32_t kKeyedTransformDecryptToSlot = 4;

// The 5-byte default key: the setting net_default_key (10 hexadecimal digits). A malformed
// setting is logged once and the documented default 5A 3C 96 E1 0F used.
std::array<uint8_t, kDefaultKeyLength> DefaultKeyValue();

// The base part: the base class, an empty key (count 1), the two limits. The key set-up is not
// called. Returns the cipher. Also known as KeyedTransformInit.
uint32_t KeyedCipherInit(uint32_t cipher, uint32_t minimum_key_length, uint32_t maximum_key_length);
inline uint32_t KeyedTransformInit(uint32_t transform, uint32_t minimum, uint32_t maximum) {
  return KeyedCipherInit(transform, minimum, maximum);
}

// The complete cipher at `object` (kKeyedCipherObjectSize bytes): the base with limits 5 and 64,
// its lock object (category 3, tag 0x40000000), the default key set. Returns the object. Without
// a lock object (refused storage, logged) its transforms run unlocked.
uint32_t KeyedCipherCreate(uint32_t object);
// KeyedCipherCreate without the default key (the key empty, the permutations the identity), for
// an owner that sets its own key at once and drops the cipher when that fails: the default key's
// schedule, which that key replaces, is not computed. Returns the object.
uint32_t KeyedCipherCreateUnkeyed(uint32_t object);

// When minimum <= the key's length <= maximum, the stored key becomes a copy of the key array's
// bytes and slot 6 runs: true. Otherwise (or when the key's bytes do not lie in guest memory, or
// the copy's storage cannot be had) false and nothing changes. Also known as KeyedTransformSetKey.
bool KeyedCipherSetKey(uint32_t cipher, uint32_t key);
inline constexpr auto KeyedTransformSetKey = &KeyedCipherSetKey;

// Slots 2 and 4: unless target is source, target becomes a copy of source's bytes (size 0,
// capacity raised to source's size, the bytes appended), then slot 1 (3) transforms target in
// place. Always 0. A source whose bytes cannot be copied leaves target empty and untransformed.
uint32_t KeyedCipherEncryptTo(uint32_t cipher, uint32_t source, uint32_t target);
uint32_t KeyedCipherDecryptTo(uint32_t cipher, uint32_t source, uint32_t target);
inline constexpr vdk::guest::Entry<kCipherRun.Address(32), uint32_t(uint32_t, uint32_t, uint32_t)>
    kKeyedCipherEncryptToEntry;
inline constexpr vdk::guest::Entry<kCipherRun.Address(33), uint32_t(uint32_t, uint32_t, uint32_t)>
    kKeyedCipherDecryptToEntry;

// The buffer transformed in place through slot 2 (4) into a temporary 1,024-byte pooled buffer,
// copied back when the slot returned 0. Returns the slot's result.
uint32_t KeyedTransformEncryptBuffer(uint32_t transform, uint32_t buffer);
uint32_t KeyedTransformDecryptBuffer(uint32_t transform, uint32_t buffer);

// The in-place and byte-range transforms of the complete cipher (one keystream for both ways).
inline uint32_t KeyedCipherEncryptInPlace(uint32_t cipher, uint32_t buffer) {
  return strings::KeyedCipherTransformBuffer(cipher, buffer);
}
inline uint32_t KeyedCipherDecryptInPlace(uint32_t cipher, uint32_t buffer) {
  return strings::KeyedCipherTransformBuffer(cipher, buffer);
}
inline void KeyedCipherEncryptBytes(uint32_t cipher, uint32_t data, uint32_t length) {
  strings::KeyedTransformApply(cipher, data, length);
}
inline void KeyedCipherDecryptBytes(uint32_t cipher, uint32_t data, uint32_t length) {
  strings::KeyedTransformApply(cipher, data, length);
}

// The complete cipher's destructor: its lock object freed (critical section category 8, object
// category 3) and cleared, the base class back, the key destroyed (its bytes wiped).
void KeyedCipherDestroy(uint32_t cipher);
// The base's destructor: the base class back, the key destroyed.
void KeyedTransformDestroy(uint32_t transform);
// Slot 0 of the complete cipher and of the base: the destructor, then on flag bit 0 the object
// freed (category 3). Return the object.
uint32_t KeyedCipherDelete(uint32_t cipher, uint32_t flags);
uint32_t KeyedTransformDelete(uint32_t transform, uint32_t flags);
inline constexpr vdk::guest::Entry<kCipherRun.Address(34), uint32_t(uint32_t, uint32_t)>
    kKeyedTransformDeleteEntry;
inline constexpr vdk::guest::Entry<kCipherRun.Address(35), uint32_t(uint32_t, uint32_t)>
    kKeyedCipherDeleteEntry;

// The class tables.
uint32_t KeyedTransformTable();
uint32_t KeyedCipherTable();

}  // namespace tavo::online::serialisation
