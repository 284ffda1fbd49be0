// Variable handlers of values outside any game object: the settings of the current controller
// slot, read and written through the input layer's accessors, and the local date and time of
// day, which read the console clock and accept writes without changing anything.
#include <bit>

#include <vdkruntime/kernel/exports_time.h>

#include "engine/transform/transform_records.h"
#include "script/input/controls_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/controller_movement_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using interpreter::ScriptValue;
using interpreter::ValueRef;

// The controller slot the script-level settings address (kept by the input code; the movement
// procedure stores the last controller number it was given there).
inline constexpr auto kCurrentPadSlotIndex = typed_values::kLastMovementController;

// Read afresh on each access, so the same script variable addresses another slot as soon as the
// stored index changes. The index is passed on without a range check.
uint8_t CurrentSlot() {
  return *kCurrentPadSlotIndex;
}

// Sets the first word and the type together and returns 1, which lets each reader end with this
// call.
uint32_t StoreWord(uint32_t result, uint32_t word, uint32_t type) {
  const ValueRef value(result);
  value->word[0] = word;
  value->type = type;
  return 1;
}
// Takes the first word whatever the source's type, so the writers depend on the caller supplying a
// value of the matching kind.
uint32_t SourceWord(uint32_t source) {
  return ValueRef(source)->word[0];
}

}  // namespace

uint32_t ReadPadSlotVector(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotVector">();
  // The accessor writes to a guest address, so the vector goes through a guest stack slot before
  // its words are copied into the result.
  vdk::guest::StackLocal<engine::transform::Vector3> words;
  input::kGetPadSlotVector(CurrentSlot(), words.address());
  const ValueRef value(result);
  for (uint32_t i = 0; i < 3; ++i)
    value->word[i] = uint32_t{vdk::guest::At<vdk::be_u32>(words.address() + 4 * i)};
  value->type = interpreter::kVectorValue;
  return 1;
}
uint32_t WritePadSlotVector(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotVector">();
  // Passes the address of the source value itself, not its words: the setter takes a vector by
  // address, and the value's three words start there.
  input::kSetPadSlotVector(CurrentSlot(), source);
  return 1;
}

uint32_t ReadPadSlotShortA(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotShortA">();
  // Narrowing to int16_t and then widening extends the sign: 0xFFFE becomes -2 and is stored as
  // 0xFFFFFFFE. Without it a script would read 65534.
  const int16_t v = static_cast<int16_t>(input::GetPadSlotShortA(CurrentSlot()));
  return StoreWord(result, static_cast<uint32_t>(int32_t{v}), interpreter::kIntegerValue);
}
uint32_t WritePadSlotShortA(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotShortA">();
  // Only the low 16 bits are passed on: 70000 arrives as 4464 and -1 as 0xFFFF, which the reader's
  // sign extension turns back into -1.
  input::kSetPadSlotShortA(CurrentSlot(), static_cast<uint16_t>(SourceWord(source)));
  return 1;
}

uint32_t ReadPadSlotShortB(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotShortB">();
  // The same sign extension as for short A, so negative settings stay negative.
  const int16_t v = static_cast<int16_t>(input::GetPadSlotShortB(CurrentSlot()));
  return StoreWord(result, static_cast<uint32_t>(int32_t{v}), interpreter::kIntegerValue);
}
uint32_t WritePadSlotShortB(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotShortB">();
  input::kSetPadSlotShortB(CurrentSlot(), static_cast<uint16_t>(SourceWord(source)));
  return 1;
}

uint32_t ReadPadSlotFloatA(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotFloatA">();
  const float v = input::kGetPadSlotFloatA(CurrentSlot());
  // The float's bits become the value's word, with kFloatValue telling how to read them.
  return StoreWord(result, std::bit_cast<uint32_t>(v), interpreter::kFloatValue);
}
uint32_t WritePadSlotFloatA(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotFloatA">();
  // The reverse reinterpretation: 0x3F800000 becomes 1.0. An integer source isn't converted, so
  // its bits would be taken for a float.
  input::kSetPadSlotFloatA(CurrentSlot(), std::bit_cast<float>(SourceWord(source)));
  return 1;
}

uint32_t ReadPadSlotFloatB(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotFloatB">();
  const float v = input::GetPadSlotFloatB(CurrentSlot());
  return StoreWord(result, std::bit_cast<uint32_t>(v), interpreter::kFloatValue);
}
uint32_t WritePadSlotFloatB(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotFloatB">();
  input::kSetPadSlotFloatB(CurrentSlot(), std::bit_cast<float>(SourceWord(source)));
  return 1;
}

uint32_t ReadPadSlotFloatC(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotFloatC">();
  const float v = input::GetPadSlotFloatC(CurrentSlot());
  return StoreWord(result, std::bit_cast<uint32_t>(v), interpreter::kFloatValue);
}
uint32_t WritePadSlotFloatC(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotFloatC">();
  input::kSetPadSlotFloatC(CurrentSlot(), std::bit_cast<float>(SourceWord(source)));
  return 1;
}

uint32_t ReadPadSlotWordD(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadPadSlotWordD">();
  // The full 32-bit word goes through unchanged, with none of the narrowing or sign extension the
  // shorts need.
  return StoreWord(result, input::GetPadSlotWordD(CurrentSlot()), interpreter::kIntegerValue);
}
uint32_t WritePadSlotWordD(uint32_t, uint32_t source) {
  vdk::guest::Enter<"WritePadSlotWordD">();
  input::kSetPadSlotWordD(CurrentSlot(), SourceWord(source));
  return 1;
}

// Gives each date a number that grows with time: 15 March 2024 is (12 * 2024 + 3) * 31 + 15 =
// 753036. Every month takes 31 places, so numbers order dates correctly but their differences
// aren't day counts: 28 February to 1 March is 4. Days run from 1 to 31, so to split a number
// again, subtract 1 before dividing by 31.
int32_t LocalDateNumber(uint32_t year, uint32_t month, uint32_t day) {
  return static_cast<int32_t>((12 * year + month) * 31 + day);
}
// Milliseconds since midnight: 01:02:03.004 gives 3723004. The largest value, 23:59:59.999, is
// 86399999 and fits well within a signed 32-bit integer.
int32_t TimeOfDayNumber(uint32_t hour, uint32_t minute, uint32_t second, uint32_t millisecond) {
  return static_cast<int32_t>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
}

uint32_t ReadLocalDateNumber(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadLocalDateNumber">();
  vdk::guest::StackLocal<vdk::kernel::SystemTimeRecord> now;
  // The clock is sampled on each read, separately from the time of day, so a date and a time read
  // on either side of midnight belong to different days.
  vdk::kernel::GetLocalTime(now.ptr());
  const int32_t n = LocalDateNumber(now->year, now->month, now->day);
  return StoreWord(result, static_cast<uint32_t>(n), interpreter::kIntegerValue);
}

uint32_t ReadLocalTimeOfDay(uint32_t, uint32_t result) {
  vdk::guest::Enter<"ReadLocalTimeOfDay">();
  vdk::guest::StackLocal<vdk::kernel::SystemTimeRecord> now;
  vdk::kernel::GetLocalTime(now.ptr());
  const int32_t n = TimeOfDayNumber(now->hour, now->minute, now->second, now->milliseconds);
  return StoreWord(result, static_cast<uint32_t>(n), interpreter::kIntegerValue);
}

// Answers 1 like the real writers, so a script's assignment counts as handled although the value
// is dropped.
uint32_t AcceptAndIgnoreWrite(uint32_t, uint32_t) {
  vdk::guest::Enter<"AcceptAndIgnoreWrite">();
  return 1;
}

// Answers 0 where the other handlers answer 1, and leaves the value behind the second argument
// untouched.
uint32_t RejectVariableAccess(uint32_t, uint32_t) {
  vdk::guest::Enter<"RejectVariableAccess">();
  return 0;
}

}  // namespace tavo::script::view_control
