// The event-reporting records.
#include "online/protocol_types/event_reports/event_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/event_reports/event_report_methods.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// Each class has a single slot holding the guest address of its deleting destructor, so a delete
// through slot 0 reaches the function that knows the record's strings. The arrays stay at
// namespace scope beside the classes built from them.
constexpr std::array<uint32_t, 1> kBaseSlots{kDeleteEventRecordBaseEntry.kAddress};
constexpr std::array<uint32_t, 1> kEventSlots{kDeleteEventRecordEntry.kAddress};
constexpr std::array<uint32_t, 1> kQueuedSlots{kDeleteQueuedEventRecordEntry.kAddress};
constexpr std::array<uint32_t, 1> kUserSlots{kDeleteUserRecordEntry.kAddress};
constexpr std::array<uint32_t, 1> kLocalAddressSlots{kDeleteLocalAddressRecordEntry.kAddress};
// constinit guarantees that these class objects are set up at compile time, so using them does not
// depend on the order in which other static objects are initialised.
constinit const foundation::FrameworkClass kBaseClass{"EventRecordBase", kBaseSlots};
constinit const foundation::FrameworkClass kEventClass{"ReportedEventRecord", kEventSlots};
constinit const foundation::FrameworkClass kQueuedClass{"QueuedEventRecord", kQueuedSlots};
constinit const foundation::FrameworkClass kUserClass{"UserRecord", kUserSlots};
constinit const foundation::FrameworkClass kLocalAddressClass{"LocalAddressRecord",
                                                              kLocalAddressSlots};

// These offsets are applied to queued records as well as plain events. That works because the
// event sits at the start of QueuedEventRecord; a member placed before it would shift every string
// access.
constexpr uint32_t kKind = offsetof(ReportedEventRecord, kind);
constexpr uint32_t kName = offsetof(ReportedEventRecord, name);
constexpr uint32_t kValue = offsetof(ReportedEventRecord, value);
constexpr uint32_t kTime = offsetof(ReportedEventRecord, time);
constexpr uint32_t kExtra = offsetof(ReportedEventRecord, extra);
// The order here is the wire order and also the order of construction, assignment and comparison;
// destruction walks it backwards. Reordering the entries changes the message format.
constexpr std::array<uint32_t, 4> kUserTexts{
    offsetof(UserRecord, user_id_text), offsetof(UserRecord, machine_id_text),
    offsetof(UserRecord, info_text1), offsetof(UserRecord, info_text2)};

// `field` is the full guest address of the word (record plus offset), not the offset alone.
bool WriteWord(uint32_t stream, uint32_t field) {
  return serialisation::StreamWrite(stream, field, 4, 1);
}
bool ReadWord(uint32_t stream, uint32_t field) {
  return ReadU32Array(stream, field, 1);
}
// Takes the addresses of two string words and loads the character pointer from each, so the
// contents are compared and not the pointers.
bool TextsEqual(uint32_t a, uint32_t b) {
  return foundation::StringEquals(At<vdk::be_u32>(a), At<vdk::be_u32>(b));
}

}  // namespace

uint32_t EventRecordBaseTable() {
  return kBaseClass.Table();
}
uint32_t EventRecordTable() {
  return kEventClass.Table();
}
uint32_t QueuedEventRecordTable() {
  return kQueuedClass.Table();
}
uint32_t UserRecordTable() {
  return kUserClass.Table();
}
uint32_t LocalAddressRecordTable() {
  return kLocalAddressClass.Table();
}

// --- Events -------------------------------------------------------------------------------------

uint32_t ConstructEventRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructEventRecord">();
  ReportedEventRecord& event = At<ReportedEventRecord>(record);
  event.table = EventRecordTable();
  event.kind = 0;
  event.time = 0;
  // Builds the strings without looking at what the storage held, so the record must be raw
  // storage. On a live record the old texts would be lost without being released.
  strings::StringInitEmpty(record + kName);
  strings::StringInitEmpty(record + kValue);
  strings::StringInitEmpty(record + kExtra);
  return record;
}

uint32_t CopyEventRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"CopyEventRecord">();
  At<ReportedEventRecord>(record).table = EventRecordTable();
  At<ReportedEventRecord>(record).kind = static_cast<uint32_t>(At<ReportedEventRecord>(other).kind);
  // StringCopy constructs into raw storage, unlike the StringAssign of AssignEventRecord, which
  // replaces a string that is already built. The two must not be swapped.
  strings::StringCopy(record + kName, other + kName);
  strings::StringCopy(record + kValue, other + kValue);
  At<ReportedEventRecord>(record).time = static_cast<uint32_t>(At<ReportedEventRecord>(other).time);
  strings::StringCopy(record + kExtra, other + kExtra);
  return record;
}

uint32_t AssignEventRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"AssignEventRecord">();
  // The table is left alone, so the target keeps its own class. A queued event assigned through
  // here also keeps its call id and tag.
  At<ReportedEventRecord>(record).kind = static_cast<uint32_t>(At<ReportedEventRecord>(other).kind);
  strings::StringAssign(record + kName, other + kName);
  strings::StringAssign(record + kValue, other + kValue);
  At<ReportedEventRecord>(record).time = static_cast<uint32_t>(At<ReportedEventRecord>(other).time);
  strings::StringAssign(record + kExtra, other + kExtra);
  return record;
}

void DestroyEventRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyEventRecord">();
  // A queued event arrives here with its own class still set. It steps down to the event class
  // while the strings go and ends as the base, the way a C++ destructor chain does.
  At<ReportedEventRecord>(record).table = EventRecordTable();
  strings::StringDestroy(record + kExtra);
  strings::StringDestroy(record + kValue);
  strings::StringDestroy(record + kName);
  At<ReportedEventRecord>(record).table = EventRecordBaseTable();
}

uint32_t DeleteEventRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteEventRecordEntry);
  DestroyEventRecord(record);
  // The strings are already gone at this point, so only the class word and the storage remain.
  // Flags of 0 leave the storage with the caller, flags of 1 free it.
  return strings::DeleteRestoringTable(record, flags, EventRecordBaseTable());
}
// Ties the function to the guest entry whose address stands in kEventSlots, so the slot and this
// binding must name the same entry.
VDK_GUEST_FUNCTION(kDeleteEventRecordEntry, DeleteEventRecord);

bool EventRecordsEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"EventRecordsEqual">();
  // Call id and tag are not looked at: two queued events that differ only in those compare equal.
  return At<ReportedEventRecord>(a).kind == At<ReportedEventRecord>(b).kind && TextsEqual(a + kName, b + kName) &&
         TextsEqual(a + kValue, b + kValue) && At<ReportedEventRecord>(a).time == At<ReportedEventRecord>(b).time &&
         TextsEqual(a + kExtra, b + kExtra);
}

bool WriteEventRecord(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"WriteEventRecord">();
  // The statement order is the wire format and must match ReadEventRecord. With all three texts of
  // count 0 the event takes 4 + 2 + 2 + 4 + 2 = 14 bytes, the least size the list reader checks
  // against. Every field is attempted even after a failure.
  bool written = WriteWord(stream, record + kKind);
  written &= WriteStringField(stream, record + kName);
  written &= WriteStringField(stream, record + kValue);
  written &= WriteWord(stream, record + kTime);
  written &= WriteStringField(stream, record + kExtra);
  return written;
}

bool ReadEventRecord(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"ReadEventRecord">();
  // The string words must already be valid or null, since a field that cannot be read leaves its
  // word as it was. On false the record may be partly filled, and its owner still has to destroy
  // it.
  bool read = ReadWord(stream, record + kKind);
  read &= ReadStringField(stream, record + kName);
  read &= ReadStringField(stream, record + kValue);
  read &= ReadWord(stream, record + kTime);
  read &= ReadStringField(stream, record + kExtra);
  return read;
}

uint32_t DeleteEventRecordBase(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteEventRecordBaseEntry);
  // The base has no strings of its own, so there is nothing to destroy before the storage is dealt
  // with.
  return strings::DeleteRestoringTable(record, flags, EventRecordBaseTable());
}
VDK_GUEST_FUNCTION(kDeleteEventRecordBaseEntry, DeleteEventRecordBase);

// --- Queued events ------------------------------------------------------------------------------

uint32_t ConstructQueuedEventRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructQueuedEventRecord">();
  ConstructEventRecord(record);
  // Must follow ConstructEventRecord, which has just set the plain event class. Without this line
  // a delete through slot 0 would run the event's destructor entry in place of the queued one.
  At<QueuedEventRecord>(record).event.table = QueuedEventRecordTable();
  At<QueuedEventRecord>(record).call_id = 0;
  At<QueuedEventRecord>(record).tag = 0;
  return record;
}

uint32_t ConstructQueuedEventRecordWith(uint32_t record, uint32_t call_id, uint32_t name,
                                        uint32_t value, uint32_t time, uint32_t tag) {
  vdk::guest::Enter<"ConstructQueuedEventRecordWith">();
  ConstructQueuedEventRecord(record);
  At<QueuedEventRecord>(record).call_id = call_id;
  At<QueuedEventRecord>(record).tag = tag;
  // Assignment is right here because ConstructQueuedEventRecord has already built the strings.
  // `name` and `value` are addresses of FrameworkString words, not of characters.
  strings::StringAssign(record + kName, name);
  strings::StringAssign(record + kValue, value);
  At<ReportedEventRecord>(record).time = time;
  return record;
}

uint32_t CopyQueuedEventRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"CopyQueuedEventRecord">();
  CopyEventRecord(record, other);
  // CopyEventRecord leaves the plain event class behind, so the queued class is set again after
  // it.
  At<QueuedEventRecord>(record).event.table = QueuedEventRecordTable();
  At<QueuedEventRecord>(record).call_id =
      static_cast<uint32_t>(At<QueuedEventRecord>(other).call_id);
  At<QueuedEventRecord>(record).tag = static_cast<uint32_t>(At<QueuedEventRecord>(other).tag);
  return record;
}

void DestroyQueuedEventRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyQueuedEventRecord">();
  // Call id and tag are plain numbers, so the event's own destruction releases everything the
  // record holds.
  DestroyEventRecord(record);
}

uint32_t DeleteQueuedEventRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteQueuedEventRecordEntry);
  DestroyQueuedEventRecord(record);
  return strings::DeleteRestoringTable(record, flags, EventRecordBaseTable());
}
VDK_GUEST_FUNCTION(kDeleteQueuedEventRecordEntry, DeleteQueuedEventRecord);

void CopyQueuedEventRecordInto(uint32_t storage, uint32_t other) {
  vdk::guest::Enter<"CopyQueuedEventRecordInto">();
  // The storage must not hold a live record: the strings are constructed over whatever is there.
  // AppendEventRecord passes the element part of a zeroed node.
  if (storage != 0) CopyQueuedEventRecord(storage, other);
}

void DestroyListedEventRecord(uint32_t element) {
  vdk::guest::Enter<"DestroyListedEventRecord">();
  // The element lies inside a list node, whose storage goes back through ContainerListErase or
  // ContainerListClear. That is why this calls the plain destruction and not the deleting one.
  DestroyQueuedEventRecord(element);
}

bool HasCallId(uint32_t record) {
  // A call id of 0 stands for no call, so a record counts as without one after ClearCallId or
  // default construction.
  return At<QueuedEventRecord>(record).call_id != 0;
}
uint32_t GetCallId(uint32_t record) {
  return At<QueuedEventRecord>(record).call_id;
}
void ClearCallId(uint32_t record) {
  At<QueuedEventRecord>(record).call_id = 0;
}
uint32_t GetTag(uint32_t record) {
  return At<QueuedEventRecord>(record).tag;
}
uint32_t GetName(uint32_t record) {
  // Returns an address inside the record, not a copy. It is good only while the record lives, and
  // the string still belongs to the record.
  return record + kName;
}

// --- Users --------------------------------------------------------------------------------------

uint32_t ConstructUserRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructUserRecord">();
  At<UserRecord>(record).table = UserRecordTable();
  At<UserRecord>(record).address = 0;
  for (const uint32_t text : kUserTexts) strings::StringInitEmpty(record + text);
  return record;
}

uint32_t AssignUserRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"AssignUserRecord">();
  At<UserRecord>(record).address = static_cast<uint32_t>(At<UserRecord>(other).address);
  // Both records must already be constructed, since the target's strings are replaced and not
  // built. The target's class word is not touched.
  for (const uint32_t text : kUserTexts) strings::StringAssign(record + text, other + text);
  return record;
}

void DestroyUserRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyUserRecord">();
  At<UserRecord>(record).table = UserRecordTable();
  // Walks the text list backwards, so the strings go in the reverse of the order in which they
  // were built.
  for (auto text = kUserTexts.rbegin(); text != kUserTexts.rend(); ++text)
    strings::StringDestroy(record + *text);
  // Set last, once no string is left, so the record ends with the base's identity like the event
  // records do.
  At<UserRecord>(record).table = EventRecordBaseTable();
}

uint32_t DeleteUserRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteUserRecordEntry);
  DestroyUserRecord(record);
  return strings::DeleteRestoringTable(record, flags, EventRecordBaseTable());
}
VDK_GUEST_FUNCTION(kDeleteUserRecordEntry, DeleteUserRecord);

bool UserRecordsEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"UserRecordsEqual">();
  if (At<UserRecord>(a).address != At<UserRecord>(b).address) return false;
  for (const uint32_t text : kUserTexts) {
    if (!TextsEqual(a + text, b + text)) return false;
  }
  return true;
}

bool WriteUserRecord(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"WriteUserRecord">();
  // The address word leads and the texts follow in kUserTexts order, which ReadUserRecord mirrors.
  // With every text of count 0 that is 4 + 4 x 2 = 12 bytes.
  bool written = WriteWord(stream, record + offsetof(UserRecord, address));
  for (const uint32_t text : kUserTexts) written &= WriteStringField(stream, record + text);
  return written;
}

bool ReadUserRecord(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"ReadUserRecord">();
  bool read = ReadWord(stream, record + offsetof(UserRecord, address));
  // A text that cannot be read does not stop the loop. The later ones are still tried, and the
  // result is true only when the address and all four texts were read.
  for (const uint32_t text : kUserTexts) read &= ReadStringField(stream, record + text);
  return read;
}

// --- The local address record -------------------------------------------------------------------

uint32_t ConstructLocalAddressRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructLocalAddressRecord">();
  At<LocalAddressRecord>(record).table = LocalAddressRecordTable();
  At<LocalAddressRecord>(record).address = 0;
  // The machine id text is this record's only string, and so the only thing its destructor has to
  // release.
  strings::StringInitEmpty(record + offsetof(LocalAddressRecord, machine_id_text));
  return record;
}

void DestroyLocalAddressRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyLocalAddressRecord">();
  // Unlike the event and user records, this one is not moved to the base class afterwards.
  At<LocalAddressRecord>(record).table = LocalAddressRecordTable();
  strings::StringDestroy(record + offsetof(LocalAddressRecord, machine_id_text));
}

uint32_t DeleteLocalAddressRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteLocalAddressRecordEntry);
  DestroyLocalAddressRecord(record);
  // Frees with the C runtime directly, where the other records go through DeleteRestoringTable;
  // the two ways of freeing are not interchangeable.
  if ((flags & foundation::kDeleteStorage) != 0) vdk::crt::Free(record);
  // The address is returned even when the storage was just freed, so after a delete with the
  // storage bit set it must not be read through.
  return record;
}
VDK_GUEST_FUNCTION(kDeleteLocalAddressRecordEntry, DeleteLocalAddressRecord);

}  // namespace tavo::online::protocol_types
