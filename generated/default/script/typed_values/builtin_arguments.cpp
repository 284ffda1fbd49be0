// The argument reading of the object procedures (builtin_arguments.h).
#include "script/typed_values/builtin_arguments.h"

#include <bit>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::typed_values {

// Reads what a builtin procedure is called with: its target object, its evaluated arguments and
// references to variables. HandlerArguments keeps a cursor that each evaluation moves to the node
// the interpreter returns, and a single value that the next evaluation overwrites, so a result
// must be taken before the following call. ReadVariableReference works without that cursor and
// returns the node to go on from, and StoreIntegerVariable writes through the holder it found.
uint32_t ProcedureTarget(uint32_t owner, uint32_t index) {
  vdk::guest::StackLocal<vdk::be_u32> slot;
  *slot = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetProcedureFlags(index), owner, slot.address());
  return *slot;
}

void DeriveLocalWhenLinked(uint32_t node) {
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  if (n->parent.get().address() == 0 || n->local.get().address() == 0) return;
  engine::scene::kDeriveLocalTransform(n);
}

float NumberOf(const interpreter::ScriptValue& value) {
  const uint32_t word = value.word[0];
  // The word holds the float's bits, so it is reinterpreted: 0x3F800000 is 1.0, where a numeric
  // conversion would give 1065353216.
  if (value.type == interpreter::kFloatValue) return std::bit_cast<float>(word);
  return static_cast<float>(static_cast<int32_t>(word));
}

VariableReference ReadVariableReference(uint32_t owner, uint32_t node) {
  VariableReference reference;
  uint32_t object = owner;
  uint32_t variable_node = node;
  if (interpreter::ReadScriptNode(node).type == interpreter::kOperatorNode) {
    vdk::guest::StackLocal<vdk::be_u32> named;
    // Evaluation starts after the operator node and returns the node following the operand, which
    // is the variable node itself.
    variable_node = interpreter::kEvaluateObjectOperand(owner, node + interpreter::kNodeSize,
                                                        named.address());
    object = *named;
  }
  reference.number = static_cast<uint8_t>(interpreter::ReadScriptNode(variable_node).payload);
  reference.holder = object == 0 ? 0 : interpreter::VariableHolderOf(object);
  reference.next = variable_node + interpreter::kNodeSize;
  return reference;
}

void StoreIntegerVariable(const VariableReference& reference, uint32_t value) {
  if (reference.holder == 0) return;
  vdk::guest::StackLocal<interpreter::ScriptValue> local;
  local->word[0] = value;
  local->type = interpreter::kIntegerValue;
  interpreter::kStoreObjectVariable(reference.number, 0, reference.holder, local.address());
}

HandlerArguments::HandlerArguments(uint32_t owner, uint32_t first_argument)
    : owner_(owner), next_(first_argument) {}

void HandlerArguments::Evaluate() {
  next_ = interpreter::kEvaluateScriptNode(owner_, next_, value_.address());
}

uint32_t HandlerArguments::Word() {
  Evaluate();
  return value_->word[0];
}

float HandlerArguments::Number() {
  Evaluate();
  return NumberOf(*value_);
}

int32_t HandlerArguments::Integer() {
  // The value passes through single precision, so an integer beyond 2^24 can be rounded: 16777217
  // comes back as 16777216. Word gives the exact bits.
  return static_cast<int32_t>(vdk::ppc::ConvertToInt32TowardZero(Number()));
}

int64_t HandlerArguments::Integer64() {
  return static_cast<int64_t>(vdk::ppc::ConvertToInt64TowardZero(Number()));
}

uint32_t HandlerArguments::Object() {
  const uint32_t object = Word();
  // Returns before the live check, so naming no object reports no error.
  if (object == 0) return 0;
  if (engine::objects::IsLiveRecord(engine::objects::LiveKind::kGameObject, object,
                                    sizeof(engine::objects::GameObject))) {
    return object;
  }
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

}  // namespace tavo::script::typed_values
