// What the interpreter's sound built-ins share: the category words by number and the ids that
// name every instance or none.
#pragma once

#include <cstdint>

#include "script/interpreter/interpreter_api.h"
#include "sound/api/sound_categories_records.h"

namespace tavo::script::interpreter {

inline constexpr uint32_t kAllSoundInstances = 0xFFFFFFFE;  // -2
inline constexpr uint32_t kNoSound = 0xFFFFFFFF;            // -1

// The image's table of ten sound category words the built-ins play events under (-2 names every
// instance).
inline constexpr auto kSoundCategoryWords = sound::api::kSoundCategoryWords;

// Word k of the image's sound category table.
inline uint32_t SoundCategory(uint32_t k) {
  return kSoundCategoryWords[k];
}

}  // namespace tavo::script::interpreter
