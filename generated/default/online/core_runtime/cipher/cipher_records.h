// Records of the framework's MD5 context and its keyed stream cipher, as they lie in guest memory
// (big-endian words, 32-bit guest pointers; the digest and the permutations are byte arrays).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/numbers/numbers_records.h"

namespace tavo::online::core_runtime {

// --- MD5 ------------------------------------------------------------------------------------

// An MD5 computation: the chaining values, the message length in bits (low word first), the bytes
// of the block not yet complete, and the digest, which Md5Final writes into the context itself.
// Once finalised is 1 the context is inert: updates and finals change nothing.
struct Md5Context {
  vdk::be_u32 state[4];
  vdk::be_u32 bit_count[2];
  vdk::be_u8 buffer[64];
  vdk::be_u8 digest[16];
  vdk::be_u8 finalised;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(Md5Context, 108);
VDK_RECORD_OFFSET(Md5Context, bit_count, 16);
VDK_RECORD_OFFSET(Md5Context, buffer, 24);
VDK_RECORD_OFFSET(Md5Context, digest, 88);
VDK_RECORD_OFFSET(Md5Context, finalised, 104);

inline constexpr uint32_t kMd5BlockSize = 64;
inline constexpr uint32_t kMd5DigestSize = 16;

// --- Keyed cipher ---------------------------------------------------------------------------

// The keyed stream cipher: the keyed-transform base (class identity, the key held by value, the
// accepted key lengths), then the permutation the key schedule made, the one a transform works
// on, the generator's two indexes and the guest address of the cipher's own lock object.
// Not the reference-counted keyed object below: the cipher has no reference count (its key is
// its second word, its owner a holder that deletes it), so its key and limits lie a word earlier.
struct KeyedCipherRecord {
  vdk::be_u32 table;
  ByteArrayRecord key;
  vdk::be_u32 minimum_key_length;
  vdk::be_u32 maximum_key_length;
  vdk::be_u8 saved_permutation[256];
  vdk::be_u8 working_permutation[256];
  vdk::be_u8 i;
  vdk::be_u8 j;
  vdk::Pad<2> pad;
  vdk::be_u32 lock;
};
VDK_RECORD_SIZE(KeyedCipherRecord, 552);
VDK_RECORD_OFFSET(KeyedCipherRecord, key, 4);
VDK_RECORD_OFFSET(KeyedCipherRecord, minimum_key_length, 24);
VDK_RECORD_OFFSET(KeyedCipherRecord, saved_permutation, 32);
VDK_RECORD_OFFSET(KeyedCipherRecord, working_permutation, 288);
VDK_RECORD_OFFSET(KeyedCipherRecord, i, 544);
VDK_RECORD_OFFSET(KeyedCipherRecord, lock, 548);

inline constexpr uint32_t kKeyedCipherMinimumKeyLength = 5;
inline constexpr uint32_t kKeyedCipherMaximumKeyLength = 64;

// A reference-counted object with a key and the key lengths it accepts (KeyLengthInRange reads
// it): class identity, reference count, the key held by value, the limits. A class of its own
// beside the keyed cipher, which has no reference count: the same fields lie a word further on.
struct LimitedKeyObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  ByteArrayRecord key;
  vdk::be_u32 minimum_key_length;
  vdk::be_u32 maximum_key_length;
};
VDK_RECORD_SIZE(LimitedKeyObjectRecord, 36);
VDK_RECORD_OFFSET(LimitedKeyObjectRecord, key, 8);
VDK_RECORD_OFFSET(LimitedKeyObjectRecord, minimum_key_length, 28);
VDK_RECORD_OFFSET(LimitedKeyObjectRecord, maximum_key_length, 32);

// Method slots of the keyed cipher's class.
inline constexpr uint32_t kKeyedCipherEncryptInPlaceSlot = 1;
inline constexpr uint32_t kKeyedCipherDecryptInPlaceSlot = 3;
inline constexpr uint32_t kKeyedCipherKeySetupSlot = 6;

}  // namespace tavo::online::core_runtime
