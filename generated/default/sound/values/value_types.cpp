// The 8-bit, truth and string value kinds, and the steps and method tables every kind of this
// folder shares.
#include <array>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"
#include "sound/values/float_type_api.h"
#include "sound/values/handle_kinds_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/type_registry_api.h"
#include "sound/values/value_kinds_internal.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::values {

using vdk::be_u32;
using vdk::be_u8;
using vdk::guest::At;

namespace {

// What the method tables and the static type objects of one kind hold.
struct KindTables {
  const char* name;    // the type's constant name text (at most 15 characters)
  uint32_t kind_word;  // 0 built-in, 3 named, 4 sound id
  uint32_t code;       // the built-in type code (unused for the other kinds)
  // The order is fixed by callers that use slot numbers: NewValue, WriteValue, ReadValue,
  // NewParameter, WriteParameter, WriteTypeTag, NewDefaultValue, Delete. Slots 1, 2 and 5, for
  // example, are called by number from the value roots.
  std::array<uint32_t, kValueTypeSlotCount> type_slots;
  // Slot 0 of the kind's plain value table. Slots 1 and 2 are the same forwards for all kinds, so
  // they are not stored here.
  uint32_t value_delete;
  uint32_t parameter_delete;
  uint32_t at_exit;  // 0 for the named kind (its types go with the registry)
};

// The four built-in kinds in this table share this function for slot 5. What sets their tags apart
// is the data in the type object, so StaticValueType has to fill in both the kind word and the
// code.
constexpr uint32_t kBuiltinTag = kSoundFloatTypeWrite.kAddress;  // kind word, then type code

// The rows must stand in the order of the ValueKind numbers, since Tables and
// InstallValueTypeTables use that number as the index. Slot 7 is 0 for the kinds with one static
// type object, which are not deleted through their table; only the named kind has a delete there.
constexpr std::array<KindTables, kValueKindTableCount> kKinds = {{
    {"ByteValueType",
     kValueKindBuiltin,
     kValueCodeByte,
     {kByteValueTypeNewValue.kAddress, kByteValueTypeWriteValue.kAddress,
      kByteValueTypeReadValue.kAddress, kByteValueTypeNewParameter.kAddress,
      kByteValueTypeWriteParameter.kAddress, kBuiltinTag, kByteValueTypeNewDefaultValue.kAddress,
      0},
     kByteValueDelete.kAddress,
     kByteParameterDelete.kAddress,
     kByteValueTypeAtExit.kAddress},
    {"BoolValueType",
     kValueKindBuiltin,
     kValueCodeBool,
     {kBoolValueTypeNewValue.kAddress, kBoolValueTypeWriteValue.kAddress,
      kBoolValueTypeReadValue.kAddress, kBoolValueTypeNewParameter.kAddress,
      kBoolValueTypeWriteParameter.kAddress, kBuiltinTag, kBoolValueTypeNewDefaultValue.kAddress,
      0},
     kBoolValueDelete.kAddress,
     kBoolParameterDelete.kAddress,
     kBoolValueTypeAtExit.kAddress},
    {"StringValueType",
     kValueKindBuiltin,
     kValueCodeString,
     {kStringValueTypeNewValue.kAddress, kStringValueTypeWriteValue.kAddress,
      kStringValueTypeReadValue.kAddress, kStringValueTypeNewParameter.kAddress,
      kStringValueTypeWriteParameter.kAddress, kBuiltinTag,
      kStringValueTypeNewDefaultValue.kAddress, 0},
     kStringValueDelete.kAddress,
     kStringParameterDelete.kAddress,
     kStringValueTypeAtExit.kAddress},
    {"IntValueType",
     kValueKindBuiltin,
     kValueCodeInt,
     {kIntValueTypeNewValue.kAddress, kIntValueTypeWriteValue.kAddress,
      kIntValueTypeReadValue.kAddress, kIntValueTypeNewParameter.kAddress,
      kIntValueTypeWriteParameter.kAddress, kBuiltinTag, kIntValueTypeNewDefaultValue.kAddress, 0},
     kIntValueDelete.kAddress,
     kIntParameterDelete.kAddress,
     kIntValueTypeAtExit.kAddress},
    // The sound-id kind has no default of its own: its default slot makes a plain new value.
    {"SoundIdType",
     kValueKindSoundId,
     0,
     {kSoundIdValueTypeNewValue.kAddress, kSoundIdValueTypeWriteValue.kAddress,
      kSoundIdValueTypeReadValue.kAddress, kSoundIdValueTypeNewParameter.kAddress,
      kSoundIdValueTypeWriteParameter.kAddress, kWriteOneWordValue.kAddress,
      kSoundIdValueTypeNewValue.kAddress, 0},
     kSoundIdValueDelete.kAddress,
     kSoundIdParameterDelete.kAddress,
     kSoundIdValueTypeAtExit.kAddress},
    // A new handle value already holds its default (the invalid id).
    {"NamedValueType",
     kValueKindNamed,
     0,
     {kNamedValueTypeNewValue.kAddress, kNamedValueTypeWriteValue.kAddress,
      kNamedValueTypeReadValue.kAddress, kNamedValueTypeNewParameter.kAddress,
      kNamedValueTypeWriteParameter.kAddress, kNamedValueTypeWriteTypeTag.kAddress,
      kNamedValueTypeNewValue.kAddress, kNamedValueTypeDelete.kAddress},
     kHandleValueDelete.kAddress,
     kHandleParameterDelete.kAddress,
     0},
}};

// There is no range check: the kind's number must be below kValueKindTableCount.
const KindTables& Tables(ValueKind kind) {
  return kKinds[static_cast<uint32_t>(kind)];
}

constexpr uint32_t kByteDefault = 120;

// Gives the address of the value byte without telling the listeners, unlike
// ByteParameterGetValuePtr. The byte and truth kinds both keep their parameter value in this one
// byte.
uint32_t ParameterByte(uint32_t parameter) {
  return parameter + kParameterValueOffset;
}

}  // namespace

// ---- Shared steps.

void InstallValueTypeTables() {
  // Each pass fills in every kind, not just the one being asked for. Repeating it is harmless
  // because the same constants are written to the same places, so the first use of each static
  // kind can simply run it again.
  for (uint32_t k = 0; k < kValueKindTableCount; ++k) {
    const auto kind = static_cast<ValueKind>(k);
    const KindTables& tables = kKinds[k];
    for (uint32_t slot = 0; slot < kValueTypeSlotCount; ++slot) {
      // Table entries are 4-byte guest words, so slot 5, the type tag writer, lies at table + 20.
      At<be_u32>(ValueTypeTable(kind) + 4 * slot) = tables.type_slots[slot];
    }
    // A plain value's table has three entries: its own delete at +0, then the shared write and
    // read forwards at +4 and +8, which lead back to the type's slots 1 and 2.
    At<be_u32>(SoundValueTable(kind)) = tables.value_delete;
    At<be_u32>(SoundValueTable(kind) + 4) = kSoundTypedValueWrite.kAddress;
    At<be_u32>(SoundValueTable(kind) + 8) = kOneWordValueForwardSlot2.kAddress;
    At<be_u32>(ParameterTable(kind)) = tables.parameter_delete;
    // The 16 covers the text and its closing zero. StringValueType has exactly 15 characters and
    // so fills the space completely.
    vdk::guest::WriteString(ValueTypeName(kind), tables.name, 16);
  }
  At<be_u8>(kValueEmptyText) = 0;
}

uint32_t ValueEmptyText() {
  // The zero is stored again on each call, so the text is valid even when no value type has been
  // set up yet.
  At<be_u8>(kValueEmptyText) = 0;
  return kValueEmptyText;
}

namespace detail {

// The table address is the first word of value types, plain values and parameters alike. Call this
// after the base constructor, because the value roots' constructors store their own table in the
// same word.
void SetMethodTable(uint32_t object, uint32_t table) {
  At<be_u32>(object) = table;
}

// Builds the kind's one type object in its placed memory on the first call and returns the same
// address on later calls. The object is not allocated, so callers must not free it.
uint32_t StaticValueType(ValueKind kind) {
  const uint32_t type = ValueTypeObject(kind);
  be_u32& guard = At<be_u32>(ValueTypeGuard(kind));
  if ((guard & 1u) != 0) return type;
  // Bit 0 is known to be clear here, so adding 1 sets just that bit and leaves the others alone: 4
  // becomes 5. It is set before the building starts, so a nested request for the same kind would
  // get the address instead of building again.
  guard = guard + 1u;
  InstallValueTypeTables();
  const KindTables& tables = Tables(kind);
  // The type keeps only the address of its name, so the text has to be in guest memory for as long
  // as the type is used; the install step above has just written it.
  kTwoWordValueConstruct(type, tables.kind_word, ValueTypeName(kind));
  // Only the built-in types carry a code behind the two root words, so it is not written for the
  // sound-id and named kinds.
  if (tables.kind_word == kValueKindBuiltin) At<BuiltinValueType>(type).code = tables.code;
  // Must follow the root constructor, which has just stored the root table in the same word.
  detail::SetMethodTable(type, ValueTypeTable(kind));
  // The exit routine clears the guard bit again. It is registered once per construction, because
  // the early return above skips this line while the bit is set.
  if (tables.at_exit != 0) vdk::crt::Atexit(tables.at_exit);
  return type;
}

// Clears bit 0 and keeps the rest of the guard word, so 5 becomes 4. The type object's memory is
// left as it is; the next StaticValueType call for the kind constructs it anew.
void ClearValueTypeGuard(ValueKind kind) {
  be_u32& guard = At<be_u32>(ValueTypeGuard(kind));
  guard = guard & ~1u;
}

// Gives a value with its type word and table set but its payload untouched, so the caller must
// fill the payload before anything reads or releases it. The size has to cover the kind's whole
// record. The operation text is used only in the failure report, after which the result is 0.
uint32_t NewPlainValue(ValueKind kind, uint32_t type, uint32_t size, const char* operation) {
  const uint32_t value = framework::kSoundAlloc(size);
  if (value == 0) {
    framework::ReportSoundAllocFailure(operation, size);
    return 0;
  }
  kOneWordValueConstruct(value, type);
  // Replaces the root table that kOneWordValueConstruct has just stored; without this, virtual
  // calls would not reach the kind's delete or the two forwards.
  detail::SetMethodTable(value, SoundValueTable(kind));
  return value;
}

// Sets up the base and the table but not the value. StringParameterConstruct adds that step for
// its string.
uint32_t ConstructParameter(ValueKind kind, uint32_t parameter, uint32_t name) {
  framework::kSoundParameterConstruct(parameter, name);
  SetMethodTable(parameter, ParameterTable(kind));
  return parameter;
}

// Allocates, lets the kind's construct function build the parameter in place, then records its
// type. Returns 0 after reporting a failed allocation, and in that case the construct function is
// not called.
uint32_t NewParameter(uint32_t type, uint32_t name, uint32_t size,
                      uint32_t (*construct)(uint32_t parameter, uint32_t name),
                      const char* operation) {
  const uint32_t parameter = framework::kSoundAlloc(size);
  if (parameter == 0) {
    framework::ReportSoundAllocFailure(operation, size);
    return 0;
  }
  construct(parameter, name);
  // The construct functions take only the parameter and its name, so the type word has to be
  // filled in here.
  At<framework::SoundParameter>(parameter).type = type;
  return parameter;
}

// The last step of a delete: bit 0 decides whether the memory goes too, so flags 0 destroys an
// object in place. Everything the object owns must be released before this call, since its memory
// may be gone afterwards.
uint32_t FreeWhenFlagged(uint32_t object, uint32_t flags) {
  if ((flags & 1u) != 0) framework::kSoundFree(object);
  return object;
}

// The listeners run before the address is handed out, so a value that one of them updates is what
// the caller then reads.
uint32_t NotifiedValuePlace(uint32_t parameter) {
  framework::kNotifyParameterRead(parameter);
  return parameter + kParameterValueOffset;
}

}  // namespace detail

// ---- One raw byte.

void StreamReadByte(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadByte">();
  streams::StreamReadExact(stream, destination, 1, 1);
}

// ---- The 8-bit kind: one raw byte in streams.

uint32_t GetByteValueType() {
  // The first call for this kind also writes the tables of all the others, through
  // InstallValueTypeTables.
  vdk::guest::Enter<"GetByteValueType">();
  return detail::StaticValueType(ValueKind::kByte);
}

void ByteValueTypeAtExit() {
  vdk::guest::Enter(kByteValueTypeAtExit);
  detail::ClearValueTypeGuard(ValueKind::kByte);
}
VDK_GUEST_FUNCTION(kByteValueTypeAtExit, ByteValueTypeAtExit);

uint8_t ByteValueGet(uint32_t value) {
  vdk::guest::Enter<"ByteValueGet">();
  return At<ByteValue>(value).value;
}

void ByteValueSet(uint32_t value, uint8_t byte) {
  vdk::guest::Enter<"ByteValueSet">();
  At<ByteValue>(value).value = byte;
}

uint32_t ByteParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"ByteParameterConstruct">();
  return detail::ConstructParameter(ValueKind::kByte, parameter, name);
}

uint32_t ByteParameterGetValuePtr(uint32_t parameter) {
  vdk::guest::Enter<"ByteParameterGetValuePtr">();
  return detail::NotifiedValuePlace(parameter);
}

void ByteParameterSet(uint32_t parameter, uint8_t byte) {
  vdk::guest::Enter<"ByteParameterSet">();
  At<be_u8>(ParameterByte(parameter)) = byte;
  // Comes after the store so that listeners that look at the parameter find the new byte.
  framework::kNotifyParameterChanged(parameter);
}

namespace {

// The byte kind's side of the Scalar templates, which are instantiated with this struct below.
// Values travel as 32-bit words in these functions and are cut to a byte only where they are
// stored or written.
struct ByteKind {
  static constexpr ValueKind kKind = ValueKind::kByte;
  static constexpr uint32_t kDefault = 120;
  static constexpr const char* kNewValueName = "ByteValueNew";
  static constexpr const char* kNewParameterName = "ByteParameterNew";
  // Index in kValueTypeMethods of the first of the kind's six type methods, 0 to 5. The two
  // deletes lie apart from them, in the groups that start at 36 and 42.
  static constexpr uint32_t kFirstMethod = 0;
  static constexpr uint32_t kValueDeleteMethod = 36;
  static constexpr uint32_t kParameterDeleteMethod = 42;

  static uint32_t Get(uint32_t value) { return ByteValueGet(value); }
  static void Set(uint32_t value, uint32_t byte) {
    // Only the low 8 bits are kept: 300 is stored as 44.
    ByteValueSet(value, static_cast<uint8_t>(byte));
  }
  static uint32_t ReadPayload(uint32_t stream) {
    vdk::guest::StackLocal<be_u32> local;
    StreamReadByte(stream, local.address());
    // The stream fills only the first byte of the local word, so it must be read back as a byte.
    // Read as a big-endian word, a byte of 120 would land in the top 8 bits, and the other three
    // bytes would be whatever was there.
    return At<be_u8>(local.address());
  }
  static void WritePayload(uint32_t stream, uint32_t byte) {
    streams::kStreamWriteByte(stream, static_cast<uint8_t>(byte));
  }
  static uint32_t ParameterGet(uint32_t parameter) {
    // Goes through the notifying accessor, so even this plain read reaches the parameter's
    // listeners.
    return At<be_u8>(ByteParameterGetValuePtr(parameter));
  }
  static void ParameterSet(uint32_t parameter, uint32_t byte) {
    ByteParameterSet(parameter, static_cast<uint8_t>(byte));
  }
  static uint32_t ParameterConstruct(uint32_t parameter, uint32_t name) {
    return ByteParameterConstruct(parameter, name);
  }
  // Stores the zero directly, so no change notification goes out, unlike ParameterSet.
  static void ClearParameter(uint32_t parameter) { At<be_u8>(ParameterByte(parameter)) = 0; }
};

// The truth kind: a byte in the plain value, one 32-bit word in streams (non-zero reads as 1),
// the parameter base's boolean accessors.
struct BoolKind {
  static constexpr ValueKind kKind = ValueKind::kBool;
  static constexpr uint32_t kDefault = 0;
  static constexpr const char* kNewValueName = "BoolValueNew";
  static constexpr const char* kNewParameterName = "BoolParameterNew";
  // The truth kind's type methods take indices 6 to 11, right after the byte kind's 0 to 5; its
  // deletes are second in their groups, at 37 and 43.
  static constexpr uint32_t kFirstMethod = 6;
  static constexpr uint32_t kValueDeleteMethod = 37;
  static constexpr uint32_t kParameterDeleteMethod = 43;

  static uint32_t Get(uint32_t value) { return ByteValueGet(value); }
  static void Set(uint32_t value, uint32_t truth) {
    // The value is cut to 8 bits, not turned into 0 or 1, so 5 stays 5 in the plain value.
    ByteValueSet(value, static_cast<uint8_t>(truth));
  }
  static uint32_t ReadPayload(uint32_t stream) {
    vdk::guest::StackLocal<be_u32> local;
    streams::kStreamReadBool(stream, local.address());
    // Four bytes are consumed from the stream, but the result is a single byte at the start of the
    // local word, so only that byte is read.
    return At<be_u8>(local.address());
  }
  static void WritePayload(uint32_t stream, uint32_t truth) {
    // The word is written as given: 5 goes out as 5 and becomes 1 only when it is read back.
    streams::kStreamWriteU32(stream, truth);
  }
  static uint32_t ParameterGet(uint32_t parameter) {
    return At<be_u8>(framework::kSoundParameterGetBoolPtr(parameter));
  }
  static void ParameterSet(uint32_t parameter, uint32_t truth) {
    framework::kSoundParameterSetBool(parameter, truth);
  }
  static uint32_t ParameterConstruct(uint32_t parameter, uint32_t name) {
    // This function is defined further down and declared in the header, and it gives the parameter
    // the truth kind's table.
    return BoolParameterConstruct(parameter, name);
  }
  static void ClearParameter(uint32_t parameter) { At<be_u8>(ParameterByte(parameter)) = 0; }
};

}  // namespace

// Ties the index in ByteKind to the header's entry, so renumbering one without the other stops the
// build. Only the first of the six type methods is compared; the other five depend on the header
// keeping them consecutive.
static_assert(kByteValueTypeNewValue.kAddress == kValueTypeMethods.Address(ByteKind::kFirstMethod));
static_assert(kByteValueDelete.kAddress == kValueTypeMethods.Address(ByteKind::kValueDeleteMethod));
static_assert(kByteParameterDelete.kAddress ==
              kValueTypeMethods.Address(ByteKind::kParameterDeleteMethod));
// The tables in kKinds hold only entry addresses. These registrations tie each address to the
// template instance made for the byte kind, so a new slot needs both a table entry and a
// registration.
VDK_GUEST_FUNCTION(kByteValueTypeNewValue, detail::ScalarNewValue<ByteKind>);
VDK_GUEST_FUNCTION(kByteValueTypeNewDefaultValue, detail::ScalarNewDefaultValue<ByteKind>);
VDK_GUEST_FUNCTION(kByteValueTypeReadValue, detail::ScalarReadValue<ByteKind>);
VDK_GUEST_FUNCTION(kByteValueTypeWriteValue, detail::ScalarWriteValue<ByteKind>);
VDK_GUEST_FUNCTION(kByteValueTypeNewParameter, detail::ScalarNewParameter<ByteKind>);
VDK_GUEST_FUNCTION(kByteValueTypeWriteParameter, detail::ScalarWriteParameter<ByteKind>);
VDK_GUEST_FUNCTION(kByteValueDelete, detail::ScalarValueDelete<ByteKind>);
VDK_GUEST_FUNCTION(kByteParameterDelete, detail::ScalarParameterDelete<ByteKind>);

// ---- The truth kind.

uint32_t GetBoolValueType() {
  vdk::guest::Enter<"GetBoolValueType">();
  return detail::StaticValueType(ValueKind::kBool);
}

void BoolValueTypeAtExit() {
  vdk::guest::Enter(kBoolValueTypeAtExit);
  detail::ClearValueTypeGuard(ValueKind::kBool);
}
VDK_GUEST_FUNCTION(kBoolValueTypeAtExit, BoolValueTypeAtExit);

// Differs from ByteParameterConstruct only in the table it installs, which is what leads to the
// truth kind's own delete.
uint32_t BoolParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"BoolParameterConstruct">();
  return detail::ConstructParameter(ValueKind::kBool, parameter, name);
}

static_assert(kBoolValueTypeNewValue.kAddress == kValueTypeMethods.Address(BoolKind::kFirstMethod));
static_assert(kBoolValueDelete.kAddress == kValueTypeMethods.Address(BoolKind::kValueDeleteMethod));
static_assert(kBoolParameterDelete.kAddress ==
              kValueTypeMethods.Address(BoolKind::kParameterDeleteMethod));
// The same templates as for the byte kind; the differences in stream format, default and parameter
// access all come from BoolKind.
VDK_GUEST_FUNCTION(kBoolValueTypeNewValue, detail::ScalarNewValue<BoolKind>);
VDK_GUEST_FUNCTION(kBoolValueTypeNewDefaultValue, detail::ScalarNewDefaultValue<BoolKind>);
VDK_GUEST_FUNCTION(kBoolValueTypeReadValue, detail::ScalarReadValue<BoolKind>);
VDK_GUEST_FUNCTION(kBoolValueTypeWriteValue, detail::ScalarWriteValue<BoolKind>);
VDK_GUEST_FUNCTION(kBoolValueTypeNewParameter, detail::ScalarNewParameter<BoolKind>);
VDK_GUEST_FUNCTION(kBoolValueTypeWriteParameter, detail::ScalarWriteParameter<BoolKind>);
VDK_GUEST_FUNCTION(kBoolValueDelete, detail::ScalarValueDelete<BoolKind>);
VDK_GUEST_FUNCTION(kBoolParameterDelete, detail::ScalarParameterDelete<BoolKind>);

// ---- The string kind.

namespace {

// Only wraps the address and constructs nothing, so the memory must already hold a string unless
// the called function builds one there.
framework::SoundStringPtr StringAt(uint32_t address) {
  return framework::SoundStringPtr(address);
}

// The string lies inside the value record itself, so this address is valid only as long as the
// value is.
uint32_t StringValuePlace(uint32_t value) {
  return value + static_cast<uint32_t>(offsetof(StringValue, value));
}

// A string passed by value is released by the callee unless it is the shared empty buffer.
void ReleaseArgument(uint32_t text) {
  framework::kSoundStringRelease(StringAt(text));
}

}  // namespace

uint32_t GetStringValueType() {
  vdk::guest::Enter<"GetStringValueType">();
  return detail::StaticValueType(ValueKind::kString);
}

void StringValueTypeAtExit() {
  vdk::guest::Enter(kStringValueTypeAtExit);
  detail::ClearValueTypeGuard(ValueKind::kString);
}
VDK_GUEST_FUNCTION(kStringValueTypeAtExit, StringValueTypeAtExit);

// Returns a value that holds an empty string, or 0 when the allocation failed.
uint32_t StringValueTypeNewValue(uint32_t type) {
  vdk::guest::Enter(kStringValueTypeNewValue);
  const uint32_t value =
      detail::NewPlainValue(ValueKind::kString, type, detail::kSmallValueSize, "StringValueNew");
  // NewPlainValue leaves the payload unset. The string must be valid before StringValueSet assigns
  // over it or StringValueDelete releases it.
  if (value != 0) framework::SoundStringInitEmpty(StringAt(StringValuePlace(value)));
  return value;
}
VDK_GUEST_FUNCTION(kStringValueTypeNewValue, StringValueTypeNewValue);

// The place must not already hold a live string, because the copy is built over whatever is there.
// The caller owns the result and must either release it or pass it to a setter, which releases it.
uint32_t StringValueGetCopy(uint32_t place, uint32_t value) {
  vdk::guest::Enter<"StringValueGetCopy">();
  framework::kSoundStringCopy(StringAt(place), StringAt(StringValuePlace(value)));
  return place;
}

void StringValueSet(uint32_t value, uint32_t text) {
  vdk::guest::Enter<"StringValueSet">();
  framework::kSoundStringAssignString(StringAt(StringValuePlace(value)), StringAt(text));
  // Has to come after the assignment, which still reads from this string. The caller's string is
  // used up here, so the caller must not release it again.
  ReleaseArgument(text);
}

void StringParameterSet(uint32_t parameter, uint32_t text) {
  vdk::guest::Enter<"StringParameterSet">();
  framework::kSoundStringAssignString(StringAt(parameter + kParameterValueOffset), StringAt(text));
  // Sent between the assignment and the release: listeners find the new text in the parameter,
  // while the argument's buffer is still held.
  framework::kNotifyParameterChanged(parameter);
  ReleaseArgument(text);
}

uint32_t StringValueTypeNewDefaultValue(uint32_t type) {
  vdk::guest::Enter(kStringValueTypeNewDefaultValue);
  const uint32_t value = StringValueTypeNewValue(type);
  // Leaves before the local string is built, so there is nothing to release on this path.
  if (value == 0) return 0;
  vdk::guest::StackLocal<framework::SoundString> text;
  framework::kSoundStringFromCString(text.ptr(), ValueEmptyText());
  // Hands the local string over to the setter, which releases it; that is why no release follows
  // here.
  StringValueSet(value, text.address());
  return value;
}
VDK_GUEST_FUNCTION(kStringValueTypeNewDefaultValue, StringValueTypeNewDefaultValue);

// Reads only the payload, so the type tag must already have been taken from the stream. Two local
// strings keep ownership clear: the one filled from the stream is released here, while its copy is
// used up by StringValueSet.
void StringValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kStringValueTypeReadValue);
  (void)type;
  vdk::guest::StackLocal<framework::SoundString> read;
  vdk::guest::StackLocal<framework::SoundString> copy;
  // The stream reader is given an existing string to fill, so it has to be a valid empty one
  // first; the copy needs no such step because kSoundStringCopy constructs it.
  framework::SoundStringInitEmpty(read.ptr());
  streams::kStreamReadString(stream, read.address());
  framework::kSoundStringCopy(copy.ptr(), read.ptr());
  StringValueSet(value, copy.address());
  framework::kSoundStringRelease(read.ptr());
}
VDK_GUEST_FUNCTION(kStringValueTypeReadValue, StringValueTypeReadValue);

// Writes the tag and then the payload. For the text ab the stream gets kind 0, code 2, length 2
// and the two characters. StringValueTypeReadValue takes back only the part from the length on.
void StringValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kStringValueTypeWriteValue);
  // Must come first, since a reader needs the tag to know which type should read the rest.
  kValueTypeWriteTypeTagSlot(type, stream);
  vdk::guest::StackLocal<framework::SoundString> copy;
  StringValueGetCopy(copy.address(), value);
  streams::kStreamWriteString(stream, copy.address());
  // The stream writer only borrows the copy, so it is released here.
  framework::kSoundStringRelease(copy.ptr());
}
VDK_GUEST_FUNCTION(kStringValueTypeWriteValue, StringValueTypeWriteValue);

uint32_t StringParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"StringParameterConstruct">();
  detail::ConstructParameter(ValueKind::kString, parameter, name);
  // Needed before the parameter is used: StringParameterSet assigns over this string and
  // StringParameterDelete releases it. It follows the base construction so that the base is
  // complete first.
  framework::SoundStringInitEmpty(StringAt(parameter + kParameterValueOffset));
  return parameter;
}

// The initial argument is the address of a plain string value, not of a text, and 0 means none.
// Its string is copied, so the caller keeps the value.
uint32_t StringValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kStringValueTypeNewParameter);
  const uint32_t parameter = detail::NewParameter(type, name, detail::kParameterSize,
                                                  StringParameterConstruct, "StringParameterNew");
  // Without an initial value the parameter keeps the empty string from StringParameterConstruct,
  // and no change notification is sent from here.
  if (parameter == 0 || initial == 0) return parameter;
  vdk::guest::StackLocal<framework::SoundString> copy;
  StringValueGetCopy(copy.address(), initial);
  // The type word is already set at this point, so listeners told of this first change see a
  // complete parameter. The setter also releases the copy.
  StringParameterSet(parameter, copy.address());
  return parameter;
}
VDK_GUEST_FUNCTION(kStringValueTypeNewParameter, StringValueTypeNewParameter);

// Writes the length and characters without a type tag, unlike StringValueTypeWriteValue, so a
// reader has to know the parameter's type already.
void StringValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kStringValueTypeWriteParameter);
  (void)type;
  const uint32_t place = framework::kSoundParameterGetValuePtr(parameter);
  vdk::guest::StackLocal<framework::SoundString> copy;
  // Writes from a private copy, which this function owns and releases after the write; the
  // parameter's own string is left untouched.
  framework::kSoundStringCopy(copy.ptr(), StringAt(place));
  streams::kStreamWriteString(stream, copy.address());
  framework::kSoundStringRelease(copy.ptr());
}
VDK_GUEST_FUNCTION(kStringValueTypeWriteParameter, StringValueTypeWriteParameter);

// Takes the value apart from the outside in: first its string, then the root step, and the memory
// last. Freeing the memory earlier would leave the string's buffer without an owner.
uint32_t StringValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kStringValueDelete);
  framework::kSoundStringRelease(StringAt(StringValuePlace(value)));
  kOneWordValueDestruct(value);
  return detail::FreeWhenFlagged(value, flags);
}
VDK_GUEST_FUNCTION(kStringValueDelete, StringValueDelete);

uint32_t StringParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kStringParameterDelete);
  // The string belongs to this kind and not to the parameter base, so it is released while the
  // parameter is still whole, before the base destructor runs.
  framework::kSoundStringRelease(StringAt(parameter + kParameterValueOffset));
  framework::kSoundParameterDestruct(parameter);
  return detail::FreeWhenFlagged(parameter, flags);
}
VDK_GUEST_FUNCTION(kStringParameterDelete, StringParameterDelete);

}  // namespace tavo::sound::values
