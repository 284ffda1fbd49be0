// Small routines of the sound engine: vectors, id equality, string lengths, the wildcard
// character. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::framework {

// x, y, z as consecutive floats.
struct SoundVector3 {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
};
VDK_RECORD_SIZE(SoundVector3, 12);
VDK_RECORD_OFFSET(SoundVector3, z, 8);

// The wildcard character: the API's wildcard-name operation stores '*' there and hands its
// address out as a one-character name (the zero byte after it ends the name).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundWildcardChar{placed::kSoundWildcardChar.first};

}  // namespace tavo::sound::framework
