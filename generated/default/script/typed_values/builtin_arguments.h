// How the object procedures of the controller, variable, record-forwarding, aim and node-group
// topics take their own index, their target and their arguments: each argument is evaluated from
// the node the previous evaluation returned into one value on the handler's guest stack and read
// in the form the handler needs before the next one is evaluated.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_records.h"

namespace tavo::script::typed_values {

// The call node's payload: the handler's own table index.
inline uint32_t HandlerIndex(uint32_t first_argument) {
  return vdk::guest::At<vdk::be_u32>(first_argument - interpreter::kNodeSize);
}

// The object a procedure acts on: the pending target when the procedure table's flag byte for
// the index lets it take one, else the owner. The target slot starts as the owner, so a pending
// target the flag byte refuses (it stays pending) leaves the procedure acting on its owner.
uint32_t ProcedureTarget(uint32_t owner, uint32_t index);

// A number value as a float: a float (type 8) as it is, any other type word 0 as a signed
// integer rounded to single precision.
float NumberOf(const interpreter::ScriptValue& value);

// A variable reference argument: an optional object operand (an operator node followed by the
// operand's subtree) naming whose variable is meant, then the variable node itself (its payload's
// low byte the variable number), read without evaluation. `holder` is the named object's
// variable holder (the owner's without an operand; 0 when the object has none) and `next` the
// node after the variable node.
struct VariableReference {
  uint8_t number = 0;
  uint32_t holder = 0;
  uint32_t next = 0;
};
VariableReference ReadVariableReference(uint32_t owner, uint32_t node);

// Writes an integer (type 6) into element 0 of the referenced variable; nothing without a holder.
void StoreIntegerVariable(const VariableReference& reference, uint32_t value);

// Re-derives a node's local transform from its new global one, when it has a parent and a local
// transform to write (a node without either is a root or not yet placed: nothing to derive).
void DeriveLocalWhenLinked(uint32_t node);

// The arguments of one call, evaluated in order into one local value.
class HandlerArguments {
 public:
  HandlerArguments(uint32_t owner, uint32_t first_argument);
  HandlerArguments(const HandlerArguments&) = delete;
  HandlerArguments& operator=(const HandlerArguments&) = delete;

  // The node after the last argument evaluated (the first argument node before any).
  uint32_t next() const { return next_; }
  void SetNext(uint32_t node) { next_ = node; }
  const interpreter::ScriptValue& value() const { return *value_; }
  uint32_t value_address() const { return value_.address(); }

  // Evaluates the next argument into value().
  void Evaluate();
  // Word 0 as it is.
  uint32_t Word();
  // A number as a float (NumberOf).
  float Number();
  // A number truncated toward zero with saturation (a NaN gives INT32_MIN).
  int32_t Integer();
  // A number truncated toward zero to 64 bits with saturation.
  int64_t Integer64();
  // Word 0 as a game object a script names: 0 stays 0; a word where no live game object starts
  // is reported (script error 76) and read as 0.
  uint32_t Object();

 private:
  uint32_t owner_;
  uint32_t next_;
  vdk::guest::StackLocal<interpreter::ScriptValue> value_;
};

}  // namespace tavo::script::typed_values
