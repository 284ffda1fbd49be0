// The read side of the object state blocks: function built-ins that answer a state variable of
// the target's object from the block a selector picks, and the condition family that tests the
// block's flags and values.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/result_values.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::kSavedCopyTaken;
using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using interpreter::ScriptValue;
using vdk::guest::At;
using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

// The write side knows this bit as kInitialRestorePending: while a restore is outstanding,
// ordinary reads already answer from the initial block.
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kReadInitialBlock;  // of the record's byte +117

inline constexpr uint32_t kFirstVectorFunction = 380;
inline constexpr uint32_t kFirstFloatFunction = 382;
// The float run is 382 to 401; the vector functions 380 and 381 come directly before it.
inline constexpr uint32_t kFloatFunctions = 20;
inline constexpr uint32_t kFirstStateCondition = 153;

// The state record of a target record's object, 0 for none.
uint32_t StateRecordOf(uint32_t target) {
  return engine::objects::NodeStateRecordOf(target);
}

// The block a selector picks (its base address).
uint32_t SelectedBlock(StateRef r, int32_t selector) {
  // Passes the blocks' base addresses, so the caller gets a whole block and can read any field of
  // it. The saved block goes before the initial one here.
  return SelectStateBlockPointer(r.address(), r->default_block, r->current_block, r->saved_block,
                                 r->initial_block, selector);
}

// Evaluates the selector into the result and answers the node after it.
uint32_t EvaluateSelector(uint32_t owner, uint32_t first, uint32_t value) {
  // The selector lands in the caller's value slot, which for the functions is also the result
  // slot. It must be read with SelectorOf before the result is stored there.
  return interpreter::kEvaluateScriptNode(owner, first, value);
}
int32_t SelectorOf(uint32_t value) {
  // Read as signed, so that a word of 0xFFFFFFFF compares equal to the selector -1.
  return static_cast<int32_t>(uint32_t{interpreter::ValueRef(value)->word[0]});
}

// The flag word and mask of conditions 155 to 173.
struct FlagTest {
  uint32_t offset;
  uint16_t mask;
};
// Relies on the caller having limited k to 155 to 173, as the last return takes everything not
// matched before.
FlagTest FlagTestOf(uint32_t k) {
  // Condition 158, for example, gives 1 << 3, the mask 0x0008 of half_72.
  if (k >= 155 && k <= 162) return {offsetof(ObjectStateBlock, half_72), uint16_t(1u << (k - 155))};
  // The same for half_70: condition 169 gives 1 << 6, or 0x0040, the bit procedure 615 writes.
  if (k >= 163 && k <= 170) return {offsetof(ObjectStateBlock, half_70), uint16_t(1u << (k - 163))};
  // The order is crossed against the procedures: 171 tests the bit of procedure 622, and 172 the
  // bit of 621.
  if (k == 171) return {offsetof(ObjectStateBlock, half_72), 0x2000};
  if (k == 172) return {offsetof(ObjectStateBlock, half_72), 0x1000};
  return {offsetof(ObjectStateBlock, half_72), 0x4000};
}

}  // namespace

// Chooses among four addresses without reading through them, so it serves block bases and field
// addresses alike. The record must not be 0, since its flags decide between the candidates.
uint32_t SelectStateBlockPointer(uint32_t record, uint32_t in_default, uint32_t in_current,
                                 uint32_t in_saved, uint32_t in_initial, int32_t selector) {
  vdk::guest::Enter<"SelectStateBlockPointer">();
  const StateRef r(record);
  // Selector 1 asks for the saved block, but falls back to the current one until a snapshot has
  // been taken.
  if (selector == 1) return kSavedCopyTaken.Get(r->flags_74) ? in_saved : in_current;
  if (selector == -1) return in_default;
  // Every selector other than 1 and -1 ends here, 0 included.
  return kReadInitialBlock.Get(r->flags_75) ? in_initial : in_current;
}

// Here the four addresses have to be those of the float itself, not of the blocks, because the
// chosen one is read directly as a big-endian float.
float SelectStateFloat(uint32_t record, uint32_t in_default, uint32_t in_current,
                       uint32_t in_saved, uint32_t in_initial, int32_t selector) {
  vdk::guest::Enter<"SelectStateFloat">();
  return At<vdk::be_f32>(
      SelectStateBlockPointer(record, in_default, in_current, in_saved, in_initial, selector));
}

uint32_t FuncGetStateVector(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetStateVector">();
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t record = StateRecordOf(builtins::ResolveFunctionTarget(owner, index));
  const uint32_t next = EvaluateSelector(owner, first, result);
  // Has to be taken now: the type and words written below replace the selector in the same slot.
  const int32_t selector = SelectorOf(result);
  const interpreter::ValueRef value(result);
  value->type = interpreter::kVectorValue;
  // A target without a state record answers the zero vector, and the script still continues after
  // the selector.
  if (record == 0) {
    for (uint32_t k = 0; k < 3; ++k) value->word[k] = 0;
    return next;
  }
  const StateRef r(record);
  // The second vector starts 12 bytes in, after the three floats of the first; 380 reads at offset
  // 0 and 381 at 12.
  const uint32_t offset = index == kFirstVectorFunction + 1 ? 12 : 0;
  const uint32_t chosen = SelectStateBlockPointer(record, r->default_block + offset,
                                                  r->current_block + offset, r->saved_block + offset,
                                                  r->initial_block + offset, selector);
  // Copied as raw words, so the bit patterns reach the script without passing through a float.
  for (uint32_t k = 0; k < 3; ++k) value->word[k] = uint32_t{At<vdk::be_u32>(chosen + 4 * k)};
  return next;
}

uint32_t FuncGetStateFloat(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetStateFloat">();
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t record = StateRecordOf(builtins::ResolveFunctionTarget(owner, index));
  const uint32_t next = EvaluateSelector(owner, first, result);
  const int32_t selector = SelectorOf(result);
  const uint32_t k = index - kFirstFloatFunction;
  // k is unsigned, so an index below 382 wraps and is refused by the same comparison. The answer
  // is then a float 0.
  if (record == 0 || k >= kFloatFunctions) {
    queries::StoreResult(result, 0, interpreter::kFloatValue);
    return next;
  }
  const StateRef r(record);
  // Skips the six words of the two vectors. Function 382 has k = 0 and reads 24 bytes past
  // parameters; 401 has k = 19 and reads 100 bytes past them.
  const uint32_t offset =
      static_cast<uint32_t>(offsetof(ObjectStateBlock, parameters)) + 4 * (6 + k);
  const float f = SelectStateFloat(record, r->default_block + offset, r->current_block + offset,
                                   r->saved_block + offset, r->initial_block + offset, selector);
  queries::StoreFloat(result, f);
  return next;
}

// Answers the object behind target_node in the selected block, or object 0 if there is no record
// or no usable reference.
uint32_t FuncGetStateLinkedObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetStateLinkedObject">();
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t record = StateRecordOf(builtins::ResolveFunctionTarget(owner, index));
  const uint32_t next = EvaluateSelector(owner, first, result);
  uint32_t object = 0;
  if (record != 0) {
    const BlockRef block(SelectedBlock(StateRef(record), SelectorOf(result)));
    const uint32_t h = block->target_node;
    // The reference points to a record whose first word tells its kind. Only for kind 2 is the
    // word at +4 taken as the object; other kinds give 0. The test of h comes first because it is
    // read through.
    if (h != 0 && At<vdk::be_u32>(h) == 2) object = At<vdk::be_u32>(h + 4);
  }
  queries::StoreResult(result, object, interpreter::kObjectValue);
  return next;
}

uint32_t FuncGetStateViewSlot(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetStateViewSlot">();
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t record = StateRecordOf(builtins::ResolveFunctionTarget(owner, index));
  const uint32_t next = EvaluateSelector(owner, first, result);
  // Without a state record the answer stays at -1, which is distinct from slot 0.
  uint32_t slot = 0xFFFFFFFFu;
  if (record != 0) {
    const BlockRef block(SelectedBlock(StateRef(record), SelectorOf(result)));
    slot = static_cast<uint32_t>(int32_t{block->word_74});
  }
  queries::StoreInteger(result, slot);
  return next;
}

// Serves 153 to 173: 153 tests the byte flag_79, 154 compares word_74 with an operand, and the
// rest test single bits of the two flag halfwords.
uint32_t CondStateFlag(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondStateFlag">();
  const uint32_t k = builtins::OwnIndex(first);
  const uint32_t record = StateRecordOf(object_conditions::ConditionTarget(owner, k));
  // A condition has only a truth word to fill, no value slot, so the selector needs a local of its
  // own.
  vdk::guest::StackLocal<ScriptValue> selector;
  uint32_t next = EvaluateSelector(owner, first, selector.address());
  // An index outside the family reports an error and leaves the truth word unwritten.
  if (k < kFirstStateCondition || k > 173) {
    interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
    return next;
  }
  uint32_t truth = 0;
  // The block is 0 when there is no record; each branch below checks the record before reading
  // through it.
  BlockRef block(record == 0 ? 0 : SelectedBlock(StateRef(record), SelectorOf(selector.address())));
  if (k == 154) {
    vdk::guest::StackLocal<ScriptValue> slot;
    // The second operand is evaluated even without a record, since next must move past it in
    // either case.
    next = interpreter::kEvaluateScriptNode(owner, next, slot.address());
    truth = record != 0 && static_cast<uint32_t>(int32_t{block->word_74}) == slot->word[0] ? 1 : 0;
  } else if (record == 0) {
    truth = 0;
  } else if (k == kFirstStateCondition) {
    truth = block->flag_79;
  } else {
    const FlagTest test = FlagTestOf(k);
    // The masked word itself is the truth value, not 1: condition 170 yields 0x0080 when its flag
    // is set. Callers should test for nonzero.
    truth = At<vdk::be_u16>(block.address() + test.offset) & test.mask;
  }
  At<vdk::be_u32>(truth_word) = truth;
  return next;
}

VDK_GUEST_SLOT(interpreter::kFunctionTable, 380, FuncGetStateVector);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 381, FuncGetStateVector);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 382, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 383, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 384, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 385, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 386, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 387, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 388, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 389, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 390, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 391, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 392, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 393, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 394, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 395, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 396, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 397, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 398, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 399, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 400, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 401, FuncGetStateFloat);
VDK_GUEST_SLOT(interpreter::kConditionTable, 153, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 154, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 155, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 156, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 157, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 158, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 159, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 160, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 161, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 162, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 163, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 164, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 165, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 166, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 167, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 168, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 169, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 170, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 171, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 172, CondStateFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 173, CondStateFlag);

}  // namespace tavo::script::view_control
