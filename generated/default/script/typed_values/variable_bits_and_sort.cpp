// Small procedures on script variables and on a game object's record: a numbered bit of a
// word-array variable set or cleared, bytes of the record the target game object's +4 word
// addresses stored, and the leading elements of an integer or float array variable sorted.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/sort.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/interpreter/interpreter_variable_records.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;
using builtins::ReadVariableReference;
using builtins::ResolveProcedureTarget;
using builtins::VariableReference;

namespace {

using interpreter::ProcedureFn;
inline constexpr vdk::guest::Entry<0x8224C090, ProcedureFn> kProcSetVariableBit;
inline constexpr vdk::guest::Entry<0x8224CDD0, ProcedureFn> kProcSetObjectRecordByte28;
inline constexpr vdk::guest::Entry<0x8224D288, ProcedureFn> kProcSetObjectRecordByte55;
inline constexpr vdk::guest::Entry<0x8224D300, ProcedureFn> kProcSetObjectRecordBytes42;
inline constexpr vdk::guest::Entry<0x8224D1A0, ProcedureFn> kProcSortVariableArray;

inline constexpr uint32_t kSetVariableBitIndex = 385;
inline constexpr uint32_t kSetRecordByte28Index = 526;
// The element types the sort compares: signed 32-bit integers and IEEE singles.
inline constexpr uint32_t kIntegerElements = 5;
inline constexpr uint32_t kFloatElements = 7;

using Descriptor = engine::objects::DescriptorComponent;

// The record the target game object's +4 word addresses, or null when the target is no game
// object or has none.
Descriptor* TargetRecord(uint32_t owner, uint32_t index) {
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t object = interpreter::GameObjectOfHandle(target);
  if (object == 0) return nullptr;
  const uint32_t record = vdk::guest::At<engine::objects::GameObject>(object).descriptor;
  return record == 0 ? nullptr : &vdk::guest::At<Descriptor>(record);
}

// -1 when the pair is in the wanted order, 0 when equal, 1 otherwise (a NaN included).
template <typename T>
int32_t Compare(T a, T b, bool ascending) {
  if (ascending ? a < b : a > b) return -1;
  if (a == b) return 0;
  return 1;
}

}  // namespace

uint32_t ProcSetVariableBit(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetVariableBit);
  const uint32_t index = OwnIndex(first);
  const VariableReference reference = ReadVariableReference(owner, first);
  ArgumentReader args(owner, reference.next);
  const uint32_t bit_number = args.RawWord();
  const uint32_t set = args.RawWord();
  if (index != kSetVariableBitIndex) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedB, 0);
    return args.next();
  }
  if (reference.holder == 0) return args.next();
  const uint32_t m = bit_number - 1;
  const uint32_t element = (m >> 5) & 0xFF;
  const uint32_t bit = 1u << (m & 31);
  vdk::guest::StackLocal<interpreter::ScriptValue> value;
  if (interpreter::kLoadObjectVariable(reference.number, element, reference.holder,
                                       value.address()) != 1) {
    return args.next();
  }
  const uint32_t word = value->word[0];
  value->word[0] = set != 0 ? word | bit : word & ~bit;
  value->type = interpreter::kIntegerValue;
  interpreter::kStoreObjectVariable(reference.number, element, reference.holder, value.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetVariableBit, ProcSetVariableBit);

uint32_t ProcSetObjectRecordByte28(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectRecordByte28);
  const uint32_t index = OwnIndex(first);
  Descriptor* record = TargetRecord(owner, index);
  ArgumentReader args(owner, first);
  const uint8_t byte = static_cast<uint8_t>(args.RawWord());
  if (index == kSetRecordByte28Index && record != nullptr) record->byte_1c = byte;
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectRecordByte28, ProcSetObjectRecordByte28);

uint32_t ProcSetObjectRecordByte55(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectRecordByte55);
  Descriptor* record = TargetRecord(owner, OwnIndex(first));
  ArgumentReader args(owner, first);
  const uint8_t byte = static_cast<uint8_t>(args.RawWord());
  if (record != nullptr) record->byte_37 = byte;
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectRecordByte55, ProcSetObjectRecordByte55);

uint32_t ProcSetObjectRecordBytes42(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectRecordBytes42);
  Descriptor* record = TargetRecord(owner, OwnIndex(first));
  ArgumentReader args(owner, first);
  const uint8_t a = static_cast<uint8_t>(args.RawWord());
  const uint8_t b = static_cast<uint8_t>(args.RawWord());
  if (record != nullptr) {
    record->byte_2a = a;
    record->byte_2b = b;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectRecordBytes42, ProcSetObjectRecordBytes42);

// The count is bounded by the array's own element count, which the variable's model keeps inside
// the object's storage; the runtime's sort stays inside the array and ends whatever the
// comparator answers (a NaN among floats included).
uint32_t ProcSortVariableArray(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSortVariableArray);
  const uint8_t number = static_cast<uint8_t>(interpreter::ReadScriptNode(first).payload);
  uint32_t storage = 0;
  const bool found =
      interpreter::LocateOwnArrayVariable(number, interpreter::VariableHolderOf(owner), storage);
  ArgumentReader args(owner, first + interpreter::kNodeSize);
  int32_t count = static_cast<int32_t>(args.RawWord());
  const bool ascending = args.RawWord() != 0;
  if (!found) return args.next();
  const auto& array = vdk::guest::At<interpreter::VariableArrayHeader>(storage);
  const int32_t elements = array.count;
  if (count > elements) count = elements;
  if (count <= 0) return args.next();
  const uint32_t values = storage + sizeof(interpreter::VariableArrayHeader);
  const uint32_t type = array.element_type;
  if (type == kIntegerElements) {
    vdk::crt::QsortHost(values, static_cast<uint32_t>(count), 4, [ascending](uint32_t a, uint32_t b) {
      return Compare(int32_t{vdk::guest::At<vdk::be_s32>(a)}, int32_t{vdk::guest::At<vdk::be_s32>(b)},
                     ascending);
    });
  } else if (type == kFloatElements) {
    vdk::crt::QsortHost(values, static_cast<uint32_t>(count), 4, [ascending](uint32_t a, uint32_t b) {
      return Compare(float{vdk::guest::At<vdk::be_f32>(a)}, float{vdk::guest::At<vdk::be_f32>(b)},
                     ascending);
    });
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSortVariableArray, ProcSortVariableArray);

}  // namespace tavo::script::typed_values
