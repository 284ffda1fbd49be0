// A function built-in's vector answer (type 21): three floats, or three words copied unchanged
// from a vector in guest memory; and a float answer moved as its word.
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_api.h"

namespace tavo::script::queries {

inline void StoreVector(uint32_t result, float x, float y, float z) {
  const interpreter::ValueRef value(result);
  value->word[0] = std::bit_cast<uint32_t>(x);
  value->word[1] = std::bit_cast<uint32_t>(y);
  value->word[2] = std::bit_cast<uint32_t>(z);
  value->type = interpreter::kVectorValue;
}
inline void CopyVector(uint32_t result, uint32_t vector) {
  const interpreter::ValueRef value(result);
  for (uint32_t i = 0; i < 3; ++i) value->word[i] = vdk::guest::At<vdk::be_u32>(vector + 4 * i);
  value->type = interpreter::kVectorValue;
}
// A float the guest only moves (type 8): the word at the address, unchanged.
inline void CopyFloat(uint32_t result, uint32_t address) {
  const interpreter::ValueRef value(result);
  value->word[0] = vdk::guest::At<vdk::be_u32>(address);
  value->type = interpreter::kFloatValue;
}
// Three copies of the image's zero.
inline void StoreZeroVector(uint32_t result) {
  const interpreter::ValueRef value(result);
  const uint32_t zero = *image::kZero.As<vdk::be_u32>();
  for (uint32_t i = 0; i < 3; ++i) value->word[i] = zero;
  value->type = interpreter::kVectorValue;
}

}  // namespace tavo::script::queries
