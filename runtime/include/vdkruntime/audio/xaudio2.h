// The console audio library's engine, as the game's sound code calls it: XAudio2Create makes an
// engine object in guest memory whose first word points to a method table of our own entry
// addresses (vdkruntime/own_entries.h, kAudioMethods), and so do its voices. Source voices mix
// 16-bit PCM (and formats a registered decoder serves) into a mastering voice, played through the
// host output (SDL by default).
//
// Threads: each engine with a mastering voice has a processing thread of its own, guest-capable
// (a GuestThreadScope), that runs one pass of kPassFrames frames whenever the output wants more:
// the processing-pass start callbacks of the started voices, the mix (under the engine's lock,
// reading buffers from guest memory), then, with no lock held, the voices' buffer, loop and
// stream callbacks in order and the pass-end callbacks, and last the output's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include <vdk/ppc/context.h>

#include "vdkruntime/audio/audio_system.h"
#include "vdkruntime/audio/voice_mixer.h"

namespace vdk::audio::xaudio2 {

// Guest records, byte offsets.
namespace record {
// Source buffer (36 bytes).
inline constexpr uint32_t kBufferFlags = 0, kBufferAudioBytes = 4, kBufferData = 8,
                          kBufferPlayBegin = 12, kBufferPlayLength = 16, kBufferLoopBegin = 20,
                          kBufferLoopLength = 24, kBufferLoopCount = 28, kBufferContext = 32;
// Voice state (16 bytes).
inline constexpr uint32_t kStateContext = 0, kStateBuffersQueued = 4, kStateSamplesPlayed = 8;
// Wave format (18 bytes, and the 52-byte compressed-audio extension after it).
inline constexpr uint32_t kFormatTag = 0, kFormatChannels = 2, kFormatRate = 4, kFormatAvgBytes = 8,
                          kFormatBlockAlign = 12, kFormatBits = 14, kFormatExtraSize = 16,
                          kFormatSize = 18;
// Device details (1068 bytes): identifier and display name (256 UTF-16 units each), role, then
// the output format (an extensible wave format: the 18-byte format, valid bits, channel mask,
// sub-format identifier).
inline constexpr uint32_t kDetailsId = 0, kDetailsName = 512, kDetailsRole = 1024,
                          kDetailsFormat = 1028, kDetailsValidBits = 1046,
                          kDetailsChannelMask = 1048, kDetailsSubFormat = 1052, kDetailsSize = 1068;
// Send list: count, then a pointer to records of (flags, voice).
inline constexpr uint32_t kSendsCount = 0, kSendsList = 4, kSendSize = 8, kSendVoice = 4;
// Effect chain: count first.
inline constexpr uint32_t kEffectsCount = 0;
// A voice object: method table, then the engine object it belongs to.
inline constexpr uint32_t kVoiceTable = 0, kVoiceEngine = 4, kVoiceObjectSize = 16;
}  // namespace record

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatXma2 = 0x166;
// The device's output: six channels (front left, right, centre, low frequency, back left and
// right), mask 0x3F, 48 kHz.
inline constexpr uint32_t kDeviceChannels = 6;
inline constexpr uint32_t kDeviceChannelMask = 0x3F;
inline constexpr uint32_t kDeviceRole = 0xF;  // the default device for every role

// Method slots of the engine and voices (the public order of the interfaces).
namespace slot {
inline constexpr uint32_t kRelease = 2, kGetDeviceDetails = 4, kCreateSourceVoice = 8,
                          kCreateMasteringVoice = 10, kEngineSlots = 16;
inline constexpr uint32_t kSetVolume = 12, kSetOutputMatrix = 16, kDestroyVoice = 18,
                          kVoiceSlots = 19;
inline constexpr uint32_t kStart = 19, kStop = 20, kSubmitSourceBuffer = 21, kGetState = 25,
                          kSetFrequencyRatio = 26, kSourceVoiceSlots = 29;
}  // namespace slot

// The voice callback object the game implements: slots of its method table.
namespace callback {
inline constexpr uint32_t kPassStart = 0, kPassEnd = 1, kStreamEnd = 2, kBufferStart = 3,
                          kBufferEnd = 4, kLoopEnd = 5, kVoiceError = 6;
}  // namespace callback

// XAudio2Create(engine out-word, flags, processor): the new engine's address in the out-word and
// 0, or negative (no out-word, no guest heap). Flags and processor are accepted and not used.
int32_t XAudio2Create(uint32_t engine_out, uint32_t flags, uint32_t processor);

// The engine's and voices' methods, as the method tables reach them (guest convention, the
// object first). Slots not listed here answer kResultNotImplemented and log once.
int32_t EngineRelease(uint32_t engine);
int32_t EngineGetDeviceDetails(uint32_t engine, uint32_t index, uint32_t details);
int32_t EngineCreateSourceVoice(uint32_t engine, uint32_t voice_out, uint32_t format,
                                uint32_t flags, float max_ratio, uint32_t callback, uint32_t sends,
                                uint32_t effects);
int32_t EngineCreateMasteringVoice(uint32_t engine, uint32_t voice_out, uint32_t channels,
                                   uint32_t rate, uint32_t flags, uint32_t device,
                                   uint32_t effects);
int32_t VoiceSetVolume(uint32_t voice, float volume, uint32_t operation_set);
int32_t VoiceSetOutputMatrix(uint32_t voice, uint32_t destination, uint32_t src, uint32_t dst,
                             uint32_t levels, uint32_t operation_set);
void VoiceDestroy(uint32_t voice);
int32_t SourceVoiceStart(uint32_t voice, uint32_t flags, uint32_t operation_set);
int32_t SourceVoiceStop(uint32_t voice, uint32_t flags, uint32_t operation_set);
int32_t SourceVoiceSubmitSourceBuffer(uint32_t voice, uint32_t buffer, uint32_t wma);
void SourceVoiceGetState(uint32_t voice, uint32_t state, uint32_t flags);
int32_t SourceVoiceSetFrequencyRatio(uint32_t voice, float ratio, uint32_t operation_set);

// The function-table entries of the layer: every own address of kAudioMethods with its routine.
// The platform bindings register them; tests install them from here too.
struct OwnEntry {
  uint32_t address;
  GuestFunction function;
  const char* name;
};
std::span<const OwnEntry> OwnEntries();

// Decoders for compressed formats: a factory gets the format record (guest address), its tag and
// the voice's channel count and answers a decoder, or null when it does not serve the format. The
// default (and what null restores) is the XMA2 decoder of xma2_voice.h.
using DecoderFactory =
    std::function<std::unique_ptr<FrameDecoder>(uint32_t format, uint16_t tag, uint32_t channels)>;
void SetDecoderFactory(DecoderFactory factory);

// The host output of new mastering voices (SDL's by default); a factory answering null, or SDL
// without audio, gives a silent output that keeps real time. For tests and benchmarks.
using OutputFactory = std::function<std::unique_ptr<AudioSystem>()>;
void SetOutputFactory(OutputFactory factory);
// Whether new engines run a processing thread (default true). Without one, passes run only
// through RunPass: tests and benchmarks drive the mix frame-exactly.
void SetProcessingThreads(bool enabled);
// Runs one pass of the engine on the calling (guest) thread; false when the engine is unknown
// or has no mastering voice.
bool RunPass(uint32_t engine);
// Stops every engine's processing thread (the engines stay; no pass runs after it returns). The
// host calls it before guest memory goes away when the game did not release its engines.
void StopProcessing();
// Engines alive (for tests: Release frees them).
size_t EngineCount();

}  // namespace vdk::audio::xaudio2
