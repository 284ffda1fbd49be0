// The element records of the containers the strings layer's lookups search (ordered trees and
// sorted tables of ../strings_container_records.h): word maps, id and address maps, the address
// translation table and the sorted id tables.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/sockets/sockets_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// A 32-bit key and its 32-bit value (pointer and value maps).
struct WordMapElement {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(WordMapElement, 8);

// The socket-address block the address-keyed maps hold (foundation::AddressBlock's storage):
// family, port, IPv4 address, the rest. Copies of a key or a mapped address take its first 32
// bytes (foundation::CopyAddressBlock).
inline constexpr uint32_t kSocketAddressBlockSize = foundation::kAddressBlockStorage;

// A 16-bit id and the address block it stands for.
struct IdAddressElement {
  vdk::be_u16 id;
  vdk::Pad<2> pad;
  vdk::be_u8 address[kSocketAddressBlockSize];
};
VDK_RECORD_SIZE(IdAddressElement, 132);
VDK_RECORD_OFFSET(IdAddressElement, address, 4);

// An address, the address it translates to and the table's stamp at its latest lookup.
struct AddressTranslationElement {
  vdk::be_u8 key[kSocketAddressBlockSize];
  vdk::be_u8 mapped_address[kSocketAddressBlockSize];
  vdk::be_u32 last_used_stamp;
};
VDK_RECORD_SIZE(AddressTranslationElement, 260);

// The address translation map, two words the lookups do not use, the owner's current stamp.
struct AddressTranslationTable {
  OrderedTree map;
  vdk::be_u32 unused[2];
  vdk::be_u32 current_stamp;
};
VDK_RECORD_SIZE(AddressTranslationTable, 20);
VDK_RECORD_OFFSET(AddressTranslationTable, current_stamp, 16);

// An entry of a sorted id table: a 16-bit (or 8-bit) id first, a 32-bit value.
struct SortedIdEntry {
  vdk::be_u16 id;
  vdk::Pad<2> pad;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SortedIdEntry, 8);

// A sorted id table as its owner holds it: first and last entry pointers.
struct SortedIdTable {
  vdk::be_u32 first;
  vdk::be_u32 last;
};
VDK_RECORD_SIZE(SortedIdTable, 8);

}  // namespace tavo::online::strings
