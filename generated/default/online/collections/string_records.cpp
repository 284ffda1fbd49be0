// String-holding records: constructors, copies, setters, default texts and release.
#include "online/collections/string_records.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "online/collections/collections_object_methods.h"
#include "online/collections/collections_objects_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/tagged_objects.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::collections {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Builds, copies, fills and releases small guest-memory records whose text fields may own heap
// blocks. Callers pass a record's guest address, and fields are reached through it by offset.
// Initializers take raw storage and give the string fields a first value, because the setters free
// whatever block a field already holds. Destroy functions release strings but leave the storage;
// the delete functions that take flags release the strings first, then free the storage when bit 0
// is set. Records with a class table have it stored at construction and again at destruction.
constexpr std::array<uint32_t, 1> kTextPairSlots{kTextPairRecordDeleteEntry.kAddress};
constexpr std::array<uint32_t, 1> kNamedWordSlots{kNamedWordDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kTextPairClass{"TextPairRecord", kTextPairSlots};
constinit const foundation::FrameworkClass kNamedWordClass{"NamedWord", kNamedWordSlots};

constinit const foundation::FrameworkConstantText kDefaultFirst{"key"};
constinit const foundation::FrameworkConstantText kDefaultSecond{"value"};

// The characters of the FrameworkString field at `field`.
uint32_t Chars(uint32_t field) {
  return At<vdk::be_u32>(field);
}

// A field set from C text (string assignment).
void SetField(uint32_t field, uint32_t text) {
  strings::StringAssignCStr(field, text);
}

// A field left null or empty set from `text`.
void DefaultField(uint32_t field, uint32_t text) {
  // StringEquals takes null as the empty text, so one comparison covers both cases: a field
  // holding "a" is kept, a null one is replaced.
  if (foundation::StringEquals(Chars(field), foundation::EmptyStringLiteral())) {
    SetField(field, text);
  }
}

uint32_t FreeWhenAsked(uint32_t object, uint32_t flags) {
  // The address is returned even after the free, so a caller may then use it as a value but not
  // read through it.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

}  // namespace

// --- StringPair and SingleStringRecord ------------------------------------------------------

uint32_t StringPairDefaultFirstText() {
  return kDefaultFirst.Address();
}

uint32_t StringPairDefaultSecondText() {
  return kDefaultSecond.Address();
}

uint32_t StringPairInit(uint32_t pair) {
  vdk::guest::Enter<"StringPairInit">();
  strings::StringInitEmpty(pair + offsetof(StringPair, first));
  strings::StringInitEmpty(pair + offsetof(StringPair, second));
  return pair;
}

void StringPairDefaultFirst(uint32_t pair) {
  vdk::guest::Enter<"StringPairDefaultFirst">();
  DefaultField(pair + offsetof(StringPair, first), StringPairDefaultFirstText());
}

void StringPairDefaultSecond(uint32_t pair) {
  vdk::guest::Enter<"StringPairDefaultSecond">();
  DefaultField(pair + offsetof(StringPair, second), StringPairDefaultSecondText());
}

void StringPairDestroy(uint32_t pair) {
  vdk::guest::Enter<"StringPairDestroy">();
  strings::StringDestroy(pair + offsetof(StringPair, second));
  strings::StringDestroy(pair + offsetof(StringPair, first));
}

uint32_t SingleStringRecordInit(uint32_t record) {
  vdk::guest::Enter<"SingleStringRecordInit">();
  strings::StringInitEmpty(record + offsetof(SingleStringRecord, text));
  return record;
}

void SingleStringRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"SingleStringRecordDestroy">();
  strings::StringDestroy(record + offsetof(SingleStringRecord, text));
}

// --- TextPairRecord -------------------------------------------------------------------------

uint32_t TextPairRecordTable() {
  return kTextPairClass.Table();
}

uint32_t TextPairRecordInit(uint32_t record, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"TextPairRecordInit">();
  TextPairRecord& fields = At<TextPairRecord>(record);
  fields.table = TextPairRecordTable();
  // Both strings must exist before SetField runs, since it frees the field's old block and would
  // otherwise take raw storage for a pointer.
  strings::StringInitEmpty(record + offsetof(TextPairRecord, first));
  strings::StringInitEmpty(record + offsetof(TextPairRecord, second));
  fields.has_second = 0;
  SetField(record + offsetof(TextPairRecord, first), first);
  // A null `second` keeps the empty text with has_second 0, while a pointer to an empty text sets
  // has_second to 1, so the flag tells an absent text from an empty one.
  if (second != 0) {
    SetField(record + offsetof(TextPairRecord, second), second);
    fields.has_second = 1;
  }
  return record;
}

void TextPairRecordSetFirst(uint32_t record, uint32_t text) {
  vdk::guest::Enter<"TextPairRecordSetFirst">();
  SetField(record + offsetof(TextPairRecord, first), text);
}

void TextPairRecordSetSecond(uint32_t record, uint32_t text) {
  vdk::guest::Enter<"TextPairRecordSetSecond">();
  SetField(record + offsetof(TextPairRecord, second), text);
}

void TextPairRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"TextPairRecordDestroy">();
  TextPairRecord& fields = At<TextPairRecord>(record);
  fields.has_second = 0;
  // The record's own table is put back before the strings go, so a record carrying another table
  // is of this class again while it is taken down.
  fields.table = TextPairRecordTable();
  strings::StringDestroy(record + offsetof(TextPairRecord, second));
  strings::StringDestroy(record + offsetof(TextPairRecord, first));
}

uint32_t TextPairRecordDelete(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"TextPairRecordDelete">();
  TextPairRecordDestroy(record);
  return FreeWhenAsked(record, flags);
}
VDK_GUEST_FUNCTION(kTextPairRecordDeleteEntry, TextPairRecordDelete);

// --- WordsAndTextRecord and WordPairTextRecord ----------------------------------------------

uint32_t WordsAndTextRecordInit(uint32_t record) {
  vdk::guest::Enter<"WordsAndTextRecordInit">();
  strings::StringInitEmpty(record + offsetof(WordsAndTextRecord, text));
  for (vdk::be_u32& word : At<WordsAndTextRecord>(record).words)
    word = 0;
  return record;
}

void WordsAndTextRecordSetText(uint32_t record, uint32_t text) {
  vdk::guest::Enter<"WordsAndTextRecordSetText">();
  SetField(record + offsetof(WordsAndTextRecord, text), text);
}

void WordsAndTextRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"WordsAndTextRecordDestroy">();
  strings::StringDestroy(record + offsetof(WordsAndTextRecord, text));
}

uint32_t WordPairTextRecordInit(uint32_t record, uint32_t first_word, uint32_t second_word,
                                uint32_t last_word, uint32_t string) {
  vdk::guest::Enter<"WordPairTextRecordInit">();
  WordPairTextRecord& fields = At<WordPairTextRecord>(record);
  fields.first_word = first_word;
  fields.second_word = second_word;
  fields.last_word = last_word;
  // DuplicateString writes the field without freeing anything, so the record must be
  // unconstructed; on a live record the old block would be lost. `string` is the address of a
  // string field, not of characters, hence the read through Chars.
  strings::DuplicateString(record + offsetof(WordPairTextRecord, text), Chars(string));
  return record;
}

uint32_t WordPairTextRecordCopy(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"WordPairTextRecordCopy">();
  const WordPairTextRecord& from = At<WordPairTextRecord>(other);
  // Init reads the characters through the address of the other's text field, so the two records
  // end with separate blocks and can be destroyed in either order.
  return WordPairTextRecordInit(record, from.first_word, from.second_word, from.last_word,
                                other + offsetof(WordPairTextRecord, text));
}

void WordPairTextRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"WordPairTextRecordDestroy">();
  strings::StringDestroy(record + offsetof(WordPairTextRecord, text));
}

// --- Arrays of strings ----------------------------------------------------------------------

void FixedStringArrayDestroy(uint32_t array) {
  vdk::guest::Enter<"FixedStringArrayDestroy">();
  const uint32_t count = At<FixedStringArray>(array).count;
  // A count of 3 releases the strings at offsets 0, 4 and 8; a count of 40 is cut to 32, so no
  // word past the slots is taken for a string.
  const uint32_t in_use = count < kFixedStringArraySlots ? count : kFixedStringArraySlots;
  for (uint32_t i = 0; i < in_use; ++i)
    strings::StringDestroy(array + 4 * i);
}

void StringArrayDelete(uint32_t first, int32_t count) {
  vdk::guest::Enter<"StringArrayDelete">();
  if (first == 0) return;
  const uint32_t held = strings::CountedBlockCount(first);
  const uint32_t asked = count > 0 ? static_cast<uint32_t>(count) : 0u;
  // The smaller count wins: 5 asked of 3 held releases 3, and -1 asked releases none. Strings past
  // the asked count keep their blocks although the array is freed, so a caller must pass the full
  // count to release everything.
  const uint32_t strings_held = asked < held ? asked : held;
  for (uint32_t i = 0; i < strings_held; ++i)
    strings::StringDestroy(first + 4 * i);
  // The allocation begins at the count word, 4 bytes before the first string, and goes back under
  // the text category, not the array category DeleteStringRecords uses.
  core_runtime::FrameworkRelease(first - 4, AllocationCategory::kText);
}

// --- StringRecord ---------------------------------------------------------------------------

uint32_t DeleteStringRecords(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"DeleteStringRecords">();
  // Bit 1 decides what the address means: a lone record starts its own allocation, an array's
  // starts 4 bytes earlier. Flags 1 frees a single record, 2 releases an array's strings but keeps
  // its storage, and 3 does both for an array.
  if ((flags & kStringRecordArrayForm) == 0) {
    strings::StringDestroy(record + offsetof(StringRecord, text));
    return FreeWhenAsked(record, flags);
  }
  const uint32_t block = record - 4;
  // The count is the array's own, but never more elements than the array's heap block holds
  // (when the block is the C runtime heap's, which knows its size) nor any past the top of guest
  // memory: a forged count reads and releases nothing beyond the array.
  uint32_t count = At<vdk::be_u32>(block);
  // Dividing the bytes left above `record` by the element size keeps the address arithmetic in the
  // loop from wrapping round to low memory.
  const uint32_t reachable = (0xFFFFFFFFu - record) / sizeof(StringRecord);
  if (count > reachable) count = reachable;
  const uint32_t heap_block = core_runtime::BlockFromUserPointer(block);
  if (const uint32_t held = vdk::crt::MemSize(heap_block); held != 0) {
    // The heap block may begin before the count word, so the distance from its start to the first
    // element comes off its size: 68 bytes with elements starting 4 bytes in leave 64 for
    // elements.
    const uint32_t in_front = record - heap_block;
    // A size no larger than that distance gives 0, since the unsigned subtraction would wrap to a
    // huge room.
    const uint32_t room = held > in_front ? (held - in_front) / sizeof(StringRecord) : 0u;
    if (count > room) count = room;
  }
  // The index is tested before it is lowered, so a count of 3 visits 2, 1, 0 and a count of 0
  // visits nothing.
  for (uint32_t i = count; i-- > 0;) {
    strings::StringDestroy(record + i * static_cast<uint32_t>(sizeof(StringRecord)) +
                           offsetof(StringRecord, text));
  }
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(block, AllocationCategory::kArray);
  }
  return block;
}

// --- NamedWord ------------------------------------------------------------------------------

uint32_t NamedWordTable() {
  return kNamedWordClass.Table();
}

uint32_t NamedWordInit(uint32_t record, uint32_t name) {
  vdk::guest::Enter<"NamedWordInit">();
  NamedWordRecord& fields = At<NamedWordRecord>(record);
  fields.table = NamedWordTable();
  // `name` is the address of a FrameworkString, unlike the C texts TextPairRecordInit takes.
  strings::DuplicateString(record + offsetof(NamedWordRecord, name), Chars(name));
  fields.word = 0;
  return record;
}

uint32_t NamedWordCopy(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"NamedWordCopy">();
  // The other's word is not carried over: a record with word 7 gives a copy with the same name and
  // word 0.
  return NamedWordInit(record, other + offsetof(NamedWordRecord, name));
}

void NamedWordDestroy(uint32_t record) {
  vdk::guest::Enter<"NamedWordDestroy">();
  At<NamedWordRecord>(record).table = NamedWordTable();
  strings::StringDestroy(record + offsetof(NamedWordRecord, name));
  // This comes last because the table is then the data-less base's and no longer leads to
  // NamedWordDelete, which would release the name.
  foundation::TableOnlyObjectReset(record);
}

uint32_t NamedWordDelete(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"NamedWordDelete">();
  NamedWordDestroy(record);
  return FreeWhenAsked(record, flags);
}
VDK_GUEST_FUNCTION(kNamedWordDeleteEntry, NamedWordDelete);

// --- Single-member string setters -----------------------------------------------------------

void SetNameTakingString(uint32_t record, uint32_t name) {
  vdk::guest::Enter<"SetNameTakingString">();
  // An argument holding the record's own characters is not released: the record keeps them.
  const bool own = Chars(name) == Chars(record + kSetterStringOffset);
  // `name` is the source of the assignment, so its block is released only afterwards. Two null
  // strings also count as the same characters, and the skipped release then has nothing to free.
  strings::StringAssign(record + kSetterStringOffset, name);
  if (!own) strings::StringDestroy(name);
}
VDK_GUEST_FUNCTION(kSetNameTakingStringEntry, SetNameTakingString);

void SetNameAndValue(uint32_t record, uint32_t name, uint32_t value) {
  vdk::guest::Enter<"SetNameAndValue">();
  // Unlike SetNameTakingString, this leaves `name`'s block with the caller.
  strings::StringAssign(record + kSetterStringOffset, name);
  At<vdk::be_u32>(record + kSetterStringOffset + 4) = value;
}
VDK_GUEST_FUNCTION(kSetNameAndValueEntry, SetNameAndValue);

void SetTextMember(uint32_t record, uint32_t text) {
  vdk::guest::Enter<"SetTextMember">();
  strings::StringAssign(record + kSetterStringOffset, text);
}
VDK_GUEST_FUNCTION(kSetTextEntry, SetTextMember);

void ReleaseLoneString(uint32_t object) {
  vdk::guest::Enter(kReleaseLoneStringEntries);
  // Only the string is released; the object's storage stays with its owner.
  strings::StringDestroy(object);
}
VDK_GUEST_FUNCTION(kReleaseLoneStringEntries, ReleaseLoneString);

}  // namespace tavo::online::collections
