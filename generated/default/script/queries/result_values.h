// A function built-in's answer: word 0 of its result value and the value's type.
#pragma once

#include <bit>
#include <cstdint>

#include "script/interpreter/interpreter_api.h"

namespace tavo::script::queries {

inline void StoreResult(uint32_t result, uint32_t word, uint32_t type) {
  const interpreter::ValueRef value(result);
  value->word[0] = word;
  value->type = type;
}
inline void StoreInteger(uint32_t result, uint32_t value) {
  StoreResult(result, value, interpreter::kIntegerValue);
}
inline void StoreFloat(uint32_t result, float x) {
  StoreResult(result, std::bit_cast<uint32_t>(x), interpreter::kFloatValue);
}

}  // namespace tavo::script::queries
