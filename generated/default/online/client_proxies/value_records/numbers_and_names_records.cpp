// The number-and-name record: construction, destruction, copies, equality, wire forms, text form.
#include "online/client_proxies/value_records/numbers_and_names_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/value_record_fields.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/numbers/int64_values.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/shared_objects/texts/date_time_text.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using Entries = NumbersAndNamesEntries;
using Record = NumbersAndNamesRecord;

// Implements a guest-memory record of seven 32-bit numbers, a 64-bit date-time and two strings,
// with its lifetime, copy, comparison, streaming and a text form. Two offset arrays drive the
// loops for the numbers, and the date-time is handled between them, so construction, assignment,
// equality, writing and reading all go through the fields in one shared order. The slot functions
// are thin wrappers or direct entries registered under the same Entries type that builds the slot
// table. A record has to be constructed before it is assigned to, read into or destroyed.
constexpr auto kSlots = ValueRecordSlots<Entries>();
constinit const foundation::FrameworkClass kClass{"NumbersAndNamesRecord", kSlots};
constinit const foundation::FrameworkConstantText kName{kNumbersAndNamesTypeName};

// The five leading numbers, then the two after the date-time, in wire order.
constexpr std::array<uint32_t, 5> kLeadingWords{offsetof(Record, first), offsetof(Record, second),
                                                offsetof(Record, third), offsetof(Record, fourth),
                                                offsetof(Record, fifth)};
// These follow the date-time on the wire, which is why they are not part of kLeadingWords.
// Changing the order in either array changes both the written and the read format, and peers using
// the old order would then see numbers in the wrong fields.
constexpr std::array<uint32_t, 2> kTrailingWords{offsetof(Record, sixth),
                                                 offsetof(Record, seventh)};
// The date-time and the strings are passed to helpers by guest address, so they need offsets of
// their own instead of a place in the word arrays.
constexpr uint32_t kBig = offsetof(Record, big);
constexpr uint32_t kName1 = offsetof(Record, name1);
constexpr uint32_t kName2 = offsetof(Record, name2);

// The text form's labels (our own).
constinit const foundation::FrameworkConstantText kOpenLabel{"numbers and names {"};
// The first label has no leading comma because it follows the opening brace directly. The later
// ones carry their own separator, so another field can only be put in front of this one if the
// commas are moved too.
constinit const foundation::FrameworkConstantText kFirstLabel{"first "};
constinit const foundation::FrameworkConstantText kFourthLabel{", fourth "};
constinit const foundation::FrameworkConstantText kSecondLabel{", second "};
constinit const foundation::FrameworkConstantText kThirdLabel{", third "};
constinit const foundation::FrameworkConstantText kFifthLabel{", fifth "};
constinit const foundation::FrameworkConstantText kName2Label{", name2 "};
constinit const foundation::FrameworkConstantText kStampLabel{", stamp "};
constinit const foundation::FrameworkConstantText kSixthLabel{", sixth "};
constinit const foundation::FrameworkConstantText kSeventhLabel{", seventh "};
constinit const foundation::FrameworkConstantText kName1Label{", name1 "};
constinit const foundation::FrameworkConstantText kCloseLabel{"}"};

}  // namespace

// Links the type name to the data-record kind as its parent. It has external linkage through the
// header, while the name it points to stays private here.
constinit const protocol_types::ClassKind kNumbersAndNamesKind{&kName, 0,
                                                               &protocol_types::kDataRecordKind};

// One constant descriptor is shared by all callers. It lets generic value-record code obtain the
// table, the size, the constructor and the assignment without knowing this record's fields.
const ValueRecordClass& NumbersAndNamesClass() {
  static constexpr ValueRecordClass kValueClass{&NumbersAndNamesTable, kNumbersAndNamesKind,
                                                sizeof(Record), &ConstructNumbersAndNamesRecord,
                                                &AssignNumbersAndNamesRecord};
  return kValueClass;
}

uint32_t NumbersAndNamesTable() {
  return kClass.Table();
}

uint32_t ConstructNumbersAndNamesRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructNumbersAndNamesRecord">();
  protocol_types::RecordInterfaceInit(record);
  Record& fields = At<Record>(record);
  // Stored after the root's own initialisation, so that this class's table is the one left in the
  // record.
  fields.root.table = NumbersAndNamesTable();
  for (uint32_t offset : kLeadingWords)
    At<vdk::be_u32>(record + offset) = 0;
  // The date-time starts at the named null value, not at a literal 0 like the numbers. Two newly
  // constructed records therefore agree in every field.
  fields.big = shared_objects::kNullDateTime;
  for (uint32_t offset : kTrailingWords)
    At<vdk::be_u32>(record + offset) = 0;
  // Both strings are built in place because the memory need not contain valid strings before this
  // point. From here on StringAssign and StringDestroy may be used on them.
  strings::StringInitEmpty(record + kName1);
  strings::StringInitEmpty(record + kName2);
  return record;
}

void DestroyNumbersAndNamesRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyNumbersAndNamesRecord">();
  At<Record>(record).root.table = NumbersAndNamesTable();
  // The strings are released in the reverse of the order in which they were constructed, and the
  // root is dismantled only after both.
  strings::StringDestroy(record + kName2);
  strings::StringDestroy(record + kName1);
  protocol_types::RecordRootDestroy(record);
}

uint32_t DeleteNumbersAndNamesRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(Entries::kDelete);
  // Destruction comes first because the following call may release the record's memory. Bit 0 of
  // the flags decides that, so with flags 0 the memory stays with the caller.
  DestroyNumbersAndNamesRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(Entries::kDelete, DeleteNumbersAndNamesRecord);

uint32_t AssignNumbersAndNamesRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Entries::kAssign);
  // Self-assignment returns before any field is touched, which keeps both StringAssign calls from
  // getting one string as source and target.
  if (record == other) return record;
  for (uint32_t offset : kLeadingWords) {
    At<vdk::be_u32>(record + offset) = static_cast<uint32_t>(At<vdk::be_u32>(other + offset));
  }
  // Copied by address as a single 64-bit value, so neither half needs separate handling.
  foundation::CopyInt64(record + kBig, other + kBig);
  for (uint32_t offset : kTrailingWords) {
    At<vdk::be_u32>(record + offset) = static_cast<uint32_t>(At<vdk::be_u32>(other + offset));
  }
  strings::StringAssign(record + kName1, other + kName1);
  strings::StringAssign(record + kName2, other + kName2);
  return record;
}
VDK_GUEST_FUNCTION(Entries::kAssign, AssignNumbersAndNamesRecord);

uint32_t NumbersAndNamesRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Entries::kEquals);
  // The numbers are tested before the strings, so records that differ in a number return without
  // any character being compared. For example, with second 5 against 6 the loop ends at its second
  // pass with 0.
  for (uint32_t offset : kLeadingWords) {
    if (At<vdk::be_u32>(record + offset) != At<vdk::be_u32>(other + offset)) return 0;
  }
  if (foundation::Int64Equals(record + kBig, other + kBig) == 0) return 0;
  for (uint32_t offset : kTrailingWords) {
    if (At<vdk::be_u32>(record + offset) != At<vdk::be_u32>(other + offset)) return 0;
  }
  // The first word of a string object is the address of its characters, so reading a word at the
  // string's offset gives StringEquals what it needs.
  if (!foundation::StringEquals(At<vdk::be_u32>(record + kName1),
                                At<vdk::be_u32>(other + kName1))) {
    return 0;
  }
  return foundation::StringEquals(At<vdk::be_u32>(record + kName2), At<vdk::be_u32>(other + kName2))
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(Entries::kEquals, NumbersAndNamesRecordsEqual);

bool WriteNumbersAndNamesRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteNumbersAndNamesRecord">();
  // Starts as true and is only ever lowered by &=. Each field is still attempted after a failure,
  // so false means at least one field was not written, not that writing stopped there.
  bool written = true;
  for (uint32_t offset : kLeadingWords)
    written &= WriteWordField(message, record + offset);
  written &= WriteLongField(message, record + kBig);
  for (uint32_t offset : kTrailingWords)
    written &= WriteWordField(message, record + offset);
  written &= protocol_types::WriteStringField(message, record + kName1);
  written &= protocol_types::WriteStringField(message, record + kName2);
  return written;
}

bool ReadNumbersAndNamesRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadNumbersAndNamesRecord">();
  bool read = true;
  // Mirrors the loops of WriteNumbersAndNamesRecord; the two functions have to be changed
  // together. After a false result some fields may hold new values and others their earlier ones,
  // so the record should not be taken as a whole.
  for (uint32_t offset : kLeadingWords)
    read &= ReadWordField(message, record + offset);
  read &= ReadLongField(message, record + kBig);
  for (uint32_t offset : kTrailingWords)
    read &= ReadWordField(message, record + offset);
  read &= protocol_types::ReadStringField(message, record + kName1);
  read &= protocol_types::ReadStringField(message, record + kName2);
  return read;
}

// Exists because slots receive the record as their first argument, while the free form takes the
// message first. The bool becomes the 1 or 0 that guest callers receive.
uint32_t NumbersAndNamesRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Entries::kWrite);
  return WriteNumbersAndNamesRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kWrite, NumbersAndNamesRecordWriteTo);

uint32_t NumbersAndNamesRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Entries::kRead);
  return ReadNumbersAndNamesRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kRead, NumbersAndNamesRecordReadFrom);

uint32_t AppendNumbersAndNamesText(uint32_t builder, uint32_t record) {
  vdk::guest::Enter<"AppendNumbersAndNamesText">();
  const Record& fields = At<Record>(record);
  // Appends a label and then a number. The value is passed as signed, so a stored 0xFFFFFFFF
  // reaches the builder as -1.
  auto number = [builder](const foundation::FrameworkConstantText& label, uint32_t value) {
    foundation::TextBuilderAppendString(builder, label.Address());
    foundation::TextBuilderAppendInteger(builder, static_cast<int32_t>(value));
  };
  // Takes the address of the string object itself, not of its characters, unlike the equality test
  // above.
  auto text = [builder](const foundation::FrameworkConstantText& label, uint32_t string) {
    foundation::TextBuilderAppendString(builder, label.Address());
    foundation::TextBuilderAppendStringObject(builder, string);
  };
  // The text order is separate from the wire order and does not use the offset arrays. With first
  // 1 and fourth 4, the text begins "numbers and names {first 1, fourth 4, second ".
  foundation::TextBuilderAppendString(builder, kOpenLabel.Address());
  number(kFirstLabel, fields.first);
  number(kFourthLabel, fields.fourth);
  number(kSecondLabel, fields.second);
  number(kThirdLabel, fields.third);
  number(kFifthLabel, fields.fifth);
  text(kName2Label, record + kName2);
  foundation::TextBuilderAppendString(builder, kStampLabel.Address());
  // The date-time is rendered by its own formatter from the field's address, because the number
  // helper above handles only 32 bits.
  shared_objects::AppendDateTimeText(builder, record + kBig);
  number(kSixthLabel, fields.sixth);
  number(kSeventhLabel, fields.seventh);
  text(kName1Label, record + kName1);
  foundation::TextBuilderAppendString(builder, kCloseLabel.Address());
  return builder;
}

}  // namespace tavo::online::client_proxies
