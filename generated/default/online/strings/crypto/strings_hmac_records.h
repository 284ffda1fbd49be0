// The HMAC-MD5 hasher's record (guest memory, big-endian): a keyed hasher (class, signature
// length, key, key-length bounds: serialisation::KeyedHasherRecord) whose key set-up leaves the
// two pads of RFC 2104 after the base. Only the first 64 bytes of each pad are hashed; the 65th
// stays 0. The object is 176 bytes.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/serialisation/crypto/serialisation_hasher_records.h"

namespace tavo::online::strings {

inline constexpr uint32_t kHmacBlockSize = 64;
inline constexpr uint32_t kHmacPadSize = 65;
inline constexpr uint8_t kHmacInnerXor = 0x36;
inline constexpr uint8_t kHmacOuterXor = 0x5C;
inline constexpr uint32_t kHmacMinimumKeyLength = 8;
inline constexpr uint32_t kHmacMaximumKeyLength = 64;

struct HmacMd5Hasher {
  serialisation::KeyedHasherRecord keyed;
  vdk::be_u8 inner_pad[kHmacPadSize];
  vdk::be_u8 outer_pad[kHmacPadSize];
  vdk::Pad<10> pad;
};
VDK_RECORD_SIZE(HmacMd5Hasher, 176);
VDK_RECORD_OFFSET(HmacMd5Hasher, inner_pad, 36);
VDK_RECORD_OFFSET(HmacMd5Hasher, outer_pad, 101);

}  // namespace tavo::online::strings
