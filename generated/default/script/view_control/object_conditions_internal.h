// What the object, contact, input and relation conditions share: the own index, the truth word,
// the target a condition acts on and the index error of the condition table.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>

#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::view_control::object_conditions {

using builtins::OwnIndex;
inline void StoreTruth(uint32_t truth_word, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(truth_word) = value;
}
inline uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
inline uint8_t Byte(uint32_t address) {
  return vdk::guest::At<vdk::be_u8>(address);
}
// The word at +offset of a record, 0 for no record.
inline uint32_t WordOf(uint32_t record, uint32_t offset) {
  return record == 0 ? 0 : Word(record + offset);
}

// The owner record the condition of the index acts on: the pending target when the condition
// table's flag byte lets it take one, else the owner.
inline uint32_t ConditionTarget(uint32_t owner, uint32_t index) {
  const vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  interpreter::kResolveBuiltinTarget(vectors::kGetConditionFlags(index), owner, target.address());
  return *target;
}

// The game object of a target (its +4), 0 without a target.
inline uint32_t TargetObject(uint32_t target) {
  return WordOf(target, 4);
}
// The same, only for the owner record of a game object (kind 2).
inline uint32_t TypedTargetObject(uint32_t target) {
  return target != 0 && Word(target) == 2 ? Word(target + 4) : 0;
}

}  // namespace tavo::script::view_control::object_conditions
