// Variable reference arguments (variable_reference.h).
#include "script/builtins/arguments/variable_reference.h"

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::builtins {

VariableReference ReadVariableReference(uint32_t owner, uint32_t node) {
  VariableReference reference;
  uint32_t object = owner;
  uint32_t variable_node = node;
  // With an operator node first, the operand's subtree starts one node further on, and evaluating
  // it returns the position of the variable node. Otherwise the given node is itself the variable
  // node.
  if (interpreter::ReadScriptNode(node).type == interpreter::kOperatorNode) {
    vdk::guest::StackLocal<vdk::be_u32> named;
    variable_node =
        interpreter::kEvaluateObjectOperand(owner, node + interpreter::kNodeSize, named.address());
    object = *named;
    reference.named = true;
  }
  reference.object = object;
  // Only the low byte counts: a payload of 0x0105 names variable 5.
  reference.number = static_cast<uint8_t>(interpreter::ReadScriptNode(variable_node).payload);
  // Object 0 is not looked up; its holder stays 0, which makes StoreIntegerVariable do nothing.
  reference.holder = object == 0 ? 0 : interpreter::VariableHolderOf(object);
  reference.next = variable_node + interpreter::kNodeSize;
  return reference;
}

void StoreIntegerVariable(const VariableReference& reference, uint32_t value) {
  if (reference.holder == 0) return;
  // The store takes a guest address, so the value is first built on the guest stack.
  vdk::guest::StackLocal<interpreter::ScriptValue> local;
  local->word[0] = value;
  local->type = interpreter::kIntegerValue;
  interpreter::kStoreObjectVariable(reference.number, 0, reference.holder, local.address());
}

}  // namespace tavo::script::builtins
