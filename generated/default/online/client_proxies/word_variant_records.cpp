// The word-variant record's construction, destruction and accessors.
#include "online/client_proxies/word_variant_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_word_variant_records.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/online_methods.h"
#include "online/protocol_types/data_record.h"
#include "online/protocol_types/protocol_types_record_root_records.h"
#include "online/strings/allocation_wrappers.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
namespace pt = protocol_types;

// Constructs, destroys and accesses records that pair a word key with a Variant. The record class
// and the final class share one slot array and one destructor, and the final constructor differs
// just in the table it stores last. The delete entry is declared ahead of the slots because they
// need its address, and it is bound to its function further down. Construction has to come before
// any use of the value, since assignment and destruction both work on an existing Variant.
inline constexpr vdk::own::Block kWordVariantMethods =
    MethodRun(51, MethodGroup::kCollectionsAndValues);
inline constexpr vdk::guest::Entry<kWordVariantMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteWordVariantRecordEntry;

// Slot 0 its own; the others the root's until the record classes' topic binds its operations.
constexpr auto kWordVariantSlots = pt::RootSlotsWithDelete(kDeleteWordVariantRecordEntry.kAddress);
constinit const foundation::FrameworkClass kRecordClass{"WordVariantRecord", kWordVariantSlots};
constinit const foundation::FrameworkClass kFinalClass{"WordVariantValue", kWordVariantSlots};

// The Variant functions take guest addresses, so the field is reached by offset and not through a
// host reference.
uint32_t ValueOf(uint32_t record) {
  return record + static_cast<uint32_t>(offsetof(WordVariantRecord, value));
}

}  // namespace

uint32_t WordVariantRecordTable() {
  return kRecordClass.Table();
}

uint32_t FinalWordVariantRecordTable() {
  return kFinalClass.Table();
}

uint32_t ConstructWordVariantRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructWordVariantRecord">();
  pt::RecordInterfaceInit(record);
  // The root is set up first, so the table stored next is the one that stays.
  auto& fields = At<WordVariantRecord>(record);
  fields.root.table = WordVariantRecordTable();
  // Clearing the type word is enough to make the Variant empty. The key is not written here, so it
  // has no defined value until the creator sets it.
  fields.value.type = 0;
  return record;
}

uint32_t ConstructFinalWordVariantRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructFinalWordVariantRecord">();
  ConstructWordVariantRecord(record);
  // This must follow the shared constructor, which has just stored the record class's table.
  At<WordVariantRecord>(record).root.table = FinalWordVariantRecordTable();
  return record;
}

void DestroyWordVariantRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyWordVariantRecord">();
  // A final record goes back to the record class's table before its members are torn down, so both
  // classes are destroyed alike.
  At<WordVariantRecord>(record).root.table = WordVariantRecordTable();
  collections::VariantDestroy(ValueOf(record));
  // With the type cleared, the field reads as an empty Variant and no longer refers to a string
  // that was just freed.
  At<WordVariantRecord>(record).value.type = 0;
  pt::RecordRootDestroy(record);
}

uint32_t DeleteWordVariantRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteWordVariantRecordEntry);
  DestroyWordVariantRecord(record);
  // With flags 0 the destroyed record's memory stays with the caller; with flags 1 it is freed,
  // and the returned address must not be dereferenced.
  return pt::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(kDeleteWordVariantRecordEntry, DeleteWordVariantRecord);

uint32_t WordVariantKey(uint32_t record) {
  return At<WordVariantRecord>(record).key;
}

void SetWordVariantKeyFrom(uint32_t record, uint32_t source) {
  At<WordVariantRecord>(record).key = static_cast<uint32_t>(At<vdk::be_u32>(source));
}

uint32_t WordVariantValue(uint32_t out, uint32_t record) {
  vdk::guest::Enter<"WordVariantValue">();
  foundation::VariantInit(out);
  return collections::VariantAssign(out, ValueOf(record));
}

void SetWordVariantValue(uint32_t record, uint32_t variant) {
  vdk::guest::Enter<"SetWordVariantValue">();
  collections::VariantAssign(ValueOf(record), variant);
}

}  // namespace tavo::online::client_proxies
