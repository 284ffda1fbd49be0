// What the play, stop, pause and update calls share inside this folder.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/pointer.h>

#include "sound/api/play_records.h"

namespace tavo::sound::api {

// Texts of the program data the play path compares names with.
// The prefix of the events of category instance A that are flagged 1.
inline constexpr std::string_view kSoundEventNamePrefix = "speech_";
static_assert(kSoundEventNamePrefix.size() == 7);
// The property whose value, when it is not the default, makes an event of category B remembered.
inline constexpr std::string_view kRememberedPropertyName = "remember";

// The game's category instance B (the remembered events play there).
int32_t CategoryInstanceB();

// True when the whole event record lies in readable guest memory (script data names records by
// address).
bool EventRecordReadable(uint32_t event);
// The object the event's target reference leads to, or 0 (also for an unreadable reference).
uint32_t EventTarget(vdk::GuestPtr<SoundEventRecord> event);
// True when the target's method table lies in readable guest memory and its start check,
// class and resolve methods (slots 1, 6, 7) are functions: a reference forged in an event record
// can name any readable bytes, and a call through them would leave the guest's code.
bool TargetTakesCalls(uint32_t target);
// True when the event's name begins with the prefix (a name that cannot be read does not).
bool EventNameHasPrefix(vdk::GuestPtr<SoundEventRecord> event, std::string_view prefix);

// The engine's sound objects keep no table of named values, so every property of a target reads
// as its default.
bool TargetPropertyIsDefault(uint32_t target, std::string_view name);
// The switch value set for switch targets, -1 when the game is asked.
int32_t SoundSwitchOverride();

// The registered calls, for the plain calls inside this folder.
int32_t PlaySoundEvent(uint32_t emitter, int32_t sub_key, int32_t category, uint32_t event,
                       uint32_t ignored, uint32_t start);
void UpdateSoundEngine();
void StopSoundInstance(int32_t instance);
void PauseSoundInstance(int32_t instance);
void ResumeSoundInstance(int32_t instance);
void PushSoundPause();
uint32_t SoundHandleGetTarget(uint32_t reference);

}  // namespace tavo::sound::api
