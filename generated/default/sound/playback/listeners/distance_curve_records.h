// Distance curves: the table of 128 ascending values the curve reads and the global curves.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/objects/emitter_template_records.h"

namespace tavo::sound::playback {

// 128 ascending floats of the image's data, read only.
inline constexpr uint32_t kSoundDistanceTable = 0x828377C8;
inline constexpr uint32_t kSoundDistanceTableSize = 128;
inline constexpr uint32_t kSoundDistanceTableLast = kSoundDistanceTableSize - 1;

// The two global curves the start-up initialisers fill (the second is the emitter templates'
// default curve).
inline constexpr vdk::GuestPtr<objects::SoundDistanceCurve> kSoundGlobalDistanceCurve{0x828876B4};
inline constexpr auto kSoundDefaultDistanceCurve = objects::kDefaultDistanceCurve;

}  // namespace tavo::sound::playback
