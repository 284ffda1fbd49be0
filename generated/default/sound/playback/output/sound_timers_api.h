// The sound engine's periodic timers: start, schedule, fire, remove, create and destroy.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/output/sound_timers_records.h"

namespace tavo::sound::playback {

// Stores interval, callback and argument and schedules the timer; returns it.
// also: SoundTimerConstruct
inline constexpr vdk::guest::Entry<0x8215F040,
                                   uint32_t(vdk::GuestPtr<SoundTimer> timer, uint32_t interval,
                                            uint32_t callback, uint32_t argument)>
    kSoundTimerStart;
// Fires every timer that has come due (each rescheduled one interval after the tick of its
// firing, before its callback runs). also: SoundTimerFireDue, SoundTimerService
inline constexpr vdk::guest::Entry<0x8215EFC8, void()> kSoundTimerRunDue;
// Takes the timer out of the list and clears its links (a timer not in the list is left alone).
inline constexpr vdk::guest::Entry<0x8215EEA8, void(vdk::GuestPtr<SoundTimer> timer)>
    kSoundTimerUnlink;
// Due = now + interval; links the timer in due order: behind the head when due equals the
// head's, in front of any later timer with the same due tick. Ticks are compared by their signed
// difference, so the order holds across the 32-bit wrap; an interval of 2^31 ms or more is kept
// to 2^31 - 1 (a due tick further ahead would read as past).
// also: SoundTimerSchedule
inline constexpr vdk::guest::Entry<0x8215EEF0, void(vdk::GuestPtr<SoundTimer> timer)>
    kSoundTimerInsert;
// A new started timer, or 0 when it cannot be allocated (the resolution is not used).
// also: CreateSoundTimer
inline constexpr vdk::guest::Entry<0x821482F8, uint32_t(uint32_t interval, uint32_t resolution,
                                                        uint32_t callback, uint32_t argument)>
    kSoundTimerCreate;
// The deleting destructor: unlinks the timer, frees it when bit 0 of flags is set; the timer.
// also: SoundTimerDelete
inline constexpr vdk::guest::Entry<0x82148348,
                                   uint32_t(vdk::GuestPtr<SoundTimer> timer, uint32_t flags)>
    kSoundTimerDeleting;
// Unlinks and frees the timer; 0 does nothing. also: DestroySoundTimer
inline constexpr vdk::guest::Entry<0x821483A0, void(vdk::GuestPtr<SoundTimer> timer)>
    kSoundTimerDestroy;

// Fires the due timers (kSoundTimerRunDue).
void RunSoundTimers();

}  // namespace tavo::sound::playback
