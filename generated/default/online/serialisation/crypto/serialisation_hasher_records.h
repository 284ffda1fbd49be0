// Records of the hasher family (guest memory, big-endian): the root every hasher starts with, the
// keyed base that holds a key within fixed length bounds. The HMAC-MD5 hasher's record (the keyed
// base and its two pads) is strings::HmacMd5Hasher (strings/crypto/strings_hmac_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/numbers/numbers_records.h"

namespace tavo::online::serialisation {

// --- Hashers --------------------------------------------------------------------------------

// The root: class identity and the signature length (0: not fixed yet; the first signing or
// checking fixes it at the digest length, an owner may set it lower for folded signatures). The
// unkeyed MD5 hasher and the checksum hasher are this record and nothing more.
struct HasherRecord {
  vdk::be_u32 table;
  vdk::be_u8 signature_length;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(HasherRecord, 8);
VDK_RECORD_OFFSET(HasherRecord, signature_length, 4);

// The keyed base: the key held by value (a byte array of its own, count 1) and the accepted key
// lengths in bytes. A derived hasher keeps the state it derives from the key after these.
struct KeyedHasherRecord {
  HasherRecord base;
  core_runtime::ByteArrayRecord key;
  vdk::be_u32 minimum_key_length;
  vdk::be_u32 maximum_key_length;
};
VDK_RECORD_SIZE(KeyedHasherRecord, 36);
VDK_RECORD_OFFSET(KeyedHasherRecord, key, 8);
VDK_RECORD_OFFSET(KeyedHasherRecord, minimum_key_length, 28);
VDK_RECORD_OFFSET(KeyedHasherRecord, maximum_key_length, 32);

// Method slots of every hasher.
inline constexpr uint32_t kHasherComputeSlot = 1;     // (input, output buffer) -> result word
inline constexpr uint32_t kHasherIsReadySlot = 2;     // () -> can sign now
inline constexpr uint32_t kHasherDigestSizeSlot = 3;  // () -> digest bytes (low 8 bits)
inline constexpr uint32_t kHasherKeySetupSlot = 4;    // () keyed kinds: state from the key

// Digest lengths.
inline constexpr uint32_t kMd5HasherDigestSize = 16;
inline constexpr uint32_t kChecksumHasherDigestSize = 1;

}  // namespace tavo::online::serialisation
