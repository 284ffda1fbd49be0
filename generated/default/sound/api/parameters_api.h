// The numbered sound parameters, their names and levels, and the text slots.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"

namespace tavo::sound::api {

inline constexpr vdk::guest::Entry<0x82144C40, void(uint32_t category, uint32_t value)>
    kSetSoundParameterByName;

// The named parameter's value, or -1 when its full name cannot be built.
inline constexpr vdk::guest::Entry<0x82144CA8, int32_t(uint32_t name)> kGetSoundParameterByName;

}  // namespace tavo::sound::api
