// SoundString: one word pointing at an exactly sized text or at the shared empty buffer. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::framework {

// The address of a zero-terminated text of length + 1 bytes from kSoundAlloc, or the shared
// empty buffer's address; a release frees the text unless it is the shared buffer.
struct SoundString {
  vdk::be_u32 text;
};
VDK_RECORD_SIZE(SoundString, 4);

// The word holding the address of the shared empty buffer every empty SoundString points at.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEmptyStringWord{0x82837578};

// The one work buffer of formatted assignment (holds the last formatted text).
inline constexpr uint32_t kSoundFormatBufferSize = 512;
inline constexpr uint32_t kSoundFormatBuffer = placed::kSoundFormatBuffer.first;
static_assert(placed::kSoundFormatBuffer.size == kSoundFormatBufferSize);

}  // namespace tavo::sound::framework
