// The controller built-ins: a slot's stored settings, the analog values of the controls a slot
// points to (or of a control given directly) and a control's code, and the slot effects started
// with points from vector arguments. A slot number beyond the 16 slots reads no slot: the
// settings answer slot 0's, the control values those of no control. A control is read only when
// it is a record of the control table: one a script names directly that is not is reported
// (script error 76), a slot's word that is not counts as no control.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/controls_api.h"
#include "script/input/setup_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/result_values.h"
#include "script/queries/script_addresses.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ScriptValue;
using interpreter::ValueRef;

inline constexpr vdk::guest::Entry<0x822588D8, interpreter::FunctionFn> kFuncPadSlotSetting;
inline constexpr vdk::guest::Entry<0x82257B60, interpreter::FunctionFn> kFuncControllerInput;
inline constexpr vdk::guest::Entry<0x82258BB8, interpreter::FunctionFn> kFnPadQuery;

inline constexpr uint8_t kSlotCount = 16;


// A float truncated toward zero to 64 bits; any other value's word 0 as a signed integer, through
// single precision. The low byte is the slot.
uint8_t SlotOfValue(const ScriptValue& value) {
  float f;
  if (value.type == interpreter::kFloatValue)
    f = std::bit_cast<float>(uint32_t{value.word[0]});
  else
    f = static_cast<float>(static_cast<int32_t>(uint32_t{value.word[0]}));
  return static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(f));
}

// The slot's first (+92, +96) or second (+100, +104) pair of control records; none for a slot
// number past the slots, or for a word that is no record of the control table.
struct ControlPair {
  uint32_t first = 0;
  uint32_t second = 0;
};
ControlPair SlotControls(uint8_t slot, bool second_pair) {
  vdk::guest::StackLocal<vdk::be_u32> a;
  vdk::guest::StackLocal<vdk::be_u32> b;
  *a = 0;
  *b = 0;
  if (slot < kSlotCount) {
    if (second_pair)
      input::kGetPadSlotWordsCD(slot, a.address(), b.address());
    else
      input::kGetPadSlotWords(slot, a.address(), b.address());
  }
  const auto control = [](uint32_t word) { return input::IsTableControl(word) ? word : 0u; };
  return {control(*a), control(*b)};
}

}  // namespace

// ---- A slot's stored settings (indices 114 to 120)

uint32_t FuncPadSlotSetting(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncPadSlotSetting);
  ArgumentReader args(owner, first);
  uint8_t slot = args.RawByte();
  if (slot >= kSlotCount) slot = 0;
  const ValueRef out(result);
  switch (args.own_index()) {
    case 114: {
      vdk::guest::StackLocal<engine::transform::Vector3> vector;
      input::kGetPadSlotVector(slot, vector.address());
      out->word[0] = std::bit_cast<uint32_t>(float{vector->x});
      out->word[1] = std::bit_cast<uint32_t>(float{vector->y});
      out->word[2] = std::bit_cast<uint32_t>(float{vector->z});
      out->type = interpreter::kVectorValue;
      break;
    }
    case 115:
      StoreInteger(out.address(), static_cast<uint32_t>(static_cast<int16_t>(input::GetPadSlotShortA(slot))));
      break;
    case 116:
      StoreInteger(out.address(), static_cast<uint32_t>(static_cast<int16_t>(input::GetPadSlotShortB(slot))));
      break;
    case 117:
      StoreFloat(out.address(), input::kGetPadSlotFloatA(slot));
      break;
    case 118:
      StoreFloat(out.address(), input::GetPadSlotFloatB(slot));
      break;
    case 119:
      StoreFloat(out.address(), input::GetPadSlotFloatC(slot));
      break;
    case 120:
      StoreInteger(out.address(), input::GetPadSlotWordD(slot));
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncPadSlotSetting, FuncPadSlotSetting);

// ---- Controller input (indices 70 to 76, 121, 123 to 127)

uint32_t FuncControllerInput(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncControllerInput);
  const uint32_t index = builtins::OwnIndex(first);
  const bool served = (index >= 70 && index <= 76) || index == 121 || (index >= 123 && index <= 127);
  if (!served) return first;
  const ValueRef out(result);
  if (index == 70) {
    StoreInteger(out.address(), input::kFindFirstActivePadSlot());
    return first;
  }
  ArgumentReader args(owner, first);
  args.Any();
  // The argument is evaluated into the result: an index that stops early answers it.
  *out = args.value();
  const uint32_t word = args.value().word[0];
  uint32_t control = 0;
  switch (index) {
    case 121:
      StoreInteger(out.address(), input::kGetControlBindingKey(ScriptControl(word)));
      return args.next();
    case 75:
    case 76:
      control = ScriptControl(word);
      break;
    default: {
      const bool second_pair = index >= 123;
      const ControlPair pair = SlotControls(SlotOfValue(args.value()), second_pair);
      if (index == 123) return args.next();
      const bool first_word = index == 71 || index == 72 || index == 124 || index == 125;
      control = first_word ? pair.first : pair.second;
      break;
    }
  }
  const float value = input::kGetControlValue(control);
  const bool as_integer = index == 71 || index == 73 || index == 75 || index == 124 || index == 126;
  if (as_integer)
    StoreInteger(out.address(), static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(value)));
  else
    StoreFloat(out.address(), value);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncControllerInput, FuncControllerInput);

// ---- Slot effects started with points (indices 134 to 136)

uint32_t FnPadQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnPadQuery);
  const uint32_t clock = *engine::objects::kEngineClock;
  ArgumentReader args(owner, first);
  uint8_t slot = args.RawByte();
  if (slot >= kSlotCount) slot = 0;
  int32_t r = -1;
  vdk::guest::StackLocal<engine::transform::Vector3> p1;
  vdk::guest::StackLocal<engine::transform::Vector3> p2;
  vdk::guest::StackLocal<engine::transform::Vector3> p3;
  switch (args.own_index()) {
    case 134:
    case 135: {
      args.Vector(p1.ptr());
      args.Vector(p2.ptr());
      args.Vector(p3.ptr());
      if (args.own_index() == 134)
        r = input::PadQueryA(slot, p1->x, p1->y, p2->x, p2->y, p3->x, p3->y);
      else
        r = input::kProcessPadControlA(clock, slot, p1->x, p1->y, p2->x, p2->y, p3->x, p3->y);
      break;
    }
    case 136: {
      const auto b = static_cast<int8_t>(args.RawByte());
      args.Vector(p1.ptr());
      r = input::PadQueryC(clock, slot, b, p1->x, p1->y);
      break;
    }
    default:
      break;
  }
  StoreInteger(result, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(r))));
  return args.next();
}
VDK_GUEST_FUNCTION(kFnPadQuery, FnPadQuery);

}  // namespace tavo::script::queries
