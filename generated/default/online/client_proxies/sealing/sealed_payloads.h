// Sealed payloads: bytes put through the keyed stream cipher with the digest of the transformed
// bytes appended (HMAC-MD5, 16 bytes), and opened by checking and stripping that digest, then
// the inverse transform. Sealing keys are 8 to 64 bytes (the digest's limits; the cipher's are 5
// to 64). Every failure answers false only; input buffers are never changed. The key pair built
// for one call lives on the guest stack and is wiped with it (protocol_types/crypto/dual_keyed_transform.h).
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The sealed-payload digest length.
inline constexpr uint32_t kSealDigestLength = 16;

// Seals input into output (overwritten) with a key pair built for this call: the digest keyed,
// the cipher keyed (a key outside 8..64 bytes: false), the cipher's copying transform, the
// digest appended. After a failure at the transform or the digest, output holds garbage.
bool SealWithKey(uint32_t input, uint32_t output, uint32_t key);
// Opens a sealed input into output with a key pair built for this call (OpenDualKeyed).
bool OpenWithKey(uint32_t input, uint32_t output, uint32_t key);
// Opens a sealed input with the pair's keys: a working copy of input, its digest checked and cut
// (serialisation::VerifyAndStripSignature, also VerifyAndStripKeyedDigest: the whole digest
// compared in constant time), then the cipher's slot 4 (the inverse copy) into output; true when
// that reports 0. A too short input or a digest that differs: false, output untouched.
bool OpenDualKeyed(uint32_t transform, uint32_t input, uint32_t output);

}  // namespace tavo::online::client_proxies
