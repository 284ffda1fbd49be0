// Position bindings: pulling position, second vector and orientation through the game's
// callbacks into the bound target.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/listeners/position_binding_records.h"

namespace tavo::sound::playback {

// Position into target slot 1, second vector into slot 2, orientation (front and the combined
// vector of front and top) into slot 3, each only when its callback filled it (top asked only
// when front was filled); 1 when the position was filled, else 0. A callback word of 0 counts
// as one that filled nothing. also: SoundGameListenerUpdate
inline constexpr vdk::guest::Entry<0x8216F730,
                                   uint32_t(vdk::GuestPtr<SoundPositionBinding> binding)>
    kSyncSoundPositionBinding;

}  // namespace tavo::sound::playback
