// How the object procedures of this folder take their own index, their target and their
// arguments: each argument is evaluated from the node the previous evaluation returned into one
// value on the handler's guest stack, and read in the form the handler needs before the next one
// is evaluated. Object references a script gives are used only when a live record of their kind
// is there (else script error 76 and no object).
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_records.h"

namespace tavo::script::typed_values {

// The call node's payload: the handler's own table index.
inline uint32_t OwnIndex(uint32_t first_argument) {
  return vdk::guest::At<vdk::be_u32>(first_argument - interpreter::kNodeSize);
}

// The object a procedure acts on: the pending target when the procedure table's flag byte for
// the index lets it take one, else the owner. The slot starts as the owner, so a pending target
// the flag byte refuses (left pending) leaves the procedure acting on its owner.
uint32_t ResolveProcedureTarget(uint32_t owner, uint32_t index);

// A game object's records as the handlers reach them from an object node: 0 where a link is 0.
uint32_t GameObjectOf(uint32_t node);   // node +4
uint32_t ModelRecordOf(uint32_t node);  // the game object's +0 record

// Script-given object references: 0 stays 0; an address where no live game object (44 bytes) or
// object node (128 bytes) starts is reported as script error 76 and answered as 0.
uint32_t CheckedGameObject(uint32_t address);
uint32_t CheckedObjectNode(uint32_t address);
// The object node of a game object (its +4 record's +12 word), 0 where a link is 0.
uint32_t NodeOfGameObject(uint32_t object);

// The arguments of one call, evaluated in order into one local value.
class ProcedureArguments {
 public:
  ProcedureArguments(uint32_t owner, uint32_t first_argument);
  ProcedureArguments(const ProcedureArguments&) = delete;
  ProcedureArguments& operator=(const ProcedureArguments&) = delete;

  uint32_t first_argument() const { return first_argument_; }
  // The node after the last argument evaluated (the first argument node before any).
  uint32_t next() const { return next_; }
  // Continues at a node the handler found itself (after a reference it read unevaluated).
  void SetNext(uint32_t node) { next_ = node; }
  const interpreter::ScriptValue& value() const { return *value_; }
  uint32_t value_address() const { return value_.address(); }

  // Evaluates the next argument into value().
  void Evaluate();
  // Word 0 as it is.
  uint32_t Word() {
    Evaluate();
    return value_->word[0];
  }
  // A number: a float (type 8) as it is, any other type word 0 as a signed integer rounded to
  // single precision.
  float Number();
  // An integer: a float truncated toward zero with saturation (NaN gives INT32_MIN), any other
  // type word 0 as a signed integer.
  int32_t Integer();

 private:
  uint32_t owner_;
  uint32_t first_argument_;
  uint32_t next_;
  vdk::guest::StackLocal<interpreter::ScriptValue> value_;
};

}  // namespace tavo::script::typed_values
