// Words of the console image's read-only data that the back end and the wave objects read: the
// mixer voice states, the codec words of the wave formats and the table of preset PCM formats.
// The loaded image holds the values; code reads them at their addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::backend {

// The six states of a mixer voice's state word, each a word of the image (1, 2, 4, 8, 16, 32).
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceStateStartingWord{0x8200DD98};
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceStatePlayingWord{0x8200DD9C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceStatePausingWord{0x8200DDA0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceStatePausedWord{0x8200DDA4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceStateStoppingWord{0x8200DDA8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceStateStoppedWord{0x8200DDAC};

// Codec words: the one stored for PCM (format tag 1) and the one for XMA2 (format tag 0x166);
// the wave's duration also compares its format tag with the word at 0x8200C4DC.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPcmCodecWord{0x8200C4D8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFormatTagWordC4DC{0x8200C4DC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kXma2CodecWord{0x8200C4E8};

// The preset 18-byte PCM wave formats, one per channel count and sample rate: the first begins
// at kPresetWaveFormatsFirst, the last at kPresetWaveFormatsLast.
inline constexpr uint32_t kPresetWaveFormatsFirst = 0x82837A08;
inline constexpr uint32_t kPresetWaveFormatsLast = 0x82837B16;
inline constexpr uint32_t kPresetWaveFormatStride = 18;

}  // namespace tavo::sound::backend
