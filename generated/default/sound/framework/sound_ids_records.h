// SoundId: 64-bit ids, high word first, their generation and their text form. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::framework {

// A 64-bit object id, high word first; ids order as one unsigned 64-bit number.
struct SoundId {
  vdk::be_u32 high;
  vdk::be_u32 low;
};
VDK_RECORD_SIZE(SoundId, 8);
VDK_RECORD_OFFSET(SoundId, low, 4);

// The id meaning "no object" (the registry never counts references to it).
inline constexpr vdk::GuestPtr<SoundId> kSoundInvalidId{0x828879A0};

}  // namespace tavo::sound::framework
