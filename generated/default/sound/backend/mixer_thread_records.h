// The mixer thread's globals: the stop request and the event the thread signals when it ends.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::backend {

// Non-zero asks the mixer thread to end (tested before the first pass and after each sleep).
inline constexpr vdk::GuestPtr<vdk::be_u8> kMixerStopRequest{placed::kMixerStopRequest.first};
// The auto-reset event the mixer thread signals as it ends.
inline constexpr vdk::GuestPtr<vdk::be_u32> kMixerDoneEvent{placed::kMixerDoneEvent.first};

// The thread's stack, in bytes, and the pause between passes, in milliseconds.
inline constexpr uint32_t kMixerThreadStackSize = 4000;
inline constexpr uint32_t kMixerPassIntervalMs = 2;
// The hardware thread the mixer runs on.
inline constexpr uint32_t kMixerThreadProcessor = 2;

}  // namespace tavo::sound::backend
