// The HMAC-MD5 hasher (RFC 2104 over MD5, RFC 1321): a keyed hasher of the hasher family
// (serialisation/crypto/hashers.h) with key lengths 8 to 64, its key set-up, its compute operation, and
// the hexadecimal text of a finished MD5 digest. The hasher (strings_hmac_records.h) holds key
// material in its key and pads: its destructor wipes them, and every working context that held
// key-derived state is wiped before its stack space goes.
//
// Class: slot 0 the deleting destructor, 1 HmacMd5HasherCompute, 2 ready once a key is accepted,
// 3 the digest length (16), 4 the key set-up (HmacMd5KeySetup).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/crypto/hashers.h"

namespace tavo::online::strings {

inline constexpr vdk::guest::Entry<serialisation::kHasherMethods.Address(8),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kHmacMd5HasherComputeEntry;
inline constexpr vdk::guest::Entry<serialisation::kHasherMethods.Address(9), void(uint32_t)>
    kHmacMd5KeySetupEntry;

uint32_t HmacMd5HasherTable();
// The constructor: the keyed base (signature length 0, an empty key, bounds 8 and 64), then the
// class. The pads start as an empty key leaves them, so a compute before the first key is
// deterministic; the hasher is not ready until a key is accepted. Returns `hasher`.
uint32_t HmacMd5HasherInit(uint32_t hasher);
// The destructor body: both pads overwritten with zeros, then the keyed base's destructor (the
// key wiped and released).
void HmacMd5HasherDestroy(uint32_t hasher);

// Slot 1: appends the 16-byte HMAC-MD5 of the input's bytes (serialisation::HasherInputSize of
// them) to the output, growing it by doubling: MD5 of the inner pad's 64 bytes and the input,
// then MD5 of the outer pad's 64 bytes and that digest. Returns 1.
uint32_t HmacMd5HasherCompute(uint32_t hasher, uint32_t input, uint32_t output);
// Slot 4: HmacMd5SetKey over the hasher's stored key. Also known as HmacMd5.
void HmacMd5KeySetup(uint32_t hasher);
inline constexpr auto HmacMd5 = &HmacMd5KeySetup;

// Prepares both pads from the key bytes [first, last) (none when last is not above first): a key
// longer than 64 bytes is replaced by its MD5 digest; the pads are zero-filled, the key copied to
// the start of each, then each of the first 64 bytes XORed with 0x36 (inner) and 0x5C (outer).
void HmacMd5SetKey(uint32_t hasher, uint32_t first, uint32_t last);

// A new string block (category 9, capacity 33) holding the context's 16 digest bytes as 32
// lower-case hexadecimal digits, high half first; the framework's empty text when the context is
// not finalised, or when the block cannot be had. Returns the characters.
uint32_t Md5HexDigest(uint32_t context);

}  // namespace tavo::online::strings

namespace tavo::online::serialisation {

// The hasher family's name for the HMAC-MD5 hasher's constructor.
inline constexpr auto HmacMd5HasherInit = &strings::HmacMd5HasherInit;

}  // namespace tavo::online::serialisation
