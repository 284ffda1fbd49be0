// Result binders: one set of steps for every result type, each binder with its own rules for
// refused codes, references of another kind and the parameters it accepts; the reading binders
// also give the destination's current value.
#include <vdk/guest/guest.h>

#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/cursor/cursor_internal.h"
#include "sound/script/cursor/result_slots_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::script {
namespace {

using vdk::guest::At;

// What a binder does with a value reference whose kind is neither a place nor a parameter.
enum class OtherRef : uint8_t {
  kPass,       // read position passed, slot unchanged
  kRewind,     // read position back at the argument, slot unchanged
  kPassClear,  // read position passed, kind 0 and place 0
};

struct BinderRules {
  uint32_t width;       // bytes of the place
  bool parameters;      // named codes and parameter references can be bound
  uint32_t kind;        // accepted value type: kind word ...
  uint32_t code;        // ... and type code when the kind is 0
  bool any_reference;   // a reference's parameter is accepted without the kind test
  bool refused_passes;  // a refused code is passed (8 bytes) instead of left
  OtherRef other_ref;
  bool place_required;     // data and stack places bind only when not 0
  bool string_place;       // a reference's place binds only when it holds a string object
  bool clear_ref_failure;  // a refused reference's parameter leaves kind 0 and place 0
  bool clear_any_failure;  // every refusal leaves kind 0 and place 0
};

constexpr BinderRules kIntRules{
    4, true, 0, values::kValueCodeInt, false, false, OtherRef::kPass, false, false, false, false};
constexpr BinderRules kFloatRules{
    4,     true,  0,    values::kValueCodeFloat, false, false, OtherRef::kPassClear, false,
    false, false, false};
constexpr BinderRules kBoolRules{
    4,     true,  0,    values::kValueCodeBool, false, false, OtherRef::kPassClear, false,
    false, false, false};
constexpr BinderRules kStringRules{
    4, true, 0, values::kValueCodeString, false, true, OtherRef::kPass, false, true, false, false};
constexpr BinderRules kHandleRules{
    4,     true, values::kValueKindNamed, 0, false, false, OtherRef::kPassClear, false, false,
    false, true};
constexpr BinderRules kShortRules{2,     false, 0,     0,    false, true, OtherRef::kPassClear,
                                  false, false, false, false};
constexpr BinderRules kId64Rules{
    8,     true, values::kValueKindSoundId, 0, false, false, OtherRef::kPass, false, false,
    false, false};
constexpr BinderRules kByteRules{
    1,     true, 0,    values::kValueCodeByte, false, false, OtherRef::kPassClear, true,
    false, true, false};

// The reading binders rewind on a reference of another kind.
constexpr BinderRules Reading(BinderRules rules) {
  rules.other_ref = OtherRef::kRewind;
  return rules;
}

bool Accepts(const BinderRules& rules, uint32_t parameter) {
  return ParameterOfType(parameter, rules.kind, rules.code);
}

template <class Slot>
void ClearPlace(Slot& slot) {
  slot.kind = kResultToPlace;
  slot.place = 0;
}

// A data or stack place: the checked place, refused when it lies outside an area that exists; a
// missing area binds no place and answers as the binder does for a null place.
template <class Slot>
bool BindPlace(const BinderRules& rules, Slot& slot, uint32_t area_base, uint32_t place,
               uint32_t room) {
  slot.kind = kResultToPlace;
  slot.place = place;
  slot.room = place != 0 ? room : 0;
  if (place == 0 && area_base != 0) return false;
  return !rules.place_required || place != 0;
}

template <class Slot>
bool BindNamed(const BinderRules& rules, Slot& slot, bool second, uint32_t name_offset) {
  CursorPtr cursor = slot.cursor;
  const uint32_t scope = second ? cursor->second_scope : cursor->first_scope;
  if (scope == 0) {
    slot.place = 0;
    return false;
  }
  slot.kind = kResultToParameter;
  const uint32_t name = ScriptPoolText(cursor, name_offset);
  const uint32_t parameter = name != 0 ? kScopeFindByName(scope, name) : 0;
  slot.parameter = parameter;
  if (parameter == 0) return false;
  if (!Accepts(rules, parameter)) {
    slot.parameter = 0;
    return false;
  }
  return true;
}

template <class Slot>
bool BindReference(const BinderRules& rules, Slot& slot, const ScriptArgHeader& arg) {
  CursorPtr cursor = slot.cursor;
  const ScriptRef ref = ReadScriptRef(cursor, arg.operand);
  if (ref.kind == kScriptRefPlace) {
    // A place too small for the value (a reference carries no width) binds as no place.
    const uint32_t place = rules.width <= ref.room ? ref.pointer : 0;
    slot.kind = kResultToPlace;
    slot.place = place;
    slot.room = place != 0 ? ref.room : 0;
    if (place == 0) return false;
    return !rules.string_place || IsScriptStringObject(At<vdk::be_u32>(ref.pointer));
  }
  if (ref.kind == kScriptRefParameter && rules.parameters) {
    if (rules.clear_ref_failure) ClearPlace(slot);
    slot.parameter = ref.pointer;
    if (ref.pointer == 0) return false;
    if (!rules.any_reference && !Accepts(rules, ref.pointer)) return false;
    slot.kind = kResultToParameter;
    return true;
  }
  if (ref.kind == kScriptRefParameter) {  // a binder of places only refuses it as any code
    ClearPlace(slot);
    return false;
  }
  switch (rules.other_ref) {
    case OtherRef::kPass:
      break;
    case OtherRef::kRewind:
      cursor->read_position = arg.start;
      break;
    case OtherRef::kPassClear:
      ClearPlace(slot);
      break;
  }
  return false;
}

// Inlined into each binder, so that its rules are constants there.
template <class Slot>
[[gnu::always_inline]] inline bool BindSlot(const BinderRules& rules, Slot& slot) {
  CursorPtr cursor = slot.cursor;
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  bool bound = false;
  switch (static_cast<SoundArgType>(arg.code)) {
    case SoundArgType::kDataVar:
      AdvanceScriptArg(cursor, arg, 8);
      bound = BindPlace(rules, slot, cursor->data_area,
                        ScriptDataPlace(cursor, arg.operand, rules.width),
                        cursor->data_area_size - arg.operand);
      break;
    case SoundArgType::kStackVar:
      AdvanceScriptArg(cursor, arg, 8);
      bound = BindPlace(rules, slot, cursor->stack_base,
                        ScriptStackPlace(cursor, arg.operand, rules.width),
                        cursor->stack_size - (cursor->stack_top - arg.operand));
      break;
    case SoundArgType::kNamed1:
    case SoundArgType::kNamed2:
      AdvanceScriptArg(cursor, arg, 8);
      if (!rules.parameters) {
        ClearPlace(slot);
        break;
      }
      bound = BindNamed(rules, slot, arg.code == static_cast<uint32_t>(SoundArgType::kNamed2),
                        arg.operand);
      break;
    case SoundArgType::kLocalRef:
      AdvanceScriptArg(cursor, arg, 8);
      bound = BindReference(rules, slot, arg);
      break;
    default:
      ClearPlace(slot);
      if (rules.refused_passes) AdvanceScriptArg(cursor, arg, 8);
      break;
  }
  if (!bound && rules.clear_any_failure) ClearPlace(slot);
  return bound;
}

// The destination's current value after a successful binding: from the place, or from the
// parameter through the type's read accessor (the listeners are told of the read).
uint32_t CurrentPlace(const ResultSlot& slot, uint32_t (*accessor)(uint32_t)) {
  return slot.kind == kResultToParameter ? accessor(slot.parameter) : slot.place;
}

}  // namespace

bool BindIntResult(ResultSlot& slot) {
  vdk::guest::Enter<"BindIntResult">();
  return BindSlot(kIntRules, slot);
}

bool BindIntResultAndRead(ResultSlot& slot, int32_t& current) {
  vdk::guest::Enter<"BindIntResultAndRead">();
  if (!BindSlot(Reading(kIntRules), slot)) return false;
  const uint32_t place = CurrentPlace(slot, values::IntParameterGetValuePtr);
  current = place != 0 ? static_cast<int32_t>(At<vdk::be_u32>(place)) : 0;
  return true;
}

bool BindFloatResult(ResultSlot& slot) {
  vdk::guest::Enter<"BindFloatResult">();
  return BindSlot(kFloatRules, slot);
}

bool BindFloatResultAndRead(ResultSlot& slot, uint32_t& current) {
  vdk::guest::Enter<"BindFloatResultAndRead">();
  // A reference of another kind rewinds; otherwise as the float binder.
  if (!BindSlot(Reading(kFloatRules), slot)) return false;
  const uint32_t place = CurrentPlace(
      slot, [](uint32_t parameter) { return framework::kSoundParameterGetValuePtr(parameter); });
  current = place != 0 ? At<vdk::be_u32>(place) : 0;  // no area: bound to no place
  return true;
}

bool BindBoolResult(ResultSlot& slot) {
  vdk::guest::Enter<"BindBoolResult">();
  return BindSlot(kBoolRules, slot);
}

bool BindStringResult(ResultSlot& slot) {
  vdk::guest::Enter<"BindStringResult">();
  return BindSlot(kStringRules, slot);
}

bool BindStringResultAndRead(ResultSlot& slot, uint32_t& current) {
  vdk::guest::Enter<"BindStringResultAndRead">();
  if (!BindSlot(Reading(kStringRules), slot)) return false;
  if (slot.kind == kResultToParameter) {
    current = StringValueText(framework::SoundParameterGetValuePtrCopy(slot.parameter));
  } else {
    current = slot.place != 0 ? StringPlaceText(slot.place) : kScriptEmptyText;
  }
  return true;
}

bool BindHandleResult(HandleResultSlot& slot) {
  vdk::guest::Enter<"BindHandleResult">();
  return BindSlot(kHandleRules, slot);
}

bool BindShortResult(ResultSlot& slot) {
  vdk::guest::Enter<"BindShortResult">();
  return BindSlot(kShortRules, slot);
}

bool BindId64Result(ResultSlot& slot) {
  vdk::guest::Enter<"BindId64Result">();
  return BindSlot(kId64Rules, slot);
}

bool BindByteResult(ResultSlot& slot) {
  vdk::guest::Enter<"BindByteResult">();
  return BindSlot(kByteRules, slot);
}

bool BindByteResultAndRead(ResultSlot& slot, uint8_t& current) {
  vdk::guest::Enter<"BindByteResultAndRead">();
  current = kScriptByteDefault;
  if (!BindSlot(Reading(kByteRules), slot)) return false;
  const uint32_t place = CurrentPlace(slot, values::ByteParameterGetValuePtr);
  current = At<vdk::be_u8>(place);
  return true;
}

}  // namespace tavo::sound::script
