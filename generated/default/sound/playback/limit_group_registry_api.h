// The registry of sound limit groups by id.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"

namespace tavo::sound::playback {

// The engine's limit groups: their registry, and its clear (every group destroyed and freed).
inline constexpr vdk::guest::Entry<0x82156648, uint32_t()> kGetSoundLimitGroupRegistry;
inline constexpr vdk::guest::Entry<0x82156120, void(uint32_t registry)>
    kSoundLimitGroupRegistryClear;

}  // namespace tavo::sound::playback
