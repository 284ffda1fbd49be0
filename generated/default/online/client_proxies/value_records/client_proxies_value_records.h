// Records of the marshalled value records and lists the remote-call services pass as parameters
// and return values (big-endian, 32-bit guest pointers). Each record class derives from the
// marshalled records' root (protocol_types/record_roots/protocol_types_record_root_records.h: its class
// identity first, its slots in RecordSlot order); none has a type tag or length on the wire, and
// each writes its fields in the order they are listed here.
//
// One record, several names: the framework names most of these classes twice, and each is built
// once here:
//  - NumbersAndNamesRecord, also WideRecord and WideRecordEx (which adds no field);
//  - FlagNameIdRecord, also TaggedValueRecord (flag = tag, name = text, id = value, value =
//    number);
//  - TwoWordRecord (also TwoWordRecordB), WordPairRecord (also TwoWordRecordA) and
//    TwoWordRecordC: three classes of one layout;
//  - WordVariantRecord, also IdVariantRecord (key = id): one class serves as both its record
//    class and its final class;
//  - AddressValueRecord, also the protocol data records' EndpointAddressRecord (an address and a
//    value; not the endpoint address itself, shared_objects::EndpointAddressRecord);
//  - ByteContentRecord, also PayloadRecord; OpaqueRecord, also TypedPayloadRecord.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/numbers/numbers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {

// Five numbers, a packed date-time (`big`, also the stamp; the null date-time after default
// construction), two numbers and two owned texts.
struct NumbersAndNamesRecord {
  protocol_types::RecordRootRecord root;
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 third;
  vdk::be_u32 fourth;
  vdk::be_u32 fifth;
  vdk::be_u64 big;
  vdk::be_u32 sixth;
  vdk::be_u32 seventh;
  strings::FrameworkString name1;
  strings::FrameworkString name2;
};
VDK_RECORD_SIZE(NumbersAndNamesRecord, 48);
VDK_RECORD_OFFSET(NumbersAndNamesRecord, first, 4);
VDK_RECORD_OFFSET(NumbersAndNamesRecord, fifth, 20);
VDK_RECORD_OFFSET(NumbersAndNamesRecord, big, 24);
VDK_RECORD_OFFSET(NumbersAndNamesRecord, sixth, 32);
VDK_RECORD_OFFSET(NumbersAndNamesRecord, name1, 40);
VDK_RECORD_OFFSET(NumbersAndNamesRecord, name2, 44);

// A flag byte, an owned text, a 64-bit id and a number.
struct FlagNameIdRecord {
  protocol_types::RecordRootRecord root;
  vdk::be_u8 flag;
  vdk::Pad<3> pad1;
  strings::FrameworkString name;
  vdk::Pad<4> pad2;
  vdk::be_u64 id;
  vdk::be_u32 value;
  vdk::Pad<4> pad3;
};
VDK_RECORD_SIZE(FlagNameIdRecord, 32);
VDK_RECORD_OFFSET(FlagNameIdRecord, flag, 4);
VDK_RECORD_OFFSET(FlagNameIdRecord, name, 8);
VDK_RECORD_OFFSET(FlagNameIdRecord, id, 16);
VDK_RECORD_OFFSET(FlagNameIdRecord, value, 24);

// Two numbers (all three two-word classes).
struct TwoWordRecordFields {
  protocol_types::RecordRootRecord root;
  vdk::be_u32 first;
  vdk::be_u32 second;
};
VDK_RECORD_SIZE(TwoWordRecordFields, 12);
VDK_RECORD_OFFSET(TwoWordRecordFields, first, 4);
VDK_RECORD_OFFSET(TwoWordRecordFields, second, 8);

// A number and a tagged value (the value owns its text when it holds one).
struct WordVariantRecord {
  protocol_types::RecordRootRecord root;
  vdk::be_u32 key;
  foundation::Variant value;
};
VDK_RECORD_SIZE(WordVariantRecord, 24);
VDK_RECORD_OFFSET(WordVariantRecord, key, 4);
VDK_RECORD_OFFSET(WordVariantRecord, value, 8);

// An endpoint address (owned) and a number.
struct AddressValueRecord {
  protocol_types::RecordRootRecord root;
  shared_objects::EndpointAddressRecord address;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(AddressValueRecord, 84);
VDK_RECORD_OFFSET(AddressValueRecord, address, 4);
VDK_RECORD_OFFSET(AddressValueRecord, value, 80);

// The content bytes, a pooled buffer held by value (capacity 1,024 at construction).
struct ByteContentRecord {
  protocol_types::RecordRootRecord root;
  foundation::PooledBufferView content;
};
VDK_RECORD_SIZE(ByteContentRecord, 24);
VDK_RECORD_OFFSET(ByteContentRecord, content, 4);

// The byte-content record with the type name it stands for (owned).
struct OpaqueRecord {
  ByteContentRecord base;
  strings::FrameworkString type_name;
};
VDK_RECORD_SIZE(OpaqueRecord, 28);
VDK_RECORD_OFFSET(OpaqueRecord, type_name, 24);

// The keyed payload: a reference-counted object (count 1 at construction), the ready flag (1
// after construction), the payload (capacity 1,024), two numbers and an owned key copy.
struct KeyedPayloadRecord {
  foundation::RefCountedRecord base;
  vdk::be_u8 ready;
  vdk::Pad<3> pad;
  foundation::PooledBufferView payload;
  vdk::be_u32 first;
  vdk::be_u32 second;
  core_runtime::ByteArrayRecord key;
};
VDK_RECORD_SIZE(KeyedPayloadRecord, 60);
VDK_RECORD_OFFSET(KeyedPayloadRecord, ready, 8);
VDK_RECORD_OFFSET(KeyedPayloadRecord, payload, 12);
VDK_RECORD_OFFSET(KeyedPayloadRecord, first, 32);
VDK_RECORD_OFFSET(KeyedPayloadRecord, second, 36);
VDK_RECORD_OFFSET(KeyedPayloadRecord, key, 40);

// The lists are the framework's linked lists (strings::LinkedList, nodes {next, prev, element}
// of container storage, category 7), each owning its elements:
//  - ByteList: one byte per node (at strings::kListElement);
//  - AddressList: an endpoint address per node (connection_manager/address_lists/address_lists.h keeps them);
//  - AddressValueList: an AddressValueRecord per node.
using ByteList = strings::LinkedList;
inline constexpr uint32_t kByteListElementSize = 1;

// Two endpoint addresses with a byte list between them, all owned.
struct AddressPairRecord {
  protocol_types::RecordRootRecord root;
  shared_objects::EndpointAddressRecord first;
  ByteList middle;
  shared_objects::EndpointAddressRecord second;
};
VDK_RECORD_SIZE(AddressPairRecord, 164);
VDK_RECORD_OFFSET(AddressPairRecord, first, 4);
VDK_RECORD_OFFSET(AddressPairRecord, middle, 80);
VDK_RECORD_OFFSET(AddressPairRecord, second, 88);

}  // namespace tavo::online::client_proxies
