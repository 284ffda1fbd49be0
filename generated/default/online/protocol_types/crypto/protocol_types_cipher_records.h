// The keyed transform pair as it lies in guest memory: a keyed stream cipher and an HMAC-MD5
// keyed digest side by side, keyed with one key (dual_keyed_transform.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/cipher/cipher_records.h"
#include "online/strings/crypto/strings_hmac_records.h"

namespace tavo::online::protocol_types {

// DualKeyedTransform (also CipherWithSecondKey): no class of its own, used through its first
// member. The cipher takes the complete cipher object's room (its record and two spare words,
// serialisation::kKeyedCipherObjectSize); the digest follows directly.
struct DualKeyedTransformRecord {
  core_runtime::KeyedCipherRecord cipher;
  vdk::Pad<8> cipher_spare;
  strings::HmacMd5Hasher digest;
};
VDK_RECORD_SIZE(DualKeyedTransformRecord, 736);
VDK_RECORD_OFFSET(DualKeyedTransformRecord, digest, 560);

}  // namespace tavo::online::protocol_types
