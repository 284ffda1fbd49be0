// The interpreter's table services of the vector family: the condition, operator and action
// tables' handlers, flags and counts, the field reads and writes by value kind with their
// conversions, and the conversions of a value to a float or an integer. An index past its table
// answers 0 (a field of an unknown kind, or of no object, cannot be read or written), so a compiled
// script's index never reaches past the image's tables.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/vectors/vectors_api.h"
#include "script/vectors/vectors_records.h"

namespace tavo::script::vectors {

namespace {

using interpreter::ScriptValue;
using ValuePtr = vdk::GuestPtr<ScriptValue>;

using ReaderFn = uint32_t(uint32_t source, uint32_t value);
using ConversionFn = void(uint32_t value);

// A conversion address of 0 means that the kind needs none, and the value stays as it is.
void Convert(uint32_t conversion, uint32_t value) {
  if (conversion != 0) vdk::guest::Call<ConversionFn>(conversion, value);
}

// The kind's entry and its conversion entry, or null pointers for a kind or conversion index
// past the image's tables.
struct KindEntries {
  // FindKind fills both pointers or neither, so callers that have checked kind may follow
  // conversion without a test of its own.
  vdk::GuestPtr<ValueKindEntry> kind{0};
  vdk::GuestPtr<ValueConversionEntry> conversion{0};
};

KindEntries FindKind(uint32_t kind) {
  // The comparison is unsigned, so a script's -1 arrives as 0xFFFFFFFF and is refused as well.
  if (kind >= interpreter::kAccessorTable.count) return {};
  const vdk::GuestPtr<ValueKindEntry> entry = kValueKinds + kind;
  const uint32_t conversion = entry->conversion;
  // A known kind with a bad conversion index is refused as a whole, so its reader and writer are
  // not run without their conversion.
  if (conversion >= interpreter::kAccessorKindTable.count) return {};
  return {entry, kValueConversions + conversion};
}

}  // namespace

// ---- Table services

uint32_t GetConditionFlags(uint32_t index) {
  vdk::guest::Enter(kGetConditionFlags);
  // Flag and handler come from the same table, so one index names the same condition in both
  // lookups.
  return interpreter::TableFlag(interpreter::kConditionTable, index);
}
VDK_GUEST_FUNCTION(kGetConditionFlags, GetConditionFlags);

uint32_t GetConditionHandler(uint32_t index) {
  vdk::guest::Enter(kGetConditionHandler);
  // The address is returned, not called; a caller has to test for 0 before jumping to it.
  return interpreter::TableWord(interpreter::kConditionTable, index);
}
VDK_GUEST_FUNCTION(kGetConditionHandler, GetConditionHandler);

uint32_t GetConditionCount() {
  vdk::guest::Enter(kGetConditionCount);
  return interpreter::kConditionTable.count;
}
VDK_GUEST_FUNCTION(kGetConditionCount, GetConditionCount);

uint32_t GetOperatorHandlerA(uint32_t index) {
  vdk::guest::Enter(kGetOperatorHandlerA);
  return interpreter::TableWord(interpreter::kValueTableA, index);
}
VDK_GUEST_FUNCTION(kGetOperatorHandlerA, GetOperatorHandlerA);

uint32_t GetOperatorCountA() {
  vdk::guest::Enter(kGetOperatorCountA);
  return interpreter::kValueTableA.count;
}
VDK_GUEST_FUNCTION(kGetOperatorCountA, GetOperatorCountA);

uint32_t GetOperatorHandlerB(uint32_t index) {
  vdk::guest::Enter(kGetOperatorHandlerB);
  return interpreter::TableWord(interpreter::kValueTableB, index);
}
VDK_GUEST_FUNCTION(kGetOperatorHandlerB, GetOperatorHandlerB);

uint32_t GetPlainFunctionCount() {
  vdk::guest::Enter(kGetPlainFunctionCount);
  // This is the bound for GetOperatorHandlerB: both use value table B, whose valid indices run
  // from 0 to count - 1.
  return interpreter::kValueTableB.count;
}
VDK_GUEST_FUNCTION(kGetPlainFunctionCount, GetPlainFunctionCount);

uint32_t GetStatementHandler(uint32_t index) {
  vdk::guest::Enter(kGetStatementHandler);
  return interpreter::TableWord(interpreter::kActionStartTable, index);
}
VDK_GUEST_FUNCTION(kGetStatementHandler, GetStatementHandler);

uint32_t GetExternalCallAddress(uint32_t index) {
  vdk::guest::Enter(kGetExternalCallAddress);
  // The address comes from the step table, while the count and the signature below come from the
  // start table. Each lookup is bounded by its own table.
  return interpreter::TableWord(interpreter::kActionStepTable, index);
}
VDK_GUEST_FUNCTION(kGetExternalCallAddress, GetExternalCallAddress);

uint32_t GetExternalCallCount() {
  vdk::guest::Enter(kGetExternalCallCount);
  return interpreter::kActionStartTable.count;
}
VDK_GUEST_FUNCTION(kGetExternalCallCount, GetExternalCallCount);

uint32_t GetExternalCallSignature(uint32_t index) {
  vdk::guest::Enter(kGetExternalCallSignature);
  // The result is computed by address arithmetic, so the bound has to be tested here. With 20-byte
  // entries and the text at +8, index 3 gives the table's start + 68.
  if (index >= interpreter::kActionStartTable.count) return 0;
  return interpreter::kActionStartTable.EntryAddress(index) + interpreter::kActionSignatureOffset;
}
VDK_GUEST_FUNCTION(kGetExternalCallSignature, GetExternalCallSignature);

// ---- Field reads and writes by value kind

uint32_t ReadValueOfKind(uint32_t kind, uint32_t source, uint32_t value) {
  vdk::guest::Enter(kReadValueOfKind);
  const KindEntries entries = FindKind(kind);
  // The value is cleared before anything is checked, so a failed read leaves type 0 and zero words
  // instead of the caller's old contents.
  const ValuePtr v(value);
  for (auto& word : v->word)
    word = 0;
  v->type = 0;
  if (source == 0 || entries.kind.address() == 0 || entries.kind->reader == 0) return 0;
  const uint32_t result = vdk::guest::Call<ReaderFn>(entries.kind->reader, source, value) & 0xFF;
  // Only an answer of exactly 1 runs the conversion; another nonzero byte is passed back with the
  // value as the reader left it.
  if (result == 1) Convert(entries.conversion->after_read, value);
  return result;
}
VDK_GUEST_FUNCTION(kReadValueOfKind, ReadValueOfKind);

uint32_t WriteValueOfKind(uint32_t kind, uint32_t destination, uint32_t value) {
  vdk::guest::Enter(kWriteValueOfKind);
  const KindEntries entries = FindKind(kind);
  if (destination == 0 || entries.kind.address() == 0 || entries.kind->writer == 0) return 0;
  // The conversion works in place and before the writer's answer is known, so the caller's value
  // may stay converted even when the write fails.
  Convert(entries.conversion->before_write, value);
  // ReaderFn serves for writers too, since both take a field address and a value address and
  // answer in the low byte.
  return vdk::guest::Call<ReaderFn>(entries.kind->writer, destination, value) & 0xFF;
}
VDK_GUEST_FUNCTION(kWriteValueOfKind, WriteValueOfKind);

// ---- Conversions

namespace {
// Two guest addresses share this one routine, so the set is used both on entry and for the
// registration.
inline constexpr vdk::guest::EntrySet<kConvertToFloat, 0x8226D898> kConvertToFloats;
}  // namespace

void ConvertToFloat(uint32_t value) {
  vdk::guest::Enter(kConvertToFloats);
  const ValuePtr v(value);
  // Without this test a second call would take the float's bits for an integer. Every other type
  // is treated as a signed integer.
  if (v->type == interpreter::kFloatValue) return;
  v->type = interpreter::kFloatValue;
  // The word holds the float's bit pattern: integer 3 becomes 3.0f, stored as 0x40400000. Above
  // 2^24 precision is lost, so 16777217 becomes 16777216.
  v->word[0] = std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(v->word[0])));
}
VDK_GUEST_FUNCTION(kConvertToFloats, ConvertToFloat);

// Also TruncateValueToInteger.
void ConvertToInteger(uint32_t value) {
  vdk::guest::Enter(kConvertToInteger);
  const ValuePtr v(value);
  // Non-float values keep both word and type, so converting twice has no further effect.
  if (v->type != interpreter::kFloatValue) return;
  const float f = std::bit_cast<float>(v->word[0].get());
  // Rounds toward zero on both sides: 2.9 gives 2 and -2.9 gives -2. Too large a float such as 3e9
  // saturates to 2147483647.
  v->word[0] = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(f));
  v->type = interpreter::kIntegerValue;
}
VDK_GUEST_FUNCTION(kConvertToInteger, ConvertToInteger);

// Also ClampValueToIntegerStub.
void ConvertToIntegerClamped(uint32_t value) {
  vdk::guest::Enter(kConvertToIntegerClamped);
  // No type test is made here; which values change, and how they are clamped, is left to the
  // interpreter's routine.
  interpreter::kConvertValueToInteger(value);
}
VDK_GUEST_FUNCTION(kConvertToIntegerClamped, ConvertToIntegerClamped);

}  // namespace tavo::script::vectors
