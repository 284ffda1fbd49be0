// The method entries of the marshalled value records (client_proxies_value_records.h): the run of
// subsystem 52 that the collections-and-values group takes (online_methods.h), numbered here
// once. Entries 48 to 63 are left to test doubles. A class's slot of an operation is its
// protocol_types::RecordSlot (the entry index is not the slot).
//
// The clone, the type name and the two name tests are one function each for every class here:
// they find the record's class by its class identity (value_record_classes.h). The wire slots
// are the method forms (record, message) that call the free forms (message, record).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"
#include "online/protocol_types/record_roots/record_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kValueRecordMethods =
    MethodRun(52, MethodGroup::kCollectionsAndValues);
inline constexpr uint32_t kFirstValueRecordTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using ValueRecordEntry = vdk::guest::Entry<kValueRecordMethods.Address(kIndex), Signature>;

// The class-wide operations (slots 1, 2, 7 and 8).
inline constexpr ValueRecordEntry<0, protocol_types::RecordCloneSignature> kCloneValueRecordEntry;
inline constexpr ValueRecordEntry<1, protocol_types::RecordTypeNameSignature>
    kValueRecordTypeNameEntry;
inline constexpr ValueRecordEntry<2, protocol_types::RecordNameTestSignature>
    kValueRecordIsTypeEntry;
inline constexpr ValueRecordEntry<3, protocol_types::RecordNameTestSignature>
    kValueRecordIsKindOfEntry;

// The operations of one class (slots 0, 3, 4, 5 and 6) at `kFirst` and the four after it.
template <uint32_t kFirst>
struct ValueRecordClassEntries {
  static constexpr ValueRecordEntry<kFirst + 0, protocol_types::RecordDeleteSignature> kDelete{};
  static constexpr ValueRecordEntry<kFirst + 1, protocol_types::RecordAssignSignature> kAssign{};
  static constexpr ValueRecordEntry<kFirst + 2, protocol_types::RecordEqualsSignature> kEquals{};
  static constexpr ValueRecordEntry<kFirst + 3, protocol_types::RecordWireSignature> kWrite{};
  static constexpr ValueRecordEntry<kFirst + 4, protocol_types::RecordWireSignature> kRead{};
};

using NumbersAndNamesEntries = ValueRecordClassEntries<4>;
using FlagNameIdEntries = ValueRecordClassEntries<9>;
// The three two-word classes share these.
using TwoWordEntries = ValueRecordClassEntries<14>;
using WordVariantEntries = ValueRecordClassEntries<19>;
using AddressValueEntries = ValueRecordClassEntries<24>;
using ByteContentEntries = ValueRecordClassEntries<29>;
using AddressPairEntries = ValueRecordClassEntries<34>;

// The opaque record's own deleting destructor and type name (its other slots are the byte-content
// record's).
inline constexpr ValueRecordEntry<39, protocol_types::RecordDeleteSignature>
    kDeleteOpaqueRecordEntry;
inline constexpr ValueRecordEntry<40, protocol_types::RecordTypeNameSignature>
    kOpaqueRecordTypeNameEntry;
// The opaque record's assignment and equality (content and type name).
inline constexpr ValueRecordEntry<41, protocol_types::RecordAssignSignature>
    kAssignOpaqueRecordEntry;
inline constexpr ValueRecordEntry<42, protocol_types::RecordEqualsSignature>
    kOpaqueRecordEqualsEntry;
// The keyed payload's deleting destructor (slot 0; slots 1 and 2 the reference-counted base's).
inline constexpr ValueRecordEntry<43, protocol_types::RecordDeleteSignature>
    kDeleteKeyedPayloadEntry;
// Entries 44 to 47 are free for these topics.

}  // namespace tavo::online::client_proxies
