// The two-word records and the word-variant record.
#include "online/client_proxies/value_records/word_records.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/value_record_fields.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/string_fields.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// One slot array serves three classes, but each FrameworkClass below has a table of its own. That
// separate table address is how FindValueRecordClass tells the three apart, although their slots
// hold the same functions.
constexpr auto kTwoWordSlots = ValueRecordSlots<TwoWordEntries>();
constinit const foundation::FrameworkClass kTwoWordClass{"TwoWordRecord", kTwoWordSlots};
constinit const foundation::FrameworkClass kWordPairClass{"WordPairRecord", kTwoWordSlots};
constinit const foundation::FrameworkClass kTwoWordCClass{"TwoWordRecordC", kTwoWordSlots};
constinit const foundation::FrameworkConstantText kTwoWordName{kTwoWordTypeName};
constinit const foundation::FrameworkConstantText kWordPairName{kWordPairTypeName};
constinit const foundation::FrameworkConstantText kTwoWordCName{kTwoWordCTypeName};

constexpr auto kWordVariantSlots = ValueRecordSlots<WordVariantEntries>();
constinit const foundation::FrameworkClass kWordVariantClass{"WordVariantRecord",
                                                             kWordVariantSlots};
constinit const foundation::FrameworkConstantText kWordVariantName{kWordVariantTypeName};

// Offsets into the guest layout. The field readers and writers take guest addresses, so the wire
// functions pass record + offset instead of a host reference.
constexpr uint32_t kFirst = offsetof(TwoWordRecordFields, first);
constexpr uint32_t kSecond = offsetof(TwoWordRecordFields, second);
constexpr uint32_t kKey = offsetof(WordVariantRecord, key);
constexpr uint32_t kValue = offsetof(WordVariantRecord, value);

// Shared by the four two-word constructors, which differ only in the table and the starting
// numbers. The class's table is stored after RecordInterfaceInit, so it is the one the finished
// record carries.
uint32_t ConstructWithTable(uint32_t record, uint32_t table, uint32_t first, uint32_t second) {
  protocol_types::RecordInterfaceInit(record);
  TwoWordRecordFields& fields = At<TwoWordRecordFields>(record);
  fields.root.table = table;
  fields.first = first;
  fields.second = second;
  return record;
}

}  // namespace

// Each kind pairs its own name text with the data record kind as parent. A kind test can therefore
// accept a name from the parent, while the exact type test accepts the class's own text only.
constinit const protocol_types::ClassKind kTwoWordKind{&kTwoWordName, 0,
                                                       &protocol_types::kDataRecordKind};
constinit const protocol_types::ClassKind kWordPairKind{&kWordPairName, 0,
                                                        &protocol_types::kDataRecordKind};
constinit const protocol_types::ClassKind kTwoWordCKind{&kTwoWordCName, 0,
                                                        &protocol_types::kDataRecordKind};
constinit const protocol_types::ClassKind kWordVariantKind{&kWordVariantName, 0,
                                                           &protocol_types::kDataRecordKind};

// The descriptor is a static constant, so the returned reference stays valid for the whole run and
// FindValueRecordClass can hand out its address. The size given here is what CloneValueRecord
// allocates.
const ValueRecordClass& TwoWordClass() {
  static constexpr ValueRecordClass kValueClass{&TwoWordTable, kTwoWordKind, sizeof(TwoWordRecordFields),
                                                &ConstructDefaultTwoWordRecord,
                                                &AssignTwoWordRecord};
  return kValueClass;
}

// The table getter and the constructor must name the same class. If the constructor installed
// another table, a clone of a word pair record would be found as a different class from its
// source.
const ValueRecordClass& WordPairClass() {
  static constexpr ValueRecordClass kValueClass{&WordPairTable, kWordPairKind,
                                                sizeof(TwoWordRecordFields), &ConstructWordPairRecord,
                                                &AssignTwoWordRecord};
  return kValueClass;
}

const ValueRecordClass& TwoWordCClass() {
  static constexpr ValueRecordClass kValueClass{&TwoWordCTable, kTwoWordCKind,
                                                sizeof(TwoWordRecordFields), &ConstructTwoWordRecordC,
                                                &AssignTwoWordRecord};
  return kValueClass;
}

const ValueRecordClass& WordVariantClass() {
  static constexpr ValueRecordClass kValueClass{
      &WordVariantTable, kWordVariantKind, sizeof(WordVariantRecord), &ConstructWordVariantRecord,
      &AssignWordVariantRecord};
  return kValueClass;
}

// --- Two-word records -----------------------------------------------------------------------

uint32_t TwoWordTable() {
  return kTwoWordClass.Table();
}

uint32_t WordPairTable() {
  return kWordPairClass.Table();
}

uint32_t TwoWordCTable() {
  return kTwoWordCClass.Table();
}

uint32_t ConstructTwoWordRecord(uint32_t record, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"ConstructTwoWordRecord">();
  return ConstructWithTable(record, TwoWordTable(), first, second);
}

// The descriptor's construct pointer takes only the record, so the class needs this form beside
// the constructor that takes both numbers.
uint32_t ConstructDefaultTwoWordRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructDefaultTwoWordRecord">();
  return ConstructWithTable(record, TwoWordTable(), 0, 0);
}

uint32_t ConstructWordPairRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructWordPairRecord">();
  return ConstructWithTable(record, WordPairTable(), 0, 0);
}

uint32_t ConstructTwoWordRecordC(uint32_t record) {
  vdk::guest::Enter<"ConstructTwoWordRecordC">();
  return ConstructWithTable(record, TwoWordCTable(), 0, 0);
}

// No class table is named here, so the same function can serve the records of all three classes.
uint32_t DeleteTwoWordRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(TwoWordEntries::kDelete);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(TwoWordEntries::kDelete, DeleteTwoWordRecord);

// Only the two numbers move. The target keeps its table, so a WordPairRecord assigned from a
// TwoWordRecord is still a WordPairRecord.
uint32_t AssignTwoWordRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(TwoWordEntries::kAssign);
  TwoWordRecordFields& to = At<TwoWordRecordFields>(record);
  const TwoWordRecordFields& from = At<TwoWordRecordFields>(other);
  to.first = static_cast<uint32_t>(from.first);
  to.second = static_cast<uint32_t>(from.second);
  return record;
}
VDK_GUEST_FUNCTION(TwoWordEntries::kAssign, AssignTwoWordRecord);

// The classes are not compared: a TwoWordRecord and a WordPairRecord that both hold 3 and 7 answer
// 1, while 3, 7 against 7, 3 answers 0.
uint32_t TwoWordRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(TwoWordEntries::kEquals);
  const TwoWordRecordFields& a = At<TwoWordRecordFields>(record);
  const TwoWordRecordFields& b = At<TwoWordRecordFields>(other);
  return a.first == b.first && a.second == b.second ? 1u : 0u;
}
VDK_GUEST_FUNCTION(TwoWordEntries::kEquals, TwoWordRecordsEqual);

bool WriteTwoWordRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteTwoWordRecord">();
  bool written = WriteWordField(message, record + kFirst);
  // The non-short-circuit &= makes the second write run even after the first has failed, and the
  // result is true only when both succeeded. A complete record is 8 bytes.
  written &= WriteWordField(message, record + kSecond);
  return written;
}

// A false result does not mean the record is unchanged. With 6 bytes left, the first number takes
// 4 and is stored, the second finds only 2 and keeps its old value, and the result is false.
bool ReadTwoWordRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadTwoWordRecord">();
  bool read = ReadWordField(message, record + kFirst);
  read &= ReadWordField(message, record + kSecond);
  return read;
}

// The table slots pass the record first and the free forms pass the message first, so the
// arguments are swapped here. Both are plain u32 addresses, and the compiler would not notice a
// mix-up.
uint32_t TwoWordRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(TwoWordEntries::kWrite);
  return WriteTwoWordRecord(message, record) ? 1u : 0u;
}
// TwoWordEntries starts at 14, so kWrite is entry 14 + 3 = 17. ValueRecordSlots puts that entry in
// slot 5 of all three tables.
VDK_GUEST_FUNCTION(TwoWordEntries::kWrite, TwoWordRecordWriteTo);

uint32_t TwoWordRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(TwoWordEntries::kRead);
  return ReadTwoWordRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(TwoWordEntries::kRead, TwoWordRecordReadFrom);

// --- The word-variant record ----------------------------------------------------------------

uint32_t WordVariantTable() {
  return kWordVariantClass.Table();
}

uint32_t ConstructWordVariantRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructWordVariantRecord">();
  protocol_types::RecordInterfaceInit(record);
  WordVariantRecord& fields = At<WordVariantRecord>(record);
  fields.root.table = WordVariantTable();
  fields.key = 0;
  fields.value.value = 0;
  // Type 0 marks the value as empty, so the first assignment or destruction after this finds no
  // owned text, whatever the storage held before.
  fields.value.type = 0;
  return record;
}

void DestroyWordVariantRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyWordVariantRecord">();
  At<WordVariantRecord>(record).root.table = WordVariantTable();
  collections::VariantDestroy(record + kValue);
  // The type is cleared only after VariantDestroy, which still needs it to know whether there is a
  // text to free. Afterwards the record no longer claims the text that was given back.
  At<WordVariantRecord>(record).value.type = 0;
  protocol_types::RecordRootDestroy(record);
}

uint32_t DeleteWordVariantRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(WordVariantEntries::kDelete);
  // The value has to be destroyed before DeleteRecordInterface, because that call may give back
  // the storage the value lies in.
  DestroyWordVariantRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(WordVariantEntries::kDelete, DeleteWordVariantRecord);

// The target must already be constructed, since VariantAssign works on the value it holds.
// CloneValueRecord meets this by constructing first. The table is not copied.
uint32_t AssignWordVariantRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(WordVariantEntries::kAssign);
  At<WordVariantRecord>(record).key = static_cast<uint32_t>(At<WordVariantRecord>(other).key);
  collections::VariantAssign(record + kValue, other + kValue);
  return record;
}
VDK_GUEST_FUNCTION(WordVariantEntries::kAssign, AssignWordVariantRecord);

uint32_t WordVariantRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(WordVariantEntries::kEquals);
  // Different keys settle the answer without looking at the values. Because empty values never
  // compare equal, a freshly constructed record is not equal to its own clone, or even to itself.
  if (At<WordVariantRecord>(record).key != At<WordVariantRecord>(other).key) return 0;
  return collections::VariantEquals(record + kValue, other + kValue) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(WordVariantEntries::kEquals, WordVariantRecordsEqual);

bool WriteWordVariantRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteWordVariantRecord">();
  bool written = WriteWordField(message, record + kKey);
  // The variant field is attempted even when the key failed. The key takes 4 bytes, the value's
  // type byte follows, and the length of the rest depends on that type.
  written &= protocol_types::WriteVariantField(message, record + kValue);
  return written;
}

// The key is stored as soon as its 4 bytes are read, so a message that ends right after them
// leaves the new key beside a value that was not delivered, and the result is false.
bool ReadWordVariantRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadWordVariantRecord">();
  bool read = ReadWordField(message, record + kKey);
  read &= protocol_types::ReadVariantField(message, record + kValue);
  return read;
}

uint32_t WordVariantRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(WordVariantEntries::kWrite);
  return WriteWordVariantRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(WordVariantEntries::kWrite, WordVariantRecordWriteTo);

// Turns the slot's record-first order into the free form's message-first order and the bool into 1
// or 0. It is entry 19 + 4 = 23, reached through slot 6.
uint32_t WordVariantRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(WordVariantEntries::kRead);
  return ReadWordVariantRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(WordVariantEntries::kRead, WordVariantRecordReadFrom);

}  // namespace tavo::online::client_proxies
