// Small value helpers the operator built-ins share: integer and float results, vector components,
// the fallback vector and the game object of a handle; numbers as floats and the own index are
// the built-ins' argument forms.
#pragma once

#include <bit>
#include <cstdint>

#include <image_constants.h>

#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::interpreter {

using ValuePtr = vdk::GuestPtr<ScriptValue>;
using builtins::OwnIndex;

// A number as a float: word 0 for a float, else word 0 as a signed integer converted.
inline float AsFloat(ValuePtr value) {
  return builtins::FloatForm(*value);
}

// The operands' numeric promotion: when either is a float, word 0 of the other is made the float
// of its signed integer (its type word kept); true then, false for two integers.
inline bool PromoteOperandWords(ValuePtr a, ValuePtr b) {
  const auto promote = [](ValuePtr v) {
    v->word[0] = std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(v->word[0])));
  };
  if (a->type == kFloatValue) {
    if (b->type != kFloatValue) promote(b);
    return true;
  }
  if (b->type != kFloatValue) return false;
  promote(a);
  return true;
}

inline void SetInteger(ValuePtr value, uint32_t word) {
  value->word[0] = word;
  value->type = kIntegerValue;
}

inline void SetFloat(ValuePtr value, float f) {
  value->word[0] = std::bit_cast<uint32_t>(f);
  value->type = kFloatValue;
}

inline float Component(ValuePtr value, uint32_t c) {
  return std::bit_cast<float>(value->word[c].get());
}

inline void SetComponent(ValuePtr value, uint32_t c, float f) {
  value->word[c] = std::bit_cast<uint32_t>(f);
}

// Every component of the vector times s (the value's type word untouched).
inline void ScaleVector(ValuePtr out, ValuePtr vector, float s) {
  for (uint32_t c = 0; c < 3; ++c)
    SetComponent(out, c, Component(vector, c) * s);
}

// The image's zero in all three components (the type word untouched).
inline void SetFallbackVector(ValuePtr value) {
  const float filler = *image::kZero;
  for (uint32_t c = 0; c < 3; ++c)
    SetComponent(value, c, filler);
}

}  // namespace tavo::script::interpreter
