// The mixer thread: its start and stop, and the pass that carries out the voices' requests.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

#include "sound/backend/mixer_thread_records.h"

namespace tavo::sound::backend {

// Creates the done event, initialises the voice list's lock (once) and starts the mixer thread
// (4,000-byte stack, priority 0, hardware thread 2) with the parameter. A start while the thread
// runs does nothing.
inline constexpr vdk::guest::Entry<0x82174570, void(uint32_t parameter)> kMixerThreadStart;
// One pass over the voice list: requests taken under the list's lock, then, unlocked, the
// release, stop, start and update batches.
inline constexpr vdk::guest::Entry<0x82174180, void()> kSoundMixerProcessVoices;
// The thread's start routine (its address is handed to the kernel): runs MixerThreadRun, 0.
inline constexpr vdk::guest::Entry<vdk::own::kSoundMixerThreadEntries.Address(0),
                                   uint32_t(uint32_t parameter)>
    kMixerThreadEntry;

// Passes every 2 ms until the stop request is set, then signals the done event.
void MixerThreadRun();
// Sets the stop request and waits for the done event, then closes it; returns at once when no
// thread was started (or it was stopped already).
void MixerThreadStop();
// Called once per pass after the batches; does nothing.
void MixerPassHook();
// Stores the state unconditionally (an atomic exchange).
void WavePlaybackExchangeState(uint32_t voice, uint32_t state);

}  // namespace tavo::sound::backend
