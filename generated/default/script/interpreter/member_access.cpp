// Variable and member access expressions: an element of an array variable (of the owner or a
// named object), a variable or field of a named object, a built-in call on behalf of a named
// object, and a named object as a game-object value.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_operators.h"
#include "script/interpreter/interpreter_value_math.h"

namespace tavo::script::interpreter {

namespace {

// Evaluates the object operand at node: the named object's handle (0 for none) and the node
// after the operand.
uint32_t ReadObject(uint32_t owner, uint32_t node, uint32_t& handle) {
  vdk::guest::StackLocal<vdk::be_u32> word;
  const uint32_t next = EvaluateObjectOperand(owner, node, word.address());
  handle = *word;
  return next;
}

}  // namespace

uint32_t IndexedVariableRead(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kIndexedVariableRead);
  uint32_t target = owner;
  Links links = Links::kOwn;
  uint32_t node = first;
  if (ReadScriptNode(first).type == kOperatorNode) {
    node = ReadObject(owner, first + kNodeSize, target);
    links = Links::kNamed;
  }
  const uint32_t variable = ReadScriptNode(node).payload & 0xFF;
  const uint32_t next = EvaluateScriptNode(owner, node + kNodeSize, result);
  // The index's low byte as it is (a float index uses its bit pattern's).
  const uint32_t element = ValuePtr(result)->word[0] & 0xFF;
  LoadVariableOf(links, variable, element, target, result);
  return next;
}
VDK_GUEST_FUNCTION(kIndexedVariableRead, IndexedVariableRead);

uint32_t ObjectMemberRead(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kObjectMemberRead);
  uint32_t target = 0;
  const uint32_t node = ReadObject(owner, first, target);
  const NodeView view = ReadScriptNode(node);
  switch (view.type) {
    case kVariableNode:
      LoadVariableOf(Links::kNamed, view.payload & 0xFF, 0, target, result);
      return node + kNodeSize;
    case kFieldNode:
      kReadObjectFieldChecked(view.payload, target, result);
      return node + kNodeSize;
    case kOperatorNode:
      if (view.payload == kOwnEvaluationPayload) return EvaluateScriptNode(owner, node, result);
      return node;
    default:
      return node;  // the result is left as it was
  }
}
VDK_GUEST_FUNCTION(kObjectMemberRead, ObjectMemberRead);

uint32_t ObjectCallOperator(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kObjectCallOperator);
  uint32_t target = 0;
  const uint32_t node = ReadObject(owner, first, target);
  SetPendingTarget(owner, target);
  return EvaluateScriptNode(owner, node, result);
}
VDK_GUEST_FUNCTION(kObjectCallOperator, ObjectCallOperator);

uint32_t ObjectOfOperand(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kObjectOfOperand);
  const uint32_t operand = EvaluateScriptNode(owner, first, result);  // for its effects only
  uint32_t handle = 0;
  const uint32_t next = ReadObject(owner, operand, handle);
  const ValuePtr r(result);
  r->word[0] = GameObjectOfHandle(handle);
  r->type = kObjectValue;
  return next;
}
VDK_GUEST_FUNCTION(kObjectOfOperand, ObjectOfOperand);

}  // namespace tavo::script::interpreter
