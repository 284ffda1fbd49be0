// Reading typed values from sound streams: a type tag naming one value type, then the value's
// payload.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/values/typed_value_reader_records.h"

namespace tavo::sound::values {

// The address of the static reader object; marks its guard on first use.
inline constexpr vdk::guest::Entry<0x821760D0, uint32_t()> kGetSoundTypedValueReader;
// (reader, stream) -> a new plain value read from the stream (the caller owns it and deletes it
// through its method slot 0 with flags 1), or 0 when the tag names no type or the value cannot
// be allocated: the caller then stops reading the stream. The reader is not used.
// also: SoundTypedValueRead
inline constexpr vdk::guest::Entry<0x821762E8, uint32_t(uint32_t reader, uint32_t stream)>
    kReadTypedValue;

// (reader, stream) -> the value type the tag names, or 0: kind 0 with codes 0 to 4, kind 3 with
// a name, kind 4. The reader is not used.
uint32_t ReadValueTypeTag(uint32_t reader, uint32_t stream);

}  // namespace tavo::sound::values
