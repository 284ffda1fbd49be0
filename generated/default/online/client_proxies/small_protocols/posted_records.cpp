// The posted record and the word-kind record's text form.
#include "online/client_proxies/small_protocols/posted_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/small_protocols/client_proxies_small_protocol_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/value_record_fields.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using Entries = PostedRecordEntries;

// The table slots are generated from the entries type. Delete, assign, equals, write and read are
// registered under the same constants further down, so each slot leads to its function here.
constexpr auto kSlots = ValueRecordSlots<Entries>();
constinit const foundation::FrameworkClass kClass{"PostedRecord", kSlots};
constinit const foundation::FrameworkConstantText kName{kPostedRecordTypeName};

// The four leading numbers in wire order, the text and the fifth.
constexpr std::array<uint32_t, 4> kLeadingWords{
    offsetof(PostedRecord, first), offsetof(PostedRecord, second), offsetof(PostedRecord, third),
    offsetof(PostedRecord, fourth)};
constexpr uint32_t kText = offsetof(PostedRecord, text);
constexpr uint32_t kFifth = offsetof(PostedRecord, fifth);

// The text forms' labels (our own).
constinit const foundation::FrameworkConstantText kPostedOpen{"posted record {"};
// Parallel to kLeadingWords: label i names the number at offset i, so the two arrays must change
// together. The separators are part of the labels, which is why the first has no comma.
constinit const std::array<foundation::FrameworkConstantText, 4> kPostedLabels{
    foundation::FrameworkConstantText{"first "}, foundation::FrameworkConstantText{", second "},
    foundation::FrameworkConstantText{", third "}, foundation::FrameworkConstantText{", fourth "}};
constinit const foundation::FrameworkConstantText kPostedFifth{", fifth "};
constinit const foundation::FrameworkConstantText kPostedText{", text "};
constinit const foundation::FrameworkConstantText kClose{"}"};
constinit const foundation::FrameworkConstantText kWordKindOpen{"word kind record {"};
constinit const foundation::FrameworkConstantText kWordKindValue{"value "};
constinit const foundation::FrameworkConstantText kWordKindFirst{", kind: primary"};
constinit const foundation::FrameworkConstantText kWordKindSecond{", kind: secondary"};
constinit const foundation::FrameworkConstantText kWordKindOther{", kind "};

// Loads a big-endian guest word and returns it in host order, ready for comparing or printing.
uint32_t Word(uint32_t place) { return At<vdk::be_u32>(place); }

}  // namespace

// Links the record to the data record kind as its parent.
constinit const protocol_types::ClassKind kPostedRecordKind{&kName, 0,
                                                            &protocol_types::kDataRecordKind};

const ValueRecordClass& PostedRecordClass() {
  // Bundles what generic value-record code needs to handle this type: the table, the kind, the
  // size, and how to construct and assign one. Being a function-local constant, it allows the
  // returned reference to be kept.
  static constexpr ValueRecordClass kValueClass{&PostedRecordTable, kPostedRecordKind,
                                                sizeof(PostedRecord), &ConstructPostedRecord,
                                                &AssignPostedRecord};
  return kValueClass;
}

uint32_t PostedRecordTable() {
  return kClass.Table();
}

uint32_t ConstructPostedRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructPostedRecord">();
  // The root goes first and the table is set after it, so that the finished object carries this
  // class's table and not the one of its base.
  protocol_types::RecordInterfaceInit(record);
  At<PostedRecord>(record).root.table = PostedRecordTable();
  for (uint32_t offset : kLeadingWords) At<vdk::be_u32>(record + offset) = 0;
  strings::StringInitEmpty(record + kText);
  At<vdk::be_u32>(record + kFifth) = 0;
  // Returns its argument, as guest constructors do, so that a caller can chain on the address.
  return record;
}

void DestroyPostedRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyPostedRecord">();
  // Puts this class's table back before taking the object apart, the usual first step of a C++
  // destructor. The text then goes before the root, the reverse of construction.
  At<PostedRecord>(record).root.table = PostedRecordTable();
  strings::StringDestroy(record + kText);
  protocol_types::RecordRootDestroy(record);
}

// The table's delete entry: it ends the record's contents first and leaves the storage to
// DeleteRecordInterface, which gets the flags unchanged.
uint32_t DeletePostedRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(Entries::kDelete);
  DestroyPostedRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(Entries::kDelete, DeletePostedRecord);

uint32_t AssignPostedRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Entries::kAssign);
  // Self-assignment leaves early, so the string is never assigned from itself. Otherwise only the
  // six fields are copied; the target keeps its own table.
  if (record == other) return record;
  for (uint32_t offset : kLeadingWords) At<vdk::be_u32>(record + offset) = Word(other + offset);
  strings::StringAssign(record + kText, other + kText);
  At<vdk::be_u32>(record + kFifth) = Word(other + kFifth);
  return record;
}
VDK_GUEST_FUNCTION(Entries::kAssign, AssignPostedRecord);

uint32_t PostedRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Entries::kEquals);
  for (uint32_t offset : kLeadingWords) {
    if (Word(record + offset) != Word(other + offset)) return 0;
  }
  // The first word of a string object is the address of its characters, so this compares the
  // contents of the two texts and not the identity of the string objects.
  if (!foundation::StringEquals(Word(record + kText), Word(other + kText))) return 0;
  return Word(record + kFifth) == Word(other + kFifth) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kEquals, PostedRecordsEqual);

bool WritePostedRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WritePostedRecord">();
  bool written = true;
  // The &= does not short-circuit: after a failed field the later ones are still attempted, and
  // one failure is enough to make the result false. If the text fails, the fifth number is still
  // written but the function returns false.
  for (uint32_t offset : kLeadingWords) written &= WriteWordField(message, record + offset);
  written &= protocol_types::WriteStringField(message, record + kText);
  written &= WriteWordField(message, record + kFifth);
  return written;
}

// Takes the fields in the order WritePostedRecord puts them: four numbers, the text, the fifth
// number. On false the record may be partly filled, so its contents must not be used, though it
// still has to be destroyed.
bool ReadPostedRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadPostedRecord">();
  bool read = true;
  for (uint32_t offset : kLeadingWords) read &= ReadWordField(message, record + offset);
  read &= protocol_types::ReadStringField(message, record + kText);
  read &= ReadWordField(message, record + kFifth);
  return read;
}

// The table's entry takes the record first and the message second, the reverse of
// WritePostedRecord, and turns the bool into the guest's 1 or 0.
uint32_t PostedRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Entries::kWrite);
  return WritePostedRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kWrite, PostedRecordWriteTo);

uint32_t PostedRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Entries::kRead);
  return ReadPostedRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kRead, PostedRecordReadFrom);

uint32_t PostedRecordText(uint32_t builder, uint32_t record) {
  vdk::guest::Enter<"PostedRecordText">();
  // Numbers are printed as signed: a stored 0xFFFFFFFF appears as -1.
  auto number = [builder](const foundation::FrameworkConstantText& label, uint32_t value) {
    foundation::TextBuilderAppendString(builder, label.Address());
    foundation::TextBuilderAppendInteger(builder, static_cast<int32_t>(value));
  };
  foundation::TextBuilderAppendString(builder, kPostedOpen.Address());
  for (uint32_t i = 0; i < kLeadingWords.size(); ++i) {
    number(kPostedLabels[i], Word(record + kLeadingWords[i]));
  }
  // The fifth number is printed before the text, unlike on the wire, so the free text stands last.
  // Numbers 1 to 5 with the text abc give "posted record {first 1, second 2, third 3, fourth 4,
  // fifth 5, text abc}".
  number(kPostedFifth, Word(record + kFifth));
  foundation::TextBuilderAppendString(builder, kPostedText.Address());
  foundation::TextBuilderAppendStringObject(builder, record + kText);
  foundation::TextBuilderAppendString(builder, kClose.Address());
  return builder;
}

uint32_t WordKindRecordText(uint32_t builder, uint32_t record) {
  vdk::guest::Enter<"WordKindRecordText">();
  const TwoWordRecordFields& fields = At<TwoWordRecordFields>(record);
  foundation::TextBuilderAppendString(builder, kWordKindOpen.Address());
  foundation::TextBuilderAppendString(builder, kWordKindValue.Address());
  // The braces turn the big-endian field into a host number first; the cast then only changes how
  // its sign is read.
  foundation::TextBuilderAppendInteger(builder, static_cast<int32_t>(uint32_t{fields.first}));
  const uint32_t kind = fields.second;
  // Two kinds have names and the rest are shown as numbers. A value of 7 gives "word kind record
  // {value 7, kind: primary}" for the first labelled kind, while an unlabelled kind n ends in ",
  // kind n}" without the colon.
  if (kind == kWordKindFirstLabelled) {
    foundation::TextBuilderAppendString(builder, kWordKindFirst.Address());
  } else if (kind == kWordKindSecondLabelled) {
    foundation::TextBuilderAppendString(builder, kWordKindSecond.Address());
  } else {
    foundation::TextBuilderAppendString(builder, kWordKindOther.Address());
    foundation::TextBuilderAppendInteger(builder, static_cast<int32_t>(kind));
  }
  foundation::TextBuilderAppendString(builder, kClose.Address());
  return builder;
}

}  // namespace tavo::online::client_proxies
