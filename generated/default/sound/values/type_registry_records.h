// Named value types (kind 3, one per name) and the registry that keeps them. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::values {

// A named value type: the value type part (kind 3, the class's name text), then its own name.
struct NamedValueType {
  SoundValueType base;
  framework::SoundString own_name;
};
VDK_RECORD_SIZE(NamedValueType, 16);
VDK_RECORD_OFFSET(NamedValueType, own_name, 12);

// A registry node's element: the key (the type's own name text, not owned) and the type.
struct NamedValueTypeEntry {
  vdk::be_u32 name;
  vdk::be_u32 type;
};
VDK_RECORD_SIZE(NamedValueTypeEntry, 8);

}  // namespace tavo::sound::values
