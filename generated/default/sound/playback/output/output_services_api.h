// The sound engine's platform services: the audio output, the clocks and constant predicates.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/output/output_services_records.h"

namespace tavo::sound::playback {

// The per-frame output service (the back end's update hook: stream pump, timers).
// also: SoundOutputUpdate
inline constexpr vdk::guest::Entry<0x82148298, void()> kSoundOutputUpdate;
// The system's millisecond tick count (wraps at 32 bits).
inline constexpr vdk::guest::Entry<0x821482B0, uint32_t()> kSoundGetTickCount;
// Answers 1.
inline constexpr vdk::guest::Entry<0x821482E8, uint32_t()> kSoundReturnTrueA;

// Stores 0, 300, 600.
void SoundOutputSettingsInit(vdk::GuestPtr<SoundOutputSettings> settings);
// Starts the output with a copy of the settings' first word; the start's result.
uint32_t SoundOutputStart(vdk::GuestPtr<SoundOutputSettings> settings);
// The back end's shutdown hook; its result.
uint32_t SoundOutputStop();
// Stores the 64-bit performance counter (read again when its low word is 0); answers 1.
uint32_t SoundQueryPerformanceCounter(vdk::GuestPtr<vdk::be_u64> counter_out);
// The most significant word of the counter's frequency.
uint32_t SoundGetPerformanceFrequency();
// Answers 1.
uint32_t SoundReturnTrueB();
// The switch byte's address; the first call clears the byte.
uint32_t GetSoundComponentSwitch();
// With the switch byte 0 (always: nothing sets it) creates nothing; answers 1.
uint32_t CreateOptionalSoundComponents(uint32_t switch_address);

}  // namespace tavo::sound::playback
