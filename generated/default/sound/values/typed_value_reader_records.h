// The typed-value reader object of the sound streams. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::values {

// The static reader object (it holds nothing; callers pass it to the reader) and its guard word
// (bit 0 set on first use).
inline constexpr uint32_t kSoundTypedValueReader = 0x8288B2B8;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundTypedValueReaderGuard{0x8288B2BC};

// Kind words of a stream's type tag.
inline constexpr uint32_t kTagKindBuiltin = 0;
inline constexpr uint32_t kTagKindNamed = 3;
inline constexpr uint32_t kTagKindSoundId = 4;

}  // namespace tavo::sound::values
