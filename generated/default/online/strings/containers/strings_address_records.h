// The elements of the framework's address-keyed maps (ordered trees of
// strings_container_records.h): each holds 128-byte socket-address blocks (family, port, IPv4
// address, the rest) of which copies take the first 32 bytes.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// An address with a kind byte as the key, and a 32-bit value (the owner of the address). The
// kind sits where foundation::AddressBlockLess reads its flag byte.
struct AddressKindEntry {
  vdk::be_u8 address[kSocketAddressBlockSize];
  vdk::be_u8 kind;
  vdk::Pad<3> pad;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(AddressKindEntry, 136);
VDK_RECORD_OFFSET(AddressKindEntry, kind, 128);
VDK_RECORD_OFFSET(AddressKindEntry, value, 132);

// An address and the 16-bit short id it is known by.
struct AddressShortEntry {
  vdk::be_u8 address[kSocketAddressBlockSize];
  vdk::be_u16 short_id;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(AddressShortEntry, 132);
VDK_RECORD_OFFSET(AddressShortEntry, short_id, 128);

// The address mapping map's element is AddressTranslationElement (key address, mapped address,
// stamp); its value part as AddressMappingEntryInit receives it:
struct AddressMappingValue {
  vdk::be_u8 mapped_address[kSocketAddressBlockSize];
  vdk::be_u32 stamp;
};
VDK_RECORD_SIZE(AddressMappingValue, 132);
using AddressMappingEntry = AddressTranslationElement;

// The owner of an address mapping map: the map with its current stamp, then the byte that
// switches mapping on.
struct AddressMappingOwner {
  AddressTranslationTable table;
  vdk::be_u8 mapping_on;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(AddressMappingOwner, 24);
VDK_RECORD_OFFSET(AddressMappingOwner, mapping_on, 20);

// The owner of an address-to-short-id map holds it as its first member.
inline constexpr uint32_t kAddressShortMapOffset = 0;

}  // namespace tavo::online::strings
