// The real-time factor of the whole sound output with 64 voices: 8 loaded waves (44.1 kHz,
// looping; the argument says how many are mono) in their buffer back ends, 8 voices on each with
// its own level, ratio and (mono) pan and fader, all started through the back end's slots; then,
// for every 16 ms of sound, 8 passes of the mixer (the thread's pass run on this thread: each voice
// updated with its level, ratio and, for mono, its 3D matrix) and 3 passes of the audio layer's
// mix (256 frames at 48 kHz, into the six-channel mastering voice and down to stereo) on one
// core. The pair's second side is the layer's 3 passes alone on the same voices.
// Counters: ns per 16 ms of sound of each side, their ratio (layer alone / whole chain) and the
// chain's real-time factor (16 ms over its time; the goal is at least 30).
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "audio_drop_output.h"
#include "guest_pair_bench.h"
#include "sound/backend/backend_api.h"
#include "sound/backend/backend_records.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace {

namespace xa = vdk::audio::xaudio2;
namespace be = tavo::sound::backend;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;

constexpr uint32_t kWaves = 8;
constexpr uint32_t kVoicesPerWave = 8;
constexpr uint32_t kWaveFrames = 8192;
constexpr uint32_t kRate = 44100;
constexpr uint32_t kPcmCodec = 1;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kFormat = kScratch;         // the engine's start-up format
constexpr uint32_t kDesc = kScratch + 0x100;   // format descriptions, 0x40 apart
constexpr uint32_t kData = kScratch + 0x1000;  // the waves' samples before they are filled in
constexpr uint32_t kSlotCode = 0x82410100;     // code addresses of slot-bound functions
// Mixer passes and layer passes in 16 ms of sound (a pass every 2 ms; 256 frames at 48 kHz).
constexpr uint32_t kMixerPasses = 8;
constexpr uint32_t kLayerPasses = 3;
constexpr double kSoundNs = 16.0e6;

// The image's constants, state words, codec words, preset formats and the back end's and
// voices' method tables, as the game's image holds them.
void PlantImage() {
  PutF(0x82005388, 1.0f);
  PutF(0x82005DBC, -1.0f);
  PutF(0x82005390, 0.0f);
  PutF(0x820056A8, 0.5f);
  PutF(0x8200A43C, -100.0f);
  PutF(be::kSoundSpeedOfSound.address(), 343.5f);
  const uint32_t states[] = {1, 2, 4, 8, 16, 32};
  for (uint32_t i = 0; i < 6; ++i)
    Put(0x8200DD98 + 4 * i, states[i]);
  Put(be::kPcmCodecWord.address(), kPcmCodec);
  Put(be::kXma2CodecWord.address(), 0x166);
  for (uint32_t ci = 0; ci < 4; ++ci) {
    for (uint32_t ri = 0; ri < 4; ++ri) {
      const uint32_t at = be::kPresetWaveFormatsFirst + be::kPresetWaveFormatStride * (4 * ci + ri);
      const uint32_t channels = be::kPresetChannelCounts[ci];
      const uint32_t rate = be::kPresetSampleRates[ri];
      vdk::guest::At<vdk::be_u16>(at) = 1;
      vdk::guest::At<vdk::be_u16>(at + 2) = static_cast<uint16_t>(channels);
      Put(at + 4, rate);
      Put(at + 8, rate * channels * 2);
      vdk::guest::At<vdk::be_u16>(at + 12) = static_cast<uint16_t>(channels * 2);
      vdk::guest::At<vdk::be_u16>(at + 14) = 16;
      vdk::guest::At<vdk::be_u16>(at + 16) = 0;
    }
  }
  const uint32_t back_end_slots[22] = {0x82161FF0, 0x821628B0, 0x82162788, 0x82162060, 0x82162138,
                                       0x82162198, 0x821620D0, 0x821621F8, 0x82162200, 0x82162208,
                                       0x82162210, 0x82162238, 0x82162240, 0x82162270, 0x82162278,
                                       0x82162280, 0x82162288, 0x82162290, 0x82162298, 0x821622A0,
                                       0x82162050, 0x82162700};
  for (uint32_t i = 0; i < 22; ++i)
    Put(be::kSoundBufferBackEndTable + 4 * i, back_end_slots[i]);
  Put(be::kSoundSourceVoiceTable, be::kSoundSourceVoiceDelete.kAddress);
  for (uint32_t slot = 1; slot < be::kSoundVoiceTableSlots; ++slot) {
    Put(be::kSoundSourceVoiceTable + 4 * slot, kSlotCode + 4 * slot);
    Put(be::kSoundMixerVoiceTable + 4 * slot, kSlotCode + 0x40 + 4 * slot);
  }
}

struct Chain {
  uint32_t engine = 0;
  std::vector<uint32_t> back_ends;
  std::vector<uint32_t> voices;
};

// Engine, waves and 64 started voices; the first mixer passes take the start requests.
void Setup(Chain& chain, uint32_t mono_waves) {
  vdk::memory::GuestMemory::Active()->Commit(kScratch, 0x00400000);
  xa::SetProcessingThreads(false);
  xa::SetOutputFactory([] { return std::make_unique<tavo::bench::DropOutput>(); });
  PlantImage();
  vdk::guest::BindImageSlots(vdk::memory::GuestMemory::Active()->base());
  vdk::kernel::InitializeCriticalSection(be::kSoundMixerVoiceListLock);
  // The engine as the output start opens it: PCM, 2 channels, 44100 Hz, 16 bits.
  vdk::guest::At<vdk::be_u16>(kFormat) = 1;
  vdk::guest::At<vdk::be_u16>(kFormat + 2) = 2;
  Put(kFormat + 4, kRate);
  Put(kFormat + 8, kRate * 4);
  vdk::guest::At<vdk::be_u16>(kFormat + 12) = 4;
  vdk::guest::At<vdk::be_u16>(kFormat + 14) = 16;
  vdk::guest::At<vdk::be_u16>(kFormat + 16) = 0;
  if (!be::kCreateAudioEngine(kFormat)) return;
  chain.engine = *be::kAudioEngine;
  for (uint32_t w = 0; w < kWaves; ++w) {
    const uint32_t channels = w < mono_waves ? 1 : 2;
    const uint32_t desc = kDesc + 0x40 * w;
    for (uint32_t offset = 0; offset < 56; offset += 4)
      Put(desc + offset, 0);
    Put(desc + 0, kPcmCodec);
    Put(desc + 4, channels);
    Put(desc + 8, kRate);
    vdk::guest::At<vdk::be_u8>(desc + 12) = 16;
    vdk::guest::At<vdk::be_u16>(desc + 14) = static_cast<uint16_t>(2 * channels);
    const uint32_t bytes = kWaveFrames * channels * 2;
    for (uint32_t i = 0; i < kWaveFrames * channels; ++i) {
      const int32_t value = static_cast<int32_t>((i * (37 + w)) % 4000) * 4 - 8000;
      vdk::guest::At<vdk::be_u16>(kData + 2 * i) = static_cast<uint16_t>(value);
    }
    const uint32_t memory = tavo::sound::framework::kSoundAlloc(20);
    const uint32_t back_end = be::kSoundBufferBackEndConstruct(memory, bytes, desc, 1);
    be::kPlayerBackEndFillData(back_end, kData, bytes);
    chain.back_ends.push_back(back_end);
    for (uint32_t v = 0; v < kVoicesPerWave; ++v) {
      const uint32_t voice = be::kPlayerBackEndCreateVoice(back_end);
      const float k = static_cast<float>(v) / kVoicesPerWave;
      be::kPlayerBackEndSetLevel(back_end, -1.0f - 6.0f * k, voice);
      be::kPlayerBackEndSetRatio(back_end, 0.75f + 0.5f * k, voice);
      be::kPlayerBackEndSetAuxA(back_end, k, voice);
      be::kPlayerBackEndSetAuxB(back_end, 1.0f - 0.5f * k, voice);
      be::kPlayerBackEndStartVoice(back_end, voice);
      chain.voices.push_back(voice);
    }
  }
  be::kSoundMixerProcessVoices();
}

// Releases every voice and lets the mixer dispose of them, then the back ends and the engine.
void Teardown(Chain& chain) {
  for (uint32_t i = 0; i < chain.voices.size(); ++i)
    be::kPlayerBackEndReleaseVoice(chain.back_ends[i / kVoicesPerWave], chain.voices[i]);
  for (int pass = 0; pass < 4 && *be::kSoundMixerVoiceList != 0; ++pass)
    be::kSoundMixerProcessVoices();
  for (uint32_t back_end : chain.back_ends)
    be::kPlayerBackEndDelete(back_end, 1);
  be::ReleaseAudioEngine();
  xa::SetOutputFactory(nullptr);
  xa::SetProcessingThreads(true);
}

void BM_SoundOutput64VoicesRealTimeFactor(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  Chain chain;
  Setup(chain, static_cast<uint32_t>(state.range(0)));
  if (chain.engine == 0 || chain.voices.size() != kWaves * kVoicesPerWave) {
    state.SkipWithError("the sound output did not start");
    return;
  }
  const uint32_t engine = chain.engine;
  TimePair(
      state, 1.0,
      [engine] {
        for (uint32_t layer = 0, mixer = 0; layer < kLayerPasses; ++layer) {
          // The mixer's passes spread over the layer's: 3, 3, 2.
          for (const uint32_t until = (layer + 1) * kMixerPasses / kLayerPasses; mixer < until;
               ++mixer) {
            be::kSoundMixerProcessVoices();
          }
          xa::RunPass(engine);
        }
      },
      [engine] {
        for (uint32_t layer = 0; layer < kLayerPasses; ++layer)
          xa::RunPass(engine);
      },
      "chain_ns", "layer_ns");
  state.counters["realtime_factor"] = kSoundNs / state.counters["chain_ns"];
  Teardown(chain);
}

}  // namespace

// The argument: how many of the 8 waves are mono (their 8 voices each positioned in 3D).
BENCHMARK(BM_SoundOutput64VoicesRealTimeFactor)
    ->Arg(4)
    ->Arg(0)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond);
