// Records of the foundation's small value types, as they lie in guest memory (big-endian).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// A 16-bit value with wrapping arithmetic: the type of the framework's sequence numbers.
struct ValueHalfword {
  vdk::be_u16 value;
};
VDK_RECORD_SIZE(ValueHalfword, 2);

// An entry ordered by a signed 64-bit key (64-bit fields 8-byte aligned, as the console lays
// them out).
struct KeyedEntry {
  vdk::be_u32 word;
  vdk::Pad<4> pad;
  vdk::be_s64 sort_key;
  vdk::be_u64 value;
};
VDK_RECORD_SIZE(KeyedEntry, 24);
VDK_RECORD_OFFSET(KeyedEntry, sort_key, 8);
VDK_RECORD_OFFSET(KeyedEntry, value, 16);

// 128 bytes of socket-address storage beginning with an IPv4 sockaddr_in (family, port,
// address, ...), then a flag byte that orders equal addresses.
inline constexpr uint32_t kAddressBlockStorage = 128;
struct AddressBlock {
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 address;
  vdk::Pad<kAddressBlockStorage - 8> rest;
  vdk::be_u8 flag;
};
VDK_RECORD_OFFSET(AddressBlock, flag, 128);

}  // namespace tavo::online::foundation
