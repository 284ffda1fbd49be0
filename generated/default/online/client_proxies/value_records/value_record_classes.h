// The classes of the marshalled value records (client_proxies_value_records.h) and the four
// operations every one of them has the same way, found through the record's class identity: the
// clone (a new record of the source's class, default-constructed, then assigned from it), the type
// name (a new FrameworkString of the class's built-in text), the type-name test (exactly that
// text) and the kind test (that text, else whatever the records' root accepts: the root's kind
// test). A record whose class is none of these has the empty type name, passes neither test and
// has no clone. Also CloneNumbersAndNamesRecord, CloneFlagNameIdRecord, ClonePayloadRecord and
// the clones, type names and tests of each class.
//
// The built-in type-name texts are this system's own; a record's type name, type-name test and
// kind test use the same one.
#pragma once

#include <array>
#include <cstdint>

#include "online/client_proxies/value_records/value_record_methods.h"
#include "online/protocol_types/record_roots/class_kinds.h"
#include "online/protocol_types/record_roots/record_methods.h"

namespace tavo::online::client_proxies {

// What the class-wide operations know of one class.
struct ValueRecordClass {
  // The class's table (built on first use).
  uint32_t (*table)();
  // The type-name text and the family (the parent is the records' root, or the class derived
  // from).
  const protocol_types::ClassKind& kind;
  uint32_t size;
  // The default constructor (the class's table installed); returns the record.
  uint32_t (*construct)(uint32_t record);
  // record = other; returns record.
  uint32_t (*assign)(uint32_t record, uint32_t other);
};

// The classes, each defined once in its topic file.
const ValueRecordClass& NumbersAndNamesClass();
const ValueRecordClass& FlagNameIdClass();
const ValueRecordClass& TwoWordClass();   // TwoWordRecord, also TwoWordRecordB
const ValueRecordClass& WordPairClass();  // WordPairRecord, also TwoWordRecordA
const ValueRecordClass& TwoWordCClass();  // TwoWordRecordC
const ValueRecordClass& WordVariantClass();
const ValueRecordClass& AddressValueClass();
const ValueRecordClass& ByteContentClass();
const ValueRecordClass& OpaqueClass();
const ValueRecordClass& AddressPairClass();
const ValueRecordClass& PostedRecordClass();  // posted_records.h

// The class of the record at `record` (by its class identity), or null.
const ValueRecordClass* FindValueRecordClass(uint32_t record);

// Slot 1: a new record (category 3) of the source's class, default-constructed and assigned from
// the source; 0 when none can be had (nothing copied) or the class is not one of these.
uint32_t CloneValueRecord(uint32_t record);
// Slot 2: `out` becomes a new FrameworkString of the class's text (empty for another class).
// Returns out.
uint32_t ValueRecordTypeName(uint32_t out, uint32_t record);
// Slot 7: whether the FrameworkString at `name` is the class's text.
uint32_t ValueRecordIsType(uint32_t record, uint32_t name);
// Slot 8: the class's text, or a name the records' root's kind test accepts.
uint32_t ValueRecordIsKindOf(uint32_t record, uint32_t name);

// The slots of a class whose own operations are `Entries` (value_record_methods.h): its deleting
// destructor, assignment, equality and wire forms, the class-wide four, and the root's second
// write and read pair.
template <class Entries>
constexpr std::array<uint32_t, protocol_types::kRecordSlotCount> ValueRecordSlotsWithDelete(
    uint32_t delete_address) {
  return {delete_address,
          kCloneValueRecordEntry.kAddress,
          kValueRecordTypeNameEntry.kAddress,
          Entries::kAssign.kAddress,
          Entries::kEquals.kAddress,
          Entries::kWrite.kAddress,
          Entries::kRead.kAddress,
          kValueRecordIsTypeEntry.kAddress,
          kValueRecordIsKindOfEntry.kAddress,
          protocol_types::RecordInterfaceEntries::kWrite.kAddress,
          protocol_types::RecordInterfaceEntries::kRead.kAddress};
}
template <class Entries>
constexpr std::array<uint32_t, protocol_types::kRecordSlotCount> ValueRecordSlots() {
  return ValueRecordSlotsWithDelete<Entries>(Entries::kDelete.kAddress);
}

// The class's table, 0 when the guest heap refused it.
inline uint32_t ValueRecordTable(const ValueRecordClass& value_class) {
  return value_class.table();
}

}  // namespace tavo::online::client_proxies
