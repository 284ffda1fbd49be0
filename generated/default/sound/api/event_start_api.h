// The start of one sound event on a game-side voice.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/api/game_voice_records.h"

namespace tavo::sound::api {

// Starts the event record on the voice: resolves its target to the node to play, records a
// callback record (user data, the target, the callback) as the voice's newest sound node, hooks
// the node onto the voice's player and sends it the start. A chained record (kind 6) stops the
// sounds of one event and starts another. 1 when started, else 0. The start queue passes the play
// id as the user data and the play's start argument as the callback (0 from the game).
// also: SoundVoiceStart
inline constexpr vdk::guest::Entry<0x821465F0,
                                   uint8_t(vdk::GuestPtr<SoundInstanceVoice> voice, uint32_t event,
                                           uint32_t user_data, uint32_t callback)>
    kStartEventOnVoice;
inline constexpr auto kSoundVoiceStart = kStartEventOnVoice;
// 0 when a start of the target on the voice must not happen (a retrigger of a target that is
// still playing), else 1.
uint32_t VoiceStartAllowed(vdk::GuestPtr<SoundInstanceVoice> voice, uint32_t target);
// The switch value the last start used (-1 after a target that is not a switch).
int32_t GetSoundLastSwitchValue();
// The switch value used for switch targets instead of asking the game; -1 asks the game again.
void SetSoundSwitchOverride(int32_t value);

}  // namespace tavo::sound::api
