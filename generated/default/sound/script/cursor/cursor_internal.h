// Steps the argument readers and the result binders share: the value-type test of a parameter
// and the text of a string place.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::script {

// True when the parameter's value type has the kind word and, for the built-in kind 0, the type
// code. A parameter or type of 0 has no type.
inline bool ParameterOfType(uint32_t parameter, uint32_t kind, uint32_t code) {
  if (parameter == 0) return false;
  const uint32_t type = vdk::guest::At<vdk::be_u32>(parameter + 4);
  if (type == 0 || values::GetValueWord(type) != kind) return false;
  return kind != values::kValueKindBuiltin ||
         vdk::guest::At<vdk::be_u32>(type + offsetof(values::BuiltinValueType, code)) == code;
}

// The characters of the string object a place holds: the empty text for a null word or a word
// that is no live string object.
inline uint32_t StringPlaceText(uint32_t place) {
  const uint32_t string = vdk::guest::At<vdk::be_u32>(place);
  if (!IsScriptStringObject(string)) return kScriptEmptyText;
  return vdk::guest::At<vdk::be_u32>(string + offsetof(framework::SoundString, text));
}

// The characters of a string parameter's value (a SoundString at the value's place).
inline uint32_t StringValueText(uint32_t value_place) {
  return vdk::guest::At<vdk::be_u32>(value_place + offsetof(framework::SoundString, text));
}

}  // namespace tavo::sound::script
