// Signatures, repeated hashing, the default key and protected texts, on the hasher family
// (hashers.h) and keyed transforms.
//
// A signed message is its bytes followed by L signature bytes, L being the hasher's signature
// length: the digest of every byte before it (the whole message, length header included), folded
// to L bytes when L is below the digest length (HasherFoldDigest). The first signing or checking
// fixes a signature length of 0 at the digest length.
//
// A protected text value is an object whose slot 1 answers its stored text by value (the result's
// address first, then the object) and whose slot 2 stores a new one (the object, then the address
// of a FrameworkString word); its second word is the keyed transform that protects it, whose
// slot 2 runs the forward and slot 4 the reverse transform (transform, input, output buffer). The
// stored text is upper-case hexadecimal of the transformed bytes: the plain characters and one
// trailing check byte (seed 0).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Appends the signature of the buffer's bytes to the buffer. False, the buffer untouched, when
// the hasher is not ready (slot 2). Alias: AppendSignature.
bool HasherSign(uint32_t hasher, uint32_t buffer);
inline constexpr auto AppendSignature = &HasherSign;

// Checks and removes the signature that ends the message. False, the message unchanged, when the
// hasher is not ready or the message is shorter than the signature; otherwise the last L bytes
// are removed, and true exactly when they equal the signature of the bytes before them (compared
// in constant time over the signature's length).
bool VerifyAndStripSignature(uint32_t hasher, uint32_t message);

// Overwrites the pooled buffer's storage with zeros (it held a secret or a plain text) and
// destroys it; storage outside guest memory is not written.
void WipeAndDestroyBuffer(uint32_t buffer);
// Equal sizes and equal bytes of two pooled buffers; the bytes are compared without an early exit,
// so the time taken does not tell how many leading bytes of a forged value were right. Bytes
// outside guest memory compare unequal.
bool BufferBytesMatch(uint32_t a, uint32_t b);

// The most rounds HashRepeatedly runs. The framework's own counts are a base count plus a seed
// taken modulo a range of 1,024 by default, far below this; a larger count (a hostile or damaged
// one, which would hold the caller for minutes) is refused.
inline constexpr uint32_t kMaxHashRounds = 1u << 16;

// The byte array at `out` (built there) holds the input's bytes hashed `iterations` times over:
// each round replaces the work by the digest of the work; 0 rounds give the input's bytes.
// More than kMaxHashRounds rounds are refused (logged): `out` is built empty, nothing hashed.
// Returns `out`.
uint32_t HashRepeatedly(uint32_t out, uint32_t hasher, uint32_t input, uint32_t iterations);
// The same over the characters of the C string `text` (no terminator); a null text has none.
// The same bound on the rounds.
uint32_t HashRepeatedlyCStr(uint32_t out, uint32_t hasher, uint32_t text, uint32_t iterations);

// The byte array at `out` (built there) holds the keyed transform's 5-byte default key, the
// `net_default_key` setting. Returns `out`.
uint32_t DefaultKeyBytes(uint32_t out);

// The FrameworkString at `out` (built there) holds the plain text of the protected text value:
// the stored hexadecimal decoded, put through the transform's reverse operation, and its check
// byte verified and dropped; characters up to the first zero byte. An empty stored text (the
// transform not called) or a failed check gives the empty text. Returns `out`.
uint32_t DecodeProtectedText(uint32_t out, uint32_t value);
// Stores the protected form of the C string `text` in the value (slot 2): the characters and
// their check byte (seed 0), the transform's forward operation, upper-case hexadecimal. Nothing
// for a null or empty text.
void EncodeProtectedText(uint32_t value, uint32_t text);

}  // namespace tavo::online::serialisation
