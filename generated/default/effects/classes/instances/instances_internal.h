// Bounded access to the instance and kind tables for the instance, drawing and registration code.
#pragma once

#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes::instances {

// The live count, never more than the table holds (the word is guest memory).
inline uint32_t LiveCount() {
  return std::min<uint32_t>(*kEffectInstanceCount, kEffectInstanceCapacity);
}

// The kind's entry; kind is below kEffectKindCount.
inline EffectKindEntry& KindEntryAt(uint32_t kind) {
  return *(kEffectKindTable + kind);
}

}  // namespace tavo::effects::classes::instances
