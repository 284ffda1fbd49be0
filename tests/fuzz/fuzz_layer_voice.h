// What the sound fuzz targets need to play a wave buffer on the audio layer: the layer's own
// entries in the function table with an output that discards every pass and no processing
// threads (passes run on demand), the preset wave formats of the image planted as 16-bit PCM,
// and one buffer played through a fresh engine, mastering voice and source voice, mixed for a
// number of passes and released.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/audio/audio_system.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/function_table.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "sound/backend/image_words_records.h"
#include "sound/backend/wave_formats_records.h"

namespace tavo::fuzz {

// An output that takes every pass and keeps nothing.
class DiscardAudioOutput final : public vdk::audio::AudioSystem {
 public:
  std::string_view name() const override { return "discard"; }
  bool Submit(std::span<const float>) override { return true; }
  size_t queued_bytes() const override { return 0; }
  void Pause() override {}
  void Resume() override {}
};

inline void InstallFuzzAudioLayer(uint8_t* base) {
  namespace xa = vdk::audio::xaudio2;
  for (const xa::OwnEntry& entry : xa::OwnEntries())
    vdk::runtime::WriteFunctionTable(base, entry.address, entry.function);
  xa::SetOutputFactory([] { return std::make_unique<DiscardAudioOutput>(); });
  xa::SetProcessingThreads(false);
}

// The 16 preset records: entry 4 x channel index + rate index, 16-bit PCM.
inline void PlantPresetWaveFormats() {
  namespace backend = sound::backend;
  for (uint32_t c = 0; c < 4; ++c) {
    for (uint32_t r = 0; r < 4; ++r) {
      const uint32_t at = backend::kPresetWaveFormatsFirst + 18 * (4 * c + r);
      auto& format = vdk::guest::At<backend::WaveFormatRecord>(at);
      const uint32_t channels = backend::kPresetChannelCounts[c];
      format.format_tag = 1;
      format.channels = static_cast<uint16_t>(channels);
      format.samples_per_second = backend::kPresetSampleRates[r];
      format.block_align = static_cast<uint16_t>(2 * channels);
      format.avg_bytes_per_second = 2 * channels * backend::kPresetSampleRates[r];
      format.bits_per_sample = 16;
      format.extra_size = 0;
    }
  }
}

// Plays `bytes` of the block in the format as one buffer (loop count 255 when looping) on a
// fresh engine for `passes` passes, then destroys the voice and releases the engine. A format
// the layer refuses makes no voice.
inline void PlayOnLayer(RunBlocks& blocks, uint32_t format, uint32_t block, uint32_t bytes,
                        bool looping, uint32_t passes) {
  namespace xa = vdk::audio::xaudio2;
  const uint32_t out = blocks.Block(12);
  using CreateEngine = int32_t(uint32_t, uint32_t, uint32_t);
  const uint32_t create = xa::OwnEntries().back().address;
  FuzzCheck(vdk::guest::Call<CreateEngine>(create, out, 0u, 0x20u) == 0, "an engine");
  const uint32_t engine = vdk::guest::At<vdk::be_u32>(out);
  const int32_t master = vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t, uint32_t,
                                                        uint32_t, uint32_t, uint32_t)>(
      xa::slot::kCreateMasteringVoice, engine, out + 4, 0u, 0u, 0u, 0u, 0u);
  FuzzCheck(master == 0, "a mastering voice");
  const int32_t made = vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, float,
                                                      uint32_t, uint32_t, uint32_t)>(
      xa::slot::kCreateSourceVoice, engine, out + 8, format, 0u, 2.0f, 0u, 0u, 0u);
  if (made >= 0) {
    const uint32_t voice = vdk::guest::At<vdk::be_u32>(out + 8);
    const uint32_t record = blocks.Block(36);
    const uint32_t words[9] = {0x40, bytes, block, 0, 0, 0, 0, looping ? 255u : 0u, 0};
    for (uint32_t i = 0; i < 9; ++i)
      vdk::guest::At<vdk::be_u32>(record + 4 * i) = words[i];
    vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kSubmitSourceBuffer,
                                                                  voice, record, 0u);
    vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kStart, voice, 0u, 0u);
    for (uint32_t p = 0; p < passes; ++p)
      FuzzCheck(xa::RunPass(engine), "a pass");
    vdk::guest::CallMethod<void(uint32_t)>(xa::slot::kDestroyVoice, voice);
  }
  vdk::guest::CallMethod<int32_t(uint32_t)>(xa::slot::kRelease, engine);
}

}  // namespace tavo::fuzz
