// The list records and the records made of addresses (client_proxies_value_records.h): the byte
// list (ByteList), the address list (AddressList: connection_manager/address_lists/address_lists.h keeps it,
// this topic gives its wire form), the address-value record (AddressValueRecord, also the
// protocol data records' EndpointAddressRecord) and its list (AddressValueList), and the
// address-pair record (AddressPairRecord).
//
// Wire forms (numbers little-endian, an address as the string field of its text):
//  - byte list: u32 count, then one byte per element;
//  - address list: u32 count, then one address per element;
//  - address-value record: the address, then the u32 value; its list: u32 count, then the
//    records;
//  - address-pair record: the first address, the byte list, the second address.
// A list is written with the count of the elements its walk meets, so count and elements always
// agree. A list read from a message is emptied first, and its count is checked against the bytes
// left before anything is reserved: a count that the message cannot hold (each element takes at
// least 1 byte in a byte list, 2 in an address list, 6 in an address-value list) sets the
// stream's error flag and reads no element; otherwise the elements are read in order and the
// reading stops at the first one that does not read (the elements before it kept).
// Addresses are guest addresses; `message` is a message stream.
#pragma once

#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::client_proxies {

// The least bytes one element of each list takes on the wire.
inline constexpr uint32_t kByteListElementWireSize = 1;
inline constexpr uint32_t kAddressListElementWireSize = 2;
inline constexpr uint32_t kAddressValueElementWireSize = 6;

// --- Byte lists -----------------------------------------------------------------------------

// An empty list (false, head 0, when no storage can be had) / every node given back / that and
// the head given back.
bool ConstructByteList(uint32_t list);
void ClearByteList(uint32_t list);
void DestroyByteList(uint32_t list);
// The byte at the end. Whether it went in (a full or damaged list takes none).
bool AppendByteToList(uint32_t list, uint8_t value);
// The bytes in list order (at most the list's count, along intact links).
uint32_t ByteListCount(uint32_t list);
// True when both hold the same bytes in the same order.
bool ByteListEquals(uint32_t a, uint32_t b);
// The list becomes a copy of the other (nothing when both are the same list).
void AssignByteList(uint32_t list, uint32_t other);
bool WriteByteList(uint32_t message, uint32_t list);
// True when the count and every element were read.
bool ReadByteList(uint32_t message, uint32_t list);

// --- Address lists --------------------------------------------------------------------------

bool WriteAddressList(uint32_t message, uint32_t list);
bool ReadAddressList(uint32_t message, uint32_t list);

// --- Address-value records and their list ---------------------------------------------------

inline constexpr const char* kAddressValueTypeName = "address value record";
extern const protocol_types::ClassKind kAddressValueKind;
uint32_t AddressValueTable();
// Its table, a default address, value 0. Returns the record.
uint32_t ConstructAddressValueRecord(uint32_t record);
// Its table, the address destroyed, the records' root's table back.
void DestroyAddressValueRecord(uint32_t record);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeleteAddressValueRecord(uint32_t record, uint32_t flags);
// Slot 3 (also AssignEndpointAddressRecord): the address, then the value. Returns the record.
uint32_t AssignAddressValueRecord(uint32_t record, uint32_t other);
// Slot 4 (also EndpointAddressRecordEquals): the addresses' texts equal, then the values.
uint32_t AddressValueRecordsEqual(uint32_t record, uint32_t other);
// The free forms (both of the record's writer-and-reader pairs).
bool WriteAddressValueRecord(uint32_t message, uint32_t record);
bool ReadAddressValueRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6).
uint32_t AddressValueRecordWriteTo(uint32_t record, uint32_t message);
uint32_t AddressValueRecordReadFrom(uint32_t record, uint32_t message);

// The list of address-value records (a strings::LinkedList owning its records).
bool ConstructAddressValueList(uint32_t list);
// Every record destroyed and its node given back; the list stays usable.
void ClearAddressValueList(uint32_t list);
// ClearAddressValueList, then the head given back.
void DestroyAddressValueList(uint32_t list);
// A copy of the record at the end. Whether it went in.
bool AppendAddressValue(uint32_t list, uint32_t record);
uint32_t AddressValueListCount(uint32_t list);
// Also WriteEndpointAddressRecordList.
bool WriteAddressValueList(uint32_t message, uint32_t list);
bool ReadAddressValueList(uint32_t message, uint32_t list);

// --- Address-pair records -------------------------------------------------------------------

inline constexpr const char* kAddressPairTypeName = "address pair record";
extern const protocol_types::ClassKind kAddressPairKind;
uint32_t AddressPairTable();
// Its table, two default addresses, an empty byte list. Returns the record.
uint32_t ConstructAddressPairRecord(uint32_t record);
// Its table, both addresses and the list destroyed, the records' root's table back.
void DestroyAddressPairRecord(uint32_t record);
uint32_t DeleteAddressPairRecord(uint32_t record, uint32_t flags);
uint32_t AssignAddressPairRecord(uint32_t record, uint32_t other);
// Slot 4 (AddressPairRecordEquals): the first addresses' texts, the byte lists, the second
// addresses' texts; the first difference answers 0.
uint32_t AddressPairRecordsEqual(uint32_t record, uint32_t other);
bool WriteAddressPairRecord(uint32_t message, uint32_t record);
// The list's previous bytes are replaced.
bool ReadAddressPairRecord(uint32_t message, uint32_t record);
uint32_t AddressPairRecordWriteTo(uint32_t record, uint32_t message);
uint32_t AddressPairRecordReadFrom(uint32_t record, uint32_t message);

}  // namespace tavo::online::client_proxies
