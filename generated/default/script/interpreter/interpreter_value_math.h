// Small value helpers the operator built-ins share: numbers as floats, integer and float results,
// vector components and the fallback vector, and the built-in's own index.
#pragma once

#include <bit>
#include <cstdint>

#include <image_constants.h>

#include "engine/scene/scene_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::interpreter {

using ValuePtr = vdk::GuestPtr<ScriptValue>;

// The index of the built-in whose first argument node is given: the call node's payload.
inline uint32_t OwnIndex(uint32_t first) {
  return ReadScriptNode(first - kNodeSize).payload;
}

// A number as a float: word 0 for a float, else word 0 as a signed integer converted.
inline float AsFloat(ValuePtr value) {
  const uint32_t word = value->word[0];
  if (value->type == kFloatValue) return std::bit_cast<float>(word);
  return static_cast<float>(static_cast<int32_t>(word));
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

// The game object a handle names: its owner when the handle is a game object's, else 0 (also 0
// for no handle).
inline uint32_t GameObjectOfHandle(uint32_t handle) {
  if (handle == 0) return 0;
  const vdk::GuestPtr<engine::scene::SceneNode> node(handle);
  return node->owner_kind == engine::scene::kOwnerGameObject ? node->owner.get() : 0;
}

}  // namespace tavo::script::interpreter
