// The sound engine's periodic timers. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::playback {

// A timer (24 bytes, from kSoundAlloc), linked into the list ordered by due tick.
struct SoundTimer {
  vdk::be_u32 previous;  // 0 for the first timer, and for a timer not in the list
  vdk::be_u32 next;      // 0 for the last
  vdk::be_u32 due;       // tick (milliseconds, wrapping at 32 bits) at which it fires
  vdk::be_u32 interval;  // milliseconds
  vdk::be_u32 callback;  // guest function (timer, argument)
  vdk::be_u32 argument;
};
VDK_RECORD_SIZE(SoundTimer, 24);
VDK_RECORD_OFFSET(SoundTimer, due, 8);
VDK_RECORD_OFFSET(SoundTimer, interval, 12);
VDK_RECORD_OFFSET(SoundTimer, callback, 16);
VDK_RECORD_OFFSET(SoundTimer, argument, 20);

// The first timer of the list (0 when none is pending).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundTimerList{0x82887D84};

}  // namespace tavo::sound::playback
