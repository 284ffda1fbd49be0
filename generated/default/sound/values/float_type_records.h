// The float value type: its type objects, the typed float value and the named float parameter.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/parameters/sound_parameter_records.h"
#include "sound/values/value_roots_records.h"

namespace tavo::sound::values {

// A float type object: the two-word base (kind word 0 after construction, name text), then the
// type code (1 for the standard float type).
struct SoundFloatType {
  SoundValueType base;
  vdk::be_u32 code;
};
VDK_RECORD_SIZE(SoundFloatType, 16);
VDK_RECORD_OFFSET(SoundFloatType, code, 12);

// A plain float value: the one-word base (the type object), then the float.
struct SoundFloatValue {
  SoundValue base;
  vdk::be_f32 value;
};
VDK_RECORD_SIZE(SoundFloatValue, 12);
VDK_RECORD_OFFSET(SoundFloatValue, value, 8);

// The named float parameter is the parameter base record with its float at +28.
using SoundFloatNamedParameter = framework::SoundParameter;

// Method tables in the image.
inline constexpr uint32_t kSoundFloatTypeTable = 0x8200BA08;
inline constexpr uint32_t kSoundFloatTypeStandardTable = 0x8200BA2C;
inline constexpr uint32_t kSoundFloatTypeAltTable = 0x8200B9F0;
inline constexpr uint32_t kSoundFloatValueTable = 0x8200BA20;
inline constexpr uint32_t kSoundFloatNamedParameterTable = 0x8200BA28;
// The standard float type's name text.
inline constexpr uint32_t kSoundFloatTypeName = 0x8200BA44;
inline constexpr uint32_t kSoundFloatTypeStandardCode = 1;

// The standard float type: one static object, built on first use and never destroyed, and its
// guard word (bit 0: built).
inline constexpr vdk::GuestPtr<SoundFloatType> kSoundFloatTypeStatic{0x82887C5C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundFloatTypeGuard{0x82887C6C};

}  // namespace tavo::sound::values
