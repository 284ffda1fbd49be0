// Function built-ins on integer data: one bit or the set bits of a range of an array variable, the
// count and object items of a script list, one bit of a record's flag word, and the low word of
// the time base.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/time.h>

#include "engine/objects/live_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/object_fields_records.h"
#include "script/queries/result_values.h"
#include "script/queries/script_addresses.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ValueRef;

inline constexpr vdk::guest::Entry<0x8225F330, interpreter::FunctionFn> kFuncBitArrayVariable;
inline constexpr vdk::guest::Entry<0x822613A8, interpreter::FunctionFn> kFuncListValue;
inline constexpr vdk::guest::Entry<0x82261760, interpreter::FunctionFn> kFuncTestRecordBit;
inline constexpr vdk::guest::Entry<0x8225CDD8, interpreter::FunctionFn> kFuncGetTimeBaseLow;

inline constexpr uint16_t kWrongIndexError = 39;

// The set bits of word from bit low to bit high, both inclusive (none when high < low).
uint32_t CountBits(uint32_t word, uint32_t low, uint32_t high) {
  if (high < low) return 0;
  const uint32_t mask = (0xFFFFFFFFu >> (31 - high)) & (0xFFFFFFFFu << low);
  return static_cast<uint32_t>(std::popcount(word & mask));
}

// Element w of the variable loaded into value; false when the variable's read refuses it.
bool LoadElement(const builtins::VariableReference& ref, uint32_t w, uint32_t value) {
  if (ref.holder == 0) return false;
  return interpreter::kLoadObjectVariable(ref.number, w & 0xFF, ref.holder, value) == 1;
}

// How many of the elements first..last (first <= last) pass their low byte as residue r.
uint64_t Occurrences(uint32_t first, uint32_t last, uint32_t r) {
  const uint64_t start = uint64_t{first} + ((r - first) & 0xFF);
  if (start > last) return 0;
  return (last - start) / 256 + 1;
}

// The set bits of elements s (from bit b) to e (to bit c). Element numbers pass to the variable's
// read as their low byte, so a span of more than 256 elements repeats the same 256 reads: those
// are made once each and counted as often as they occur, which bounds the work whatever the
// script asks for.
uint32_t CountRange(const builtins::VariableReference& ref, uint32_t s, uint32_t b, uint32_t e,
                    uint32_t c, uint32_t value) {
  const ValueRef loaded(value);
  uint32_t count = 0;
  if (LoadElement(ref, s, value)) count += CountBits(loaded->word[0], b, s == e ? c : 31);
  if (s == e) return count;
  if (e - s - 1 <= 256) {
    for (uint32_t w = s + 1; w != e; ++w)
      if (LoadElement(ref, w, value)) count += CountBits(loaded->word[0], 0, 31);
  } else {
    for (uint32_t r = 0; r < 256; ++r) {
      const uint64_t times = Occurrences(s + 1, e - 1, r);
      if (times != 0 && LoadElement(ref, r, value))
        count += static_cast<uint32_t>(times * CountBits(loaded->word[0], 0, 31));
    }
  }
  if (LoadElement(ref, e, value)) count += CountBits(loaded->word[0], 0, c);
  return count;
}

}  // namespace

uint32_t FuncBitArrayVariable(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncBitArrayVariable);
  const uint32_t index = builtins::OwnIndex(first);
  const builtins::VariableReference ref = builtins::ReadVariableReference(owner, first);
  ArgumentReader args(owner, ref.next);
  const uint32_t n = args.RawWord() - 1;
  const uint32_t s = n >> 5;
  const uint32_t b = n & 31;
  StoreInteger(result, 0);
  if (index == 340) {
    const bool loaded = LoadElement(ref, s, result);
    StoreInteger(result, loaded ? (uint32_t{ValueRef(result)->word[0]} >> b) & 1 : 0);
  } else if (index == 341) {
    const uint32_t m = args.RawWord() - 1;
    const uint32_t e = m >> 5;
    const uint32_t c = m & 31;
    const uint32_t count = s <= e ? CountRange(ref, s, b, e, c, result) : 0;
    StoreInteger(result, count);
  } else {
    interpreter::kReportScriptError(kWrongIndexError, 0);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncBitArrayVariable, FuncBitArrayVariable);

uint32_t FuncListValue(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncListValue);
  const uint32_t index = builtins::OwnIndex(first);
  ArgumentReader args(owner, first);
  args.Any();
  const interpreter::ScriptValue list_value = args.value();
  ValueRef(result)->word[0] = list_value.word[0];
  ValueRef(result)->word[1] = list_value.word[1];
  ValueRef(result)->word[2] = list_value.word[2];
  ValueRef(result)->type = list_value.type;
  uint32_t list = list_value.word[0];
  if (index != 52 && index != 53) return args.next();
  // The list comes from a script value: only a list the game made is read.
  if (list != 0 && !interpreter::IsLiveScriptList(list)) {
    interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
    list = 0;
  }
  if (index == 52) {
    StoreInteger(result, list != 0 ? uint32_t{vdk::guest::At<vdk::be_u8>(list)} : 0);
    return args.next();
  }
  const uint8_t i = args.RawByte();
  const uint32_t item = list != 0 ? interpreter::kGetListItem(list, i) : 0;
  uint32_t object = 0;
  if (item != 0 && engine::objects::IsLiveRecord(engine::objects::LiveKind::kHandle, item,
                                                 sizeof(engine::scene::SceneNode)))
    object = interpreter::GameObjectOfHandle(item);
  StoreResult(result, object, interpreter::kObjectValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncListValue, FuncListValue);

uint32_t FuncTestRecordBit(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncTestRecordBit);
  ArgumentReader args(owner, first);
  const uint32_t record = args.RawWord();
  const auto bit = static_cast<int32_t>(args.RawWord());
  uint32_t answer = 0xFFFFFFFF;
  // The record comes from a script value: read only where guest memory is.
  if (record != 0 && bit >= 0 && bit < 32 && ScriptAddressReadable(record, sizeof(FlagWordRecord)))
    answer = (uint32_t{vdk::GuestPtr<FlagWordRecord>(record)->bits} >> bit) & 1;
  StoreInteger(result, answer);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncTestRecordBit, FuncTestRecordBit);

uint32_t FuncGetTimeBaseLow(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncGetTimeBaseLow);
  auto low = static_cast<uint32_t>(vdk::kernel::PerformanceCounter());
  if (low == 0) low = static_cast<uint32_t>(vdk::kernel::PerformanceCounter());
  StoreInteger(result, low);
  return first;
}
VDK_GUEST_FUNCTION(kFuncGetTimeBaseLow, FuncGetTimeBaseLow);

}  // namespace tavo::script::queries
