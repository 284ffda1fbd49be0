// What the fuzz targets that make sound values plant of the image: the float kind's method
// tables, in the image's space (the image is not loaded in a fuzz world).
#pragma once

#include <cstdint>
#include <iterator>

#include <vdk/guest/guest.h>

#include "sound/values/values_api.h"

namespace tavo::fuzz {

// The type's table ends at its name text, the value's table (two words) where the named
// parameter's table begins.
inline void PlantSoundFloatTables() {
  namespace v = sound::values;
  constexpr uint32_t kTypeWords = (v::kSoundFloatTypeName - v::kSoundFloatTypeStandardTable) / 4;
  constexpr uint32_t kValueWords =
      (v::kSoundFloatNamedParameterTable - v::kSoundFloatValueTable) / 4;
  static_assert(kTypeWords <= std::size(v::kSoundFloatTypeStandardSlots));
  static_assert(kValueWords <= std::size(v::kSoundFloatValueSlots));
  for (uint32_t slot = 0; slot < kTypeWords; ++slot)
    vdk::guest::At<vdk::be_u32>(v::kSoundFloatTypeStandardTable + 4 * slot) =
        v::kSoundFloatTypeStandardSlots[slot];
  for (uint32_t slot = 0; slot < kValueWords; ++slot)
    vdk::guest::At<vdk::be_u32>(v::kSoundFloatValueTable + 4 * slot) =
        v::kSoundFloatValueSlots[slot];
}

}  // namespace tavo::fuzz
