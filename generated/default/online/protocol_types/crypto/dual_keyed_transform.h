// The keyed transform pair (DualKeyedTransformRecord, also CipherWithSecondKey): a keyed stream
// cipher (serialisation/crypto/keyed_cipher.h, 5- to 64-byte keys, its built-in default key from
// construction on) and an HMAC-MD5 keyed digest (strings/crypto/hmac_md5.h, 8- to 64-byte keys, no key
// until one is set) keyed together, used together to seal data: the cipher's copying transform,
// then the digest of the transformed bytes appended. Key material lives only in the two members;
// both wipe it when they are destroyed or rekeyed. Nothing here locks: the cipher's transforms
// take the cipher's own lock. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The address of the pair's digest member.
uint32_t DualKeyedDigest(uint32_t transform);

// The constructor: the cipher (KeyedCipherCreate: limits 5 and 64, its lock, the default key),
// then the digest (HmacMd5HasherInit: no key). Returns the pair. Also CreateCipherWithSecondKey.
uint32_t CreateDualKeyedTransform(uint32_t transform);
inline constexpr auto CreateCipherWithSecondKey = &CreateDualKeyedTransform;
// CreateDualKeyedTransform with the cipher made without the default key
// (KeyedCipherCreateUnkeyed), for a pair whose key is set at once and which is dropped when that
// fails: after SetDualKey the pair is the one CreateDualKeyedTransform and SetDualKey make.
uint32_t CreateUnkeyedDualKeyedTransform(uint32_t transform);

// The destructor: the digest first (its key and pads wiped), then the cipher (its key and
// permutations wiped, its lock freed). Also DestroyCipherWithSecondKey.
void DestroyDualKeyedTransform(uint32_t transform);
inline constexpr auto DestroyCipherWithSecondKey = &DestroyDualKeyedTransform;

// Keys both members with the byte array `key`. Only a key both accept (8 to 64 bytes) is taken:
// any other length changes neither member and answers false (a 5- to 7-byte key, which the
// cipher alone would accept, included), so the pair never seals with one member's new key and the
// other's old one. True when both took the key. Also SetCipherWithSecondKeyKey.
bool SetDualKey(uint32_t transform, uint32_t key);
inline constexpr auto SetCipherWithSecondKeyKey = &SetDualKey;

// Seals: the cipher's slot 2 (input into output); when it reports 0 the keyed digest of output's
// bytes is appended to output (AppendKeyedDigest = serialisation::HasherSign), true when that
// succeeded. Any other report: false, output gets no digest. Also SealDualKeyed.
bool TransformAndAppendDigest(uint32_t transform, uint32_t input, uint32_t output);
inline constexpr auto SealDualKeyed = &TransformAndAppendDigest;

}  // namespace tavo::online::protocol_types
