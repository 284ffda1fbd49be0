// XMA2 source voices: the decoder factory the engine's voices use for format tag 0x166 (a
// vdk::audio::xaudio2::DecoderFactory), on the XMA2 decoder of xma2_decoder.h.
#pragma once

#include <cstdint>
#include <memory>

#include "vdkruntime/audio/voice_mixer.h"

namespace vdk::audio {

// Reads the 52-byte XMA2 format record at the guest address (current guest memory) and answers a
// decoder for it, or null when the tag is not XMA2, the record is refused (xma2_decoder.h) or its
// channel count is not the voice's. Each call makes a decoder with its own state.
std::unique_ptr<FrameDecoder> CreateXma2FrameDecoder(uint32_t format, uint16_t tag,
                                                     uint32_t channels);

}  // namespace vdk::audio
