// The request records.
#include "online/call_handlers/client/request_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kRequestSlots{kDeleteRequestRecordEntry.kAddress};
constexpr std::array<uint32_t, 1> kAddressRequestSlots{kDeleteAddressRequestRecordEntry.kAddress};
constexpr std::array<uint32_t, 1> kAddressRequestExSlots{
    kDeleteAddressRequestRecordExEntry.kAddress};
constexpr std::array<uint32_t, 1> kHolderRequestSlots{kDeleteHolderRequestRecordEntry.kAddress};
constinit const foundation::FrameworkClass kRequestClass{"RequestRecord", kRequestSlots};
constinit const foundation::FrameworkClass kAddressRequestClass{"AddressRequestRecord",
                                                                kAddressRequestSlots};
constinit const foundation::FrameworkClass kAddressRequestExClass{"AddressRequestRecordEx",
                                                                  kAddressRequestExSlots};
constinit const foundation::FrameworkClass kHolderRequestClass{"HolderRequestRecord",
                                                               kHolderRequestSlots};

// The clone operation of a held object (its second slot).
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t object)> kCloneObject;
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)> kDeleteObject;

constexpr uint32_t kTextA = offsetof(RequestAddressEntry, text_a);
constexpr uint32_t kTextB = offsetof(RequestAddressEntry, text_b);
constexpr uint32_t kTextC = offsetof(RequestAddressEntry, text_c);

uint32_t EntryOf(uint32_t record, uint32_t index) {
  return record + index * static_cast<uint32_t>(sizeof(RequestAddressEntry));
}
bool TextEmpty(uint32_t string) {
  return foundation::StringLength(string) == 0;
}

constexpr uint32_t kName = offsetof(RequestRecordFields, name);
constexpr uint32_t kSecondText = offsetof(RequestRecordFields, second_text);
constexpr uint32_t kAddress = offsetof(AddressRequestFields, address);
constexpr uint32_t kAddressFirstText = offsetof(AddressRequestFields, first_text);
constexpr uint32_t kAddressSecondText = offsetof(AddressRequestFields, second_text);
constexpr uint32_t kHolderFirstText = offsetof(HolderRequestFields, first_text);
constexpr uint32_t kHolderSecondText = offsetof(HolderRequestFields, second_text);
constexpr uint32_t kTaken = offsetof(HolderRequestFields, taken);

}  // namespace

// --- Address entries and addresses ---------------------------------------------------------------

uint32_t ConstructRequestAddressEntry(uint32_t entry) {
  vdk::guest::Enter<"ConstructRequestAddressEntry">();
  strings::StringInitEmpty(entry + kTextA);
  At<RequestAddressEntry>(entry).number = 0;
  strings::StringInitEmpty(entry + kTextB);
  strings::StringInitEmpty(entry + kTextC);
  return entry;
}

uint32_t ConstructRequestAddressEntryFrom(uint32_t entry, uint32_t text_a, uint16_t number,
                                          uint32_t text_b, uint32_t text_c) {
  vdk::guest::Enter<"ConstructRequestAddressEntryFrom">();
  strings::StringCopy(entry + kTextA, text_a);
  At<RequestAddressEntry>(entry).number = number;
  strings::StringCopy(entry + kTextB, text_b);
  strings::StringCopy(entry + kTextC, text_c);
  return entry;
}

uint32_t ConstructRequestAddressEntryCopy(uint32_t entry, uint32_t source) {
  vdk::guest::Enter<"ConstructRequestAddressEntryCopy">();
  return ConstructRequestAddressEntryFrom(
      entry, source + kTextA, static_cast<uint16_t>(At<RequestAddressEntry>(source).number),
      source + kTextB, source + kTextC);
}

uint32_t AssignRequestAddressEntry(uint32_t entry, uint32_t source) {
  vdk::guest::Enter<"AssignRequestAddressEntry">();
  strings::StringAssign(entry + kTextA, source + kTextA);
  At<RequestAddressEntry>(entry).number =
      static_cast<uint16_t>(At<RequestAddressEntry>(source).number);
  strings::StringAssign(entry + kTextB, source + kTextB);
  strings::StringAssign(entry + kTextC, source + kTextC);
  return entry;
}

bool IsAddressEntryComplete(uint32_t entry) {
  vdk::guest::Enter<"IsAddressEntryComplete">();
  return !TextEmpty(entry + kTextA) && At<RequestAddressEntry>(entry).number != 0 &&
         !TextEmpty(entry + kTextB);
}

uint32_t AddressEntryCompleteLength(uint32_t entry) {
  vdk::guest::Enter<"AddressEntryCompleteLength">();
  const uint32_t length_a = foundation::StringLength(entry + kTextA);
  if (length_a == 0) return 0;
  if (At<RequestAddressEntry>(entry).number == 0) return length_a;
  return foundation::StringLength(entry + kTextB);
}

void DestroyRequestAddressEntry(uint32_t entry) {
  vdk::guest::Enter<"DestroyRequestAddressEntry">();
  strings::StringDestroy(entry + kTextC);
  strings::StringDestroy(entry + kTextB);
  strings::StringDestroy(entry + kTextA);
}

uint32_t ConstructRequestAddress(uint32_t record) {
  vdk::guest::Enter<"ConstructRequestAddress">();
  for (uint32_t i = 0; i < 3; ++i)
    ConstructRequestAddressEntry(EntryOf(record, i));
  return record;
}

uint32_t ConstructRequestAddressFrom(uint32_t record, uint32_t text_a, uint16_t number,
                                     uint32_t text_b, uint32_t text_c) {
  vdk::guest::Enter<"ConstructRequestAddressFrom">();
  for (uint32_t i = 0; i < 3; ++i)
    ConstructRequestAddressEntryFrom(EntryOf(record, i), text_a, number, text_b, text_c);
  return record;
}

uint32_t ConstructRequestAddressCopy(uint32_t record, uint32_t source) {
  vdk::guest::Enter<"ConstructRequestAddressCopy">();
  for (uint32_t i = 0; i < 3; ++i)
    ConstructRequestAddressEntryCopy(EntryOf(record, i), EntryOf(source, i));
  return record;
}

uint32_t ConstructRequestAddressFromEntries(uint32_t record, uint32_t first, uint32_t second,
                                            uint32_t third) {
  vdk::guest::Enter<"ConstructRequestAddressFromEntries">();
  ConstructRequestAddressEntryCopy(EntryOf(record, 0), first);
  ConstructRequestAddressEntryCopy(EntryOf(record, 1), second);
  ConstructRequestAddressEntryCopy(EntryOf(record, 2), third);
  return record;
}

void SetRequestAddressSecond(uint32_t record, uint32_t entry) {
  vdk::guest::Enter<"SetRequestAddressSecond">();
  AssignRequestAddressEntry(EntryOf(record, 1), entry);
}

void SetRequestAddressThird(uint32_t record, uint32_t entry) {
  vdk::guest::Enter<"SetRequestAddressThird">();
  AssignRequestAddressEntry(EntryOf(record, 2), entry);
}

void SetRequestAddressSecondAndThird(uint32_t record, uint32_t second, uint32_t third) {
  vdk::guest::Enter<"SetRequestAddressSecondAndThird">();
  AssignRequestAddressEntry(EntryOf(record, 1), second);
  AssignRequestAddressEntry(EntryOf(record, 2), third);
}

void DestroyRequestAddress(uint32_t record) {
  vdk::guest::Enter<"DestroyRequestAddress">();
  for (uint32_t i = 3; i-- > 0;)
    DestroyRequestAddressEntry(EntryOf(record, i));
}

// --- Request records
// -------------------------------------------------------------------------------

uint32_t RequestRecordTable() {
  return kRequestClass.Table();
}
uint32_t AddressRequestRecordTable() {
  return kAddressRequestClass.Table();
}
uint32_t AddressRequestRecordExTable() {
  return kAddressRequestExClass.Table();
}
uint32_t HolderRequestRecordTable() {
  return kHolderRequestClass.Table();
}

uint32_t ConstructRequestRecord(uint32_t record, uint32_t ignored, uint32_t name) {
  vdk::guest::Enter<"ConstructRequestRecord">();
  (void)ignored;
  At<RequestRecordFields>(record).table = RequestRecordTable();
  strings::StringCopy(record + kName, name);
  strings::StringInitEmpty(record + kSecondText);
  return record;
}

uint32_t ConstructAddressRequestRecord(uint32_t record, uint32_t ignored, uint32_t address,
                                       uint32_t first_text, uint32_t name, uint32_t second_text,
                                       uint32_t number) {
  vdk::guest::Enter<"ConstructAddressRequestRecord">();
  ConstructRequestRecord(record, ignored, name);
  At<RequestRecordFields>(record).table = AddressRequestRecordTable();
  ConstructRequestAddressCopy(record + kAddress, address);
  strings::StringCopy(record + kAddressFirstText, first_text);
  strings::StringCopy(record + kAddressSecondText, second_text);
  At<AddressRequestFields>(record).number = number;
  return record;
}

uint32_t ConstructAddressRequestRecordEx(uint32_t record, uint32_t ignored, uint32_t address,
                                         uint32_t first_text, uint32_t name, uint32_t second_text,
                                         uint32_t number, uint32_t first_extra,
                                         uint32_t second_extra) {
  vdk::guest::Enter<"ConstructAddressRequestRecordEx">();
  ConstructAddressRequestRecord(record, ignored, address, first_text, name, second_text, number);
  At<AddressRequestExFields>(record).first_extra = first_extra;
  At<AddressRequestExFields>(record).second_extra = second_extra;
  At<RequestRecordFields>(record).table = AddressRequestRecordExTable();
  return record;
}

uint32_t ConstructHolderRequestRecord(uint32_t record, uint32_t ignored, uint32_t first_number,
                                      uint32_t first_text, uint32_t name, uint32_t second_text,
                                      uint32_t second_number, uint32_t source_holder,
                                      uint32_t third_number) {
  vdk::guest::Enter<"ConstructHolderRequestRecord">();
  ConstructRequestRecord(record, ignored, name);
  At<RequestRecordFields>(record).table = HolderRequestRecordTable();
  HolderRequestFields& fields = At<HolderRequestFields>(record);
  fields.first_number = first_number;
  strings::StringCopy(record + kHolderFirstText, first_text);
  strings::StringCopy(record + kHolderSecondText, second_text);
  fields.second_number = second_number;
  protocol_types::ConstructOwningPointer(record + kTaken, 0);
  fields.third_number = third_number;
  // The clone is the record's own; the caller's object stays with the caller. A source holding
  // nothing gives nothing to clone (the call through an empty object would fault).
  const uint32_t source = source_holder == 0 ? 0 : protocol_types::OwnedObject(source_holder);
  if (source == 0) return record;
  const uint32_t clone = kCloneObject(source);
  const uint32_t old = fields.taken.pointer;
  if (old != 0) kDeleteObject(old, 1);
  fields.taken.pointer = clone;
  return record;
}

void DestroyRequestRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyRequestRecord">();
  At<RequestRecordFields>(record).table = RequestRecordTable();
  strings::StringDestroy(record + kSecondText);
  strings::StringDestroy(record + kName);
}

void DestroyAddressRequestRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyAddressRequestRecord">();
  At<RequestRecordFields>(record).table = AddressRequestRecordTable();
  strings::StringDestroy(record + kAddressSecondText);
  strings::StringDestroy(record + kAddressFirstText);
  DestroyRequestAddress(record + kAddress);
  DestroyRequestRecord(record);
}

void DestroyHolderRequestRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyHolderRequestRecord">();
  At<RequestRecordFields>(record).table = HolderRequestRecordTable();
  protocol_types::DestroyOwningPointer(record + kTaken);
  strings::StringDestroy(record + kHolderSecondText);
  strings::StringDestroy(record + kHolderFirstText);
  DestroyRequestRecord(record);
}

uint32_t DeleteRequestRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteRequestRecordEntry);
  DestroyRequestRecord(record);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteRequestRecordEntry, DeleteRequestRecord);

uint32_t DeleteAddressRequestRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteAddressRequestRecordEntry);
  DestroyAddressRequestRecord(record);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteAddressRequestRecordEntry, DeleteAddressRequestRecord);

// The extended record adds only numbers: its body is the address request's.
uint32_t DeleteAddressRequestRecordEx(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteAddressRequestRecordExEntry);
  At<RequestRecordFields>(record).table = AddressRequestRecordExTable();
  DestroyAddressRequestRecord(record);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteAddressRequestRecordExEntry, DeleteAddressRequestRecordEx);

uint32_t DeleteHolderRequestRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteHolderRequestRecordEntry);
  DestroyHolderRequestRecord(record);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteHolderRequestRecordEntry, DeleteHolderRequestRecord);

}  // namespace tavo::online::call_handlers
