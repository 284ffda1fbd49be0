// MD5 (RFC 1321) on a context record in guest memory (cipher_records.h). The digest
// stays in the context: Md5Final writes it there and marks the context finalised, after which
// updates and finals change nothing and the digest stays readable.
#pragma once

#include <array>
#include <cstdint>

namespace tavo::online::core_runtime {

// The chaining values a computation starts from (callers that fill a context themselves use
// these, with a zero bit count and finalised 0).
inline constexpr std::array<uint32_t, 4> kMd5InitialState{0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                          0x10325476};

// The initial chaining values, a zero bit count, finalised 0.
void Md5Init(uint32_t context);
// Hashes `length` bytes at guest address `data` (the address wraps at 32 bits as the console's
// do). Nothing when the context is finalised.
void Md5Update(uint32_t context, uint32_t data, uint32_t length);
// Pads, hashes the bit count, writes the digest into the context and marks it finalised. Nothing
// when it is finalised already.
void Md5Final(uint32_t context);
// The compression of one 64-byte block at guest address `block` into the context's state.
void Md5Transform(uint32_t context, uint32_t block);

}  // namespace tavo::online::core_runtime
