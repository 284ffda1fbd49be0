// The parameter object's base part: a named value with a set of listeners told when the value is
// stored, before it is read and when the parameter is destroyed. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::framework {

// The base part; typed parameters are at least this size and keep their value at +28.
struct SoundParameter {
  vdk::be_u32 vtable;
  vdk::be_u32 type;     // the value type, stored by the creator
  SoundTree listeners;  // keys: the listeners' addresses, ascending, each once
  vdk::be_u32 unused_20;
  SoundString name;
  vdk::be_u32 value;  // a byte at +28 for truth values, a float for float parameters
};
VDK_RECORD_SIZE(SoundParameter, 32);
VDK_RECORD_OFFSET(SoundParameter, type, 4);
VDK_RECORD_OFFSET(SoundParameter, listeners, 8);
VDK_RECORD_OFFSET(SoundParameter, name, 24);
VDK_RECORD_OFFSET(SoundParameter, value, 28);

// The base part's method table while the base is constructed or destroyed.
inline constexpr uint32_t kSoundParameterTable = 0x8200B868;

// A listener's method slots, each called with (listener, parameter).
inline constexpr uint32_t kParameterListenerChangedSlot = 0;
inline constexpr uint32_t kParameterListenerDestroyedSlot = 1;
inline constexpr uint32_t kParameterListenerReadSlot = 2;

}  // namespace tavo::sound::framework
