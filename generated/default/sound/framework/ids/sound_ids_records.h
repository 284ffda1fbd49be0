// SoundId: 64-bit ids, high word first, their generation and their text form. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::framework {

// A 64-bit object id, high word first; ids order as one unsigned 64-bit number.
struct SoundId {
  vdk::be_u32 high;
  vdk::be_u32 low;
};
VDK_RECORD_SIZE(SoundId, 8);
VDK_RECORD_OFFSET(SoundId, low, 4);

// The id meaning "no object" (the registry never counts references to it). Its value is image
// data; it has a zero word, so no generated id equals it.
inline constexpr vdk::GuestPtr<SoundId> kSoundInvalidId{0x828879A0};

// The buffer FormatSoundId writes every id's text into (18 characters and the terminator, room
// for 20).
inline constexpr uint32_t kSoundIdTextCapacity = 20;
inline constexpr vdk::GuestPtr<char> kSoundIdTextBuffer{placed::kSoundIdTextBuffer.first};
static_assert(kSoundIdTextCapacity <= placed::kSoundIdTextBuffer.size);

// Set: the next generated id first reseeds the C runtime's random generator with 1 (and clears
// the flag). Zero at start.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundIdReseedPending{
    placed::kSoundIdReseedPending.first};

}  // namespace tavo::sound::framework
