// A variable reference argument: read without evaluation, it names a variable of the owner or
// of an object an operand gives, for a handler to store into.
#pragma once

#include <cstdint>

namespace tavo::script::builtins {

// An optional object operand (an operator node followed by the operand's subtree) naming whose
// variable is meant, then the variable node itself (its payload's low byte the variable number).
// `holder` is the named object's variable holder (the owner's without an operand; 0 when the
// object has none), `object` the handle whose variable it is (`named` when an operand named it)
// and `next` the node after the variable node.
struct VariableReference {
  uint8_t number = 0;
  uint32_t holder = 0;
  uint32_t next = 0;
  uint32_t object = 0;
  bool named = false;
};
VariableReference ReadVariableReference(uint32_t owner, uint32_t node);

// Writes an integer (type 6) into element 0 of the referenced variable; nothing without a holder.
void StoreIntegerVariable(const VariableReference& reference, uint32_t value);

}  // namespace tavo::script::builtins
