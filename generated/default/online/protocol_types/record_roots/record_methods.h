// The method entries of the marshalled records' root family (protocol_types_record_root_records.h):
// the run of subsystem 52 that the objects-and-results group takes (online_methods.h). Entries 0
// to 31 are numbered here, 32 to 47 by client_proxies/calls/client_call_methods.h, and 48 to 63 are left
// to test doubles. Each entry is bound where its function is written; a class's slot of an
// operation is its RecordSlot (the entry index is not the slot).
//
// The slots take the record first: (record, message) for the two wire operations, whose free
// forms (WriteIdRecordField, ReadIdRecordField, ...) take the stream first. The type name is
// returned by value: its FrameworkString's address comes first.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kRecordMethods = MethodRun(52, MethodGroup::kObjectsAndResults);
// Entries from here to the end of the run belong to tests.
inline constexpr uint32_t kFirstRecordTestEntry = 48;

using RecordDeleteSignature = uint32_t(uint32_t record, uint32_t flags);
using RecordCloneSignature = uint32_t(uint32_t record);
using RecordTypeNameSignature = uint32_t(uint32_t out_string, uint32_t record);
using RecordAssignSignature = uint32_t(uint32_t record, uint32_t other);
using RecordEqualsSignature = uint32_t(uint32_t record, uint32_t other);
using RecordWireSignature = uint32_t(uint32_t record, uint32_t message);
using RecordNameTestSignature = uint32_t(uint32_t record, uint32_t name);

// The entries of one record class, at `kFirst` and the eight after it, in RecordSlot order from
// the deleting destructor to the kind test.
template <uint32_t kFirst>
struct RecordClassEntries {
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 0), RecordDeleteSignature>
      kDelete{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 1), RecordCloneSignature>
      kClone{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 2), RecordTypeNameSignature>
      kTypeName{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 3), RecordAssignSignature>
      kAssign{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 4), RecordEqualsSignature>
      kEquals{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 5), RecordWireSignature>
      kWrite{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 6), RecordWireSignature>
      kRead{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 7), RecordNameTestSignature>
      kIsType{};
  static constexpr vdk::guest::Entry<kRecordMethods.Address(kFirst + 8), RecordNameTestSignature>
      kIsKindOf{};
};

// The root interface (RecordInterface, the DataRecord root) at 1 to 9: its deleting destructor
// (DeleteRecordInterface, also the deleting form of every record class whose own destructor body
// is empty), the create operation (a new root), the type name of the root's built-in text, the
// assignment that copies nothing (NoOpMethodA), the equality that answers true (ReturnOne), the
// write and read that do nothing (NoOpMethodB, NoOpMethodC; the same two fill its second write
// and read pair, slots 9 and 10), the type-name test and the kind test (RecordInterfaceIsKindOf).
using RecordInterfaceEntries = RecordClassEntries<1>;
// The bare root (RecordRoot): its deleting destructor DeleteRecordRoot, its only operation.
inline constexpr vdk::guest::Entry<kRecordMethods.Address(0), RecordDeleteSignature>
    kDeleteRecordRootEntry;

// IdRecord's final class (IdValue, IdRecordObject) at 10 to 18.
using IdRecordEntries = RecordClassEntries<10>;
// IdNameRecord's final class (IdNameValue, IdNameRecordObject) at 19 to 27.
using IdNameRecordEntries = RecordClassEntries<19>;

// The owning pointer's deleting destructor (slot 0), and that of IdNameRecordHolder (also
// IdNameRecordPointer), whose table is its own.
inline constexpr vdk::guest::Entry<kRecordMethods.Address(28), RecordDeleteSignature>
    kDeleteOwningPointerEntry;
inline constexpr vdk::guest::Entry<kRecordMethods.Address(29), RecordDeleteSignature>
    kDeleteIdNameRecordHolderEntry;
// Entries 30 and 31 are free for the family.

}  // namespace tavo::online::protocol_types
