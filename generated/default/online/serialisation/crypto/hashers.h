// The hasher family (serialisation_hasher_records.h): polymorphic objects whose compute operation
// appends the digest of one pooled buffer's bytes to another. The root (class identity and
// signature length), the unkeyed MD5 hasher, the one-byte checksum hasher, and the keyed base
// that accepts a key only within its length bounds and then derives its state (slot 4). The
// HMAC-MD5 hasher, a keyed hasher, is built in strings/crypto/hmac_md5.h.
//
// Slots: 0 deleting destructor, 1 compute (input, output) -> result, 2 ready to sign, 3 digest
// length, 4 key set-up (keyed kinds). A hasher is used by one thread at a time; nothing here locks.
//
// Method addresses of the family (48's cipher run): 0 the root's deleting destructor, 1 and 3 the
// MD5 compute and digest length (3 also the HMAC-MD5 hasher's), 2 the always-ready test, 4 and 5
// the checksum's compute and length, 6 the keyed deleting destructor, 7 the keyed ready test,
// 8 and 9 the HMAC-MD5 compute and key set-up, 10 the byte array's deleting destructor
// (core_runtime/numbers/byte_array.h), 11 the transform stage's (transform_stage.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kHasherMethods =
    MethodRun(48, MethodGroup::kCipherAndStateMachines);

inline constexpr vdk::guest::Entry<kHasherMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kHasherDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(1),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kMd5HasherComputeEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(2), uint32_t(uint32_t)>
    kHasherAlwaysReadyEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(3), uint32_t(uint32_t)>
    kMd5DigestSizeEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(4),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kChecksumHasherComputeEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(5), uint32_t(uint32_t)>
    kChecksumDigestSizeEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(6), uint32_t(uint32_t, uint32_t)>
    kKeyedHasherDeleteEntry;
inline constexpr vdk::guest::Entry<kHasherMethods.Address(7), uint32_t(uint32_t)>
    kKeyedHasherIsReadyEntry;

// --- Calls through a hasher's table ---------------------------------------------------------

uint32_t HasherCompute(uint32_t hasher, uint32_t input, uint32_t output);
bool HasherIsReady(uint32_t hasher);
// Slot 3's low 8 bits.
uint32_t HasherDigestSize(uint32_t hasher);

// The number of the input buffer's bytes a compute hashes: its size cut to its capacity (stored
// back), or 0 when those bytes do not lie in guest memory (a null or foreign data link), so a
// damaged record is hashed as no bytes rather than read through.
uint32_t HasherInputSize(uint32_t input);

// --- Root -----------------------------------------------------------------------------------

// The root's class (slot 0 only) and its deleting destructor: the root table back, then the
// object freed (category 3) on flag bit 0.
uint32_t HasherTable();
uint32_t HasherDeletingDestructor(uint32_t hasher, uint32_t flags);

// Folds the digest of HasherDigestSize bytes in `digest` down to the signature length L: each
// byte at index L to D - 1 is XORed into byte L - 1, then the size is L. Nothing for L = 0 or
// L >= D; bytes beyond the digest's size are not read (nor created). Alias: FoldDigest.
void HasherFoldDigest(uint32_t hasher, uint32_t digest);
inline constexpr auto FoldDigest = &HasherFoldDigest;

// --- Unkeyed MD5 hasher ---------------------------------------------------------------------

// Builds the 8-byte unkeyed hasher at `hasher` (its class, signature length 0): compute
// Md5HasherCompute, always ready, 16-byte digests. Returns the hasher.
uint32_t Md5HasherInit(uint32_t hasher);
uint32_t Md5HasherTable();
// Appends the 16-byte MD5 digest of the input's bytes (HasherInputSize of them) to the output,
// growing it by doubling. Returns 1.
uint32_t Md5HasherCompute(uint32_t hasher, uint32_t input, uint32_t output);

// --- Checksum hasher ------------------------------------------------------------------------

// Builds the 8-byte checksum hasher at `hasher`: 1-byte digests, always ready. Returns it.
uint32_t ChecksumHasherInit(uint32_t hasher);
uint32_t ChecksumHasherTable();
// Appends one byte: the sum (mod 2^32) of the input's whole 4-byte groups read big-endian, its
// four bytes added to the trailing bytes' sum, mod 256. (The message checksum of
// foundation/buffers/accessors.h reads the groups little-endian and takes a seed.) Returns 1.
uint32_t ChecksumHasherCompute(uint32_t hasher, uint32_t input, uint32_t output);
// The same sum over `count` host bytes.
uint8_t ChecksumOfBytes(const uint8_t* bytes, uint32_t count);

// --- Keyed base -----------------------------------------------------------------------------

// The keyed base: signature length 0, an empty key (count 1), the bounds; slot 4 not called.
// Installs the keyed base's class; a derived constructor installs its own after. Returns it.
uint32_t KeyedHasherInit(uint32_t hasher, uint32_t minimum_key_length, uint32_t maximum_key_length);
uint32_t KeyedHasherTable();
// When minimum <= the key's byte count <= maximum: the stored key becomes a copy of the key
// byte array's bytes and slot 4 runs; true. Otherwise (or when the copy cannot be made) false,
// nothing changed.
bool KeyedHasherSetKey(uint32_t hasher, uint32_t key);
// The keyed class back, the key destroyed (its storage wiped and released), the root class back.
void KeyedHasherDestroy(uint32_t hasher);
// Slot 0 of the keyed hashers: KeyedHasherDestroy, then the object freed (category 3) on flag
// bit 0. Returns the object.
uint32_t KeyedHasherDelete(uint32_t hasher, uint32_t flags);
// Slot 2 of the keyed hashers: true when the stored key's length lies within the bounds, that is
// once a key has been accepted (core_runtime::KeyLengthInRange, which reads the same layout).
uint32_t KeyedHasherIsReady(uint32_t hasher);

}  // namespace tavo::online::serialisation
