// The HMAC-MD5 hasher's record (guest memory, big-endian): a keyed-transform object whose key
// set-up leaves the two pads of RFC 2104 in it. Only the first 64 bytes of each pad are hashed;
// the 65th stays 0.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

inline constexpr uint32_t kHmacBlockSize = 64;
inline constexpr uint32_t kHmacPadSize = 65;
inline constexpr uint8_t kHmacInnerXor = 0x36;
inline constexpr uint8_t kHmacOuterXor = 0x5C;

struct HmacMd5Hasher {
  vdk::be_u32 table;
  vdk::be_u32 count;  // references
  vdk::be_u8 inner_pad[kHmacPadSize];
  vdk::be_u8 outer_pad[kHmacPadSize];
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(HmacMd5Hasher, 140);
VDK_RECORD_OFFSET(HmacMd5Hasher, inner_pad, 8);
VDK_RECORD_OFFSET(HmacMd5Hasher, outer_pad, 73);

}  // namespace tavo::online::strings
