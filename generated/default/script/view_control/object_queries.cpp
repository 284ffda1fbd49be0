// Functions that answer an object reference or one value of an object's records: the owner's
// object, the distinguished object, the object of a view slot, the render flag byte, the state
// record's two flag bytes and a linked vector. A missing record on the way answers 0 (or leaves
// the vector result as it was).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/result_values.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using namespace object_conditions;
using interpreter::ScriptValue;
using vdk::guest::StackLocal;

inline constexpr uint32_t kOwnerKindObject = 2;

// The object an owner record names when it is a game object's, else 0.
uint32_t ObjectOfOwner(uint32_t record) {
  return record != 0 && Word(record) == kOwnerKindObject ? Word(record + 4) : 0;
}

void StoreObject(uint32_t result, uint32_t object) {
  queries::StoreResult(result, object, interpreter::kObjectValue);
}

// The target's object for the function of the index.
uint32_t FunctionTargetObject(uint32_t owner, uint32_t first) {
  return TargetObject(builtins::ResolveFunctionTarget(owner, OwnIndex(first)));
}

uint32_t StateRecordOf(uint32_t object) {
  return engine::objects::ObjectStateRecordOf(object);
}

}  // namespace

uint32_t FuncGetSelfObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetSelfObject">();
  StoreObject(result, ObjectOfOwner(owner));
  return first;
}

uint32_t FuncGetDistinguishedObject(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetDistinguishedObject">();
  StoreObject(result, ObjectOfOwner(WordOf(*engine::objects::kDistinguishedRecords, 4)));
  return first;
}

// Own index 404: the object of the view slot the argument names; 405: that of slot 0.
uint32_t FuncGetViewSlotObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetViewSlotObject">();
  const uint32_t k = OwnIndex(first);
  uint32_t slot = 0;
  uint32_t next = first;
  if (k == 404) {
    next = interpreter::kEvaluateScriptNode(owner, first, result);
    slot = interpreter::ValueRef(result)->word[0];
  } else if (k != 405) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return first;
  }
  StoreObject(result, ObjectOfOwner(motion::animation::kGetViewSlotObject(slot)));
  return next;
}
VDK_GUEST_SLOT(interpreter::kFunctionTable, 404, FuncGetViewSlotObject);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 405, FuncGetViewSlotObject);

// The render effect byte +125 of the record the object's render link leads to.
uint32_t FuncGetObjectRenderFlag(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetObjectRenderFlag">();
  const uint32_t effect = WordOf(WordOf(WordOf(FunctionTargetObject(owner, first), 32), 0), 4);
  queries::StoreInteger(result, effect == 0 ? 0 : Byte(effect + 125));
  return first;
}

uint32_t FuncGetStateByteA(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetStateByteA">();
  const uint32_t state = StateRecordOf(FunctionTargetObject(owner, first));
  queries::StoreInteger(result, state == 0 ? 0
                                           : engine::objects::kGetStateByte596(
                                                 engine::objects::component::StateRef{state}));
  return first;
}

// Own index 411: stores the argument's low byte as the state record's byte +597 and answers it;
// 412: answers that byte.
uint32_t FuncStateByteB(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncStateByteB">();
  const uint32_t k = OwnIndex(first);
  if (k != 411 && k != 412) return first;
  const uint32_t state = StateRecordOf(FunctionTargetObject(owner, first));
  const vdk::GuestPtr<engine::objects::ObjectStateRecord> record{state};
  if (k == 412) {
    queries::StoreInteger(result, state == 0 ? 0 : engine::objects::kGetStateByte597(record));
    return first;
  }
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, result);
  const uint8_t b = static_cast<uint8_t>(uint32_t{interpreter::ValueRef(result)->word[0]});
  if (state != 0) record->byte_255 = b;
  queries::StoreInteger(result, b);
  return next;
}
VDK_GUEST_SLOT(interpreter::kFunctionTable, 411, FuncStateByteB);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 412, FuncStateByteB);

// The three floats +16 to +24 of the record at +4 of the object's linked record (+8).
uint32_t FuncGetLinkedVector(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetLinkedVector">();
  const uint32_t d = WordOf(WordOf(FunctionTargetObject(owner, first), 8), 4);
  if (d != 0) {
    const interpreter::ValueRef value(result);
    for (uint32_t i = 0; i < 3; ++i)
      value->word[i] = Word(d + 16 + 4 * i);
    value->type = interpreter::kVectorValue;
  }
  return first;
}

}  // namespace tavo::script::view_control
