// HMAC-MD5 key set-up (RFC 2104 over MD5, RFC 1321) and the hexadecimal text of a finished MD5
// digest. The hasher (strings_hmac_records.h) holds key material in its pads: its destructor wipes
// them, and the digest of a long key is wiped from the working context once copied.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The hasher's class: slot 0 its deleting destructor (pads wiped, then category 3 on flag bit 0).
uint32_t HmacMd5HasherTable();
// The constructor: the class, one reference, both pads zero. Returns `hasher`.
uint32_t HmacMd5HasherInit(uint32_t hasher);
// The destructor body: both pads overwritten with zeros.
void HmacMd5HasherDestroy(uint32_t hasher);

// Prepares both pads from the key bytes [first, last) (none when last is not above first): a key
// longer than 64 bytes is replaced by its MD5 digest; the pads are zero-filled, the key copied to
// the start of each, then each of the first 64 bytes XORed with 0x36 (inner) and 0x5C (outer).
void HmacMd5SetKey(uint32_t hasher, uint32_t first, uint32_t last);

// A new string block (category 9, capacity 33) holding the context's 16 digest bytes as 32
// lower-case hexadecimal digits, high half first; the framework's empty text when the context is
// not finalised, or when the block cannot be had. Returns the characters.
uint32_t Md5HexDigest(uint32_t context);

}  // namespace tavo::online::strings
