// The data record of methods 7 and 22 of the thirty-method service.
#include "online/call_handlers/thirty_method_service/method7_records.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/call_handlers/thirty_method_service/call_handlers_value_methods.h"
#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/numbers/int64_values.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Drives a 64-byte guest record from one table of field offsets and kinds: construction,
// destruction, assignment, comparison and both wire directions are loops over that table. Its
// order is the wire order, so reordering it changes the message format as well as the order of
// destruction. Two classes share the layout and differ only in their table word and the entry in
// their slot. A record must be constructed before it is assigned to or destroyed, because its
// texts are owned.
constexpr std::array<uint32_t, 1> kBaseSlots = {kDeleteMethod7RecordBaseEntry.kAddress};
constexpr std::array<uint32_t, 1> kRecordSlots = {kDeleteMethod7RecordEntry.kAddress};
constinit const foundation::FrameworkClass kBaseClass{"ServiceRecordBase", kBaseSlots};
constinit const foundation::FrameworkClass kRecordClass{"ServiceRecord", kRecordSlots};

// The kind picks the treatment: a number is a 4-byte word, a text is an owned string, and a value
// is 8 bytes handled by the 64-bit helpers.
enum class Kind : uint8_t { kNumber, kText, kValue };
// Padding has no entry here, so the loops neither set, copy, compare nor send it. For example,
// second_text at 16 is followed by first_value at 24, and the word at 20 is skipped.
struct Field {
  uint32_t offset;
  Kind kind;
};
// The nine fields in wire order.
constexpr std::array<Field, 9> kFields = {{
    {offsetof(Method7Record, first_number), Kind::kNumber},
    {offsetof(Method7Record, first_text), Kind::kText},
    {offsetof(Method7Record, second_number), Kind::kNumber},
    {offsetof(Method7Record, second_text), Kind::kText},
    {offsetof(Method7Record, first_value), Kind::kValue},
    {offsetof(Method7Record, second_value), Kind::kValue},
    {offsetof(Method7Record, third_text), Kind::kText},
    {offsetof(Method7Record, third_value), Kind::kValue},
    {offsetof(Method7Record, fourth_text), Kind::kText},
}};

// Meant for the two fixed-width kinds. A text would get 4, the width of its pointer word and not
// its length on the wire, which is why the writer sends texts another way.
uint32_t ElementSize(Kind kind) {
  return kind == Kind::kValue ? 8 : 4;
}

// The shared body of both deleting destructors. The texts go first because their pointers lie
// inside the storage that may then be freed.
uint32_t DeleteWith(uint32_t record, uint32_t flags) {
  DestroyMethod7Record(record);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}

}  // namespace

uint32_t Method7RecordBaseTable() {
  return kBaseClass.Table();
}

uint32_t Method7RecordTable() {
  return kRecordClass.Table();
}

uint32_t ConstructMethod7RecordBase(uint32_t record) {
  vdk::guest::Enter<"ConstructMethod7RecordBase">();
  At<Method7Record>(record).table = Method7RecordBaseTable();
  for (const Field& field : kFields) {
    if (field.kind == Kind::kText) strings::StringInitEmpty(record + field.offset);
    else if (field.kind == Kind::kValue) foundation::ZeroInt64(record + field.offset);
    else At<vdk::be_u32>(record + field.offset) = 0;
  }
  return record;
}

uint32_t ConstructMethod7Record(uint32_t record) {
  vdk::guest::Enter<"ConstructMethod7Record">();
  ConstructMethod7RecordBase(record);
  // This store must follow the base construction, which sets its own table; in the other order a
  // virtual delete would go through the base's slot.
  At<Method7Record>(record).table = Method7RecordTable();
  return record;
}

void DestroyMethod7Record(uint32_t record) {
  vdk::guest::Enter<"DestroyMethod7Record">();
  // The record steps back to its base class before its fields go, as in C++ destruction. Since the
  // derived class adds no field, this one body serves both.
  At<Method7Record>(record).table = Method7RecordBaseTable();
  // Walked backwards so that the texts are destroyed in the reverse of their construction; numbers
  // and values own nothing and are passed over.
  for (auto field = kFields.rbegin(); field != kFields.rend(); ++field) {
    if (field->kind == Kind::kText) strings::StringDestroy(record + field->offset);
  }
}

uint32_t DeleteMethod7RecordBase(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteMethod7RecordBaseEntry);
  return DeleteWith(record, flags);
}
VDK_GUEST_FUNCTION(kDeleteMethod7RecordBaseEntry, DeleteMethod7RecordBase);

uint32_t DeleteMethod7Record(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteMethod7RecordEntry);
  return DeleteWith(record, flags);
}
VDK_GUEST_FUNCTION(kDeleteMethod7RecordEntry, DeleteMethod7Record);

uint32_t AssignMethod7Record(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"AssignMethod7Record">();
  // The table word is not among the fields, so the target keeps its own class whichever of the two
  // classes the source has.
  for (const Field& field : kFields) {
    if (field.kind == Kind::kText) {
      strings::StringAssign(record + field.offset, other + field.offset);
    } else if (field.kind == Kind::kValue) {
      foundation::CopyInt64(record + field.offset, other + field.offset);
    } else {
      At<vdk::be_u32>(record + field.offset) =
          static_cast<uint32_t>(At<vdk::be_u32>(other + field.offset));
    }
  }
  return record;
}

bool Method7RecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"Method7RecordsEqual">();
  for (const Field& field : kFields) {
    const uint32_t a = record + field.offset, b = other + field.offset;
    // A text's word is a pointer, so its characters are compared instead: two records holding
    // separate copies of the same text are equal although those words differ.
    const bool equal =
        field.kind == Kind::kText
            ? foundation::StringEquals(At<vdk::be_u32>(a), At<vdk::be_u32>(b))
        : field.kind == Kind::kValue ? foundation::LoadInt64(a) == foundation::LoadInt64(b)
                                     : At<vdk::be_u32>(a) == At<vdk::be_u32>(b);
    if (!equal) return false;
  }
  return true;
}

bool WriteMethod7Record(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"WriteMethod7Record">();
  bool written = true;
  for (const Field& field : kFields) {
    const uint32_t at = record + field.offset;
    // The &= does not short-circuit, so the later fields are still written after one fails, and a
    // single failure is enough to make the answer false.
    written &= field.kind == Kind::kText
                   ? protocol_types::WriteStringField(stream, at)
                   : serialisation::StreamWrite(stream, at, ElementSize(field.kind), 1);
  }
  return written;
}

bool ReadMethod7Record(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"ReadMethod7Record">();
  for (const Field& field : kFields) {
    const uint32_t at = record + field.offset;
    // Numbers and values are stored only when all their bytes are there: the field that does
    // not read keeps its value too.
    const bool read = field.kind == Kind::kText    ? protocol_types::ReadStringField(stream, at)
                      : field.kind == Kind::kValue ? protocol_types::ReadU64(stream, at)
                                                   : protocol_types::ReadU32Array(stream, at, 1);
    // There is no rollback. If the stream ends right after second_number, the first three fields
    // are new and the other six are old, so the caller must discard the record on false.
    if (!read) return false;
  }
  return true;
}

}  // namespace tavo::online::call_handlers
