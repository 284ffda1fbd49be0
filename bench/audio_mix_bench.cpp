// 64 looping 16-bit PCM voices (stereo, 48 kHz, each with its own volume and 2 x 6 output
// matrix) mixed into the six-channel mastering voice and down to the host's stereo, one pass of
// 256 frames at a time: through the audio engine (its methods called through the objects' tables,
// the pass run on this thread with an output that drops the frames) against a plain C++ loop that
// mixes the same samples with the same levels. A second pair resamples: the voices play at
// 44.1 kHz, against a plain linear interpolation of the same data.
// Counters: ns per pass of each side, their ratio (layer / plain), and the layer's real-time
// factor (the 5.33 ms a pass plays for, over the time it takes).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/guest_memory.h>

#include "audio_drop_output.h"
#include "guest_pair_bench.h"

namespace {

namespace xa = vdk::audio::xaudio2;
using tavo::bench::DropOutput;
using tavo::bench::GuestBenchEnvironment;

constexpr uint32_t kVoices = 64;
constexpr uint32_t kFrames = 48000;  // frames of each voice's looping buffer
constexpr uint32_t kOut = 0x38000000;
constexpr uint32_t kRecords = 0x38001000;
constexpr uint32_t kData = 0x38100000;
constexpr uint32_t kPass = vdk::audio::kPassFrames;
constexpr uint32_t kMasterChannels = 6;

float Level(uint32_t voice, uint32_t d, uint32_t s) {
  return 0.05f + 0.01f * static_cast<float>((voice * 7 + d * 3 + s) % 11);
}

struct Mix {
  uint8_t* base;
  uint32_t engine = 0;
  std::vector<uint32_t> voices;
  // The plain side's state: per voice its position (32.32 when resampling) and levels.
  std::vector<uint64_t> position;
  std::vector<std::array<float, 12>> gains;
  std::vector<float> master;
  std::vector<float> stereo;
  uint64_t step;
};

void Setup(Mix& m, uint32_t rate) {
  vdk::memory::GuestMemory::Active()->Commit(kOut, 0x01000000);
  xa::SetProcessingThreads(false);
  xa::SetOutputFactory([] { return std::make_unique<DropOutput>(); });
  uint8_t* base = m.base;
  const uint32_t create = xa::OwnEntries().back().address;
  vdk::guest::Call<int32_t(uint32_t, uint32_t, uint32_t)>(create, kOut, 0u, 0u);
  m.engine = vdk::mem::Load32(base, kOut);
  vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                 uint32_t)>(xa::slot::kCreateMasteringVoice, m.engine, kOut + 4, 0u,
                                            0u, 0u, 0u, 0u);
  const uint32_t format = kRecords;
  vdk::mem::Store16(base, format + 0, 1);
  vdk::mem::Store16(base, format + 2, 2);
  vdk::mem::Store32(base, format + 4, rate);
  vdk::mem::Store32(base, format + 8, rate * 4);
  vdk::mem::Store16(base, format + 12, 4);
  vdk::mem::Store16(base, format + 14, 16);
  for (uint32_t v = 0; v < kVoices; ++v) {
    const uint32_t data = kData + v * kFrames * 4;
    for (uint32_t i = 0; i < kFrames * 2; ++i) {
      const double x = std::sin(0.001 * (v + 1) * i) * 12000.0;
      vdk::mem::Store16(base, data + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(x)));
    }
    vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                                   uint32_t, uint32_t)>(xa::slot::kCreateSourceVoice, m.engine,
                                                        kOut + 8, format, 0u, 2.0f, 0u, 0u, 0u);
    const uint32_t voice = vdk::mem::Load32(base, kOut + 8);
    m.voices.push_back(voice);
    const uint32_t matrix = kRecords + 0x100;
    std::array<float, 12> g{};
    const float volume = 0.5f + 0.005f * static_cast<float>(v);
    for (uint32_t d = 0; d < kMasterChannels; ++d) {
      for (uint32_t s = 0; s < 2; ++s) {
        vdk::mem::Store32(base, matrix + 4 * (d * 2 + s), std::bit_cast<uint32_t>(Level(v, d, s)));
        g[d * 2 + s] = Level(v, d, s) * volume;
      }
    }
    m.gains.push_back(g);
    m.position.push_back(0);
    vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        xa::slot::kSetOutputMatrix, voice, 0u, 2u, 6u, matrix, 0u);
    vdk::guest::CallMethod<int32_t(uint32_t, float, uint32_t)>(xa::slot::kSetVolume, voice, volume,
                                                               0u);
    const uint32_t buffer = kRecords + 0x200;
    vdk::mem::Store32(base, buffer + 0, 0);
    vdk::mem::Store32(base, buffer + 4, kFrames * 4);
    vdk::mem::Store32(base, buffer + 8, data);
    for (uint32_t f = 12; f < 28; f += 4)
      vdk::mem::Store32(base, buffer + f, 0);
    vdk::mem::Store32(base, buffer + 28, vdk::audio::kLoopInfinite);
    vdk::mem::Store32(base, buffer + 32, 0);
    vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kSubmitSourceBuffer,
                                                                  voice, buffer, 0u);
    vdk::guest::CallMethod<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kStart, voice, 0u, 0u);
  }
  m.master.resize(kPass * kMasterChannels);
  m.stereo.resize(kPass * 2);
  m.step = static_cast<uint64_t>(std::llround(static_cast<double>(rate) / 48000.0 * 4294967296.0));
}

inline float Sample(const uint8_t* base, uint32_t address) {
  return static_cast<float>(static_cast<int16_t>((base[address] << 8) | base[address + 1])) *
         (1.0f / 32768.0f);
}

// The plain mix: every voice's frames (linearly interpolated when resampling) through its gains,
// then the same stereo fold-down.
void PlainPass(Mix& m) {
  std::fill(m.master.begin(), m.master.end(), 0.0f);
  const bool unit = m.step == (uint64_t{1} << 32);
  for (uint32_t v = 0; v < kVoices; ++v) {
    const uint32_t data = kData + v * kFrames * 4;
    const auto& g = m.gains[v];
    uint64_t pos = m.position[v];
    for (uint32_t f = 0; f < kPass; ++f) {
      const uint32_t i = static_cast<uint32_t>(pos >> 32) % kFrames;
      float l = Sample(m.base, data + 4 * i);
      float r = Sample(m.base, data + 4 * i + 2);
      if (!unit) {
        const uint32_t j = (i + 1) % kFrames;
        const float t = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        l += (Sample(m.base, data + 4 * j) - l) * t;
        r += (Sample(m.base, data + 4 * j + 2) - r) * t;
      }
      float* o = m.master.data() + f * kMasterChannels;
      for (uint32_t d = 0; d < kMasterChannels; ++d)
        o[d] += l * g[d * 2] + r * g[d * 2 + 1];
      pos += m.step;
    }
    m.position[v] = pos % (uint64_t{kFrames} << 32);
  }
  vdk::audio::DownmixToStereo(m.master.data(), kMasterChannels, kPass, 1.0f, m.stereo.data());
  benchmark::DoNotOptimize(m.stereo.data());
}

void MixPair(benchmark::State& state, uint32_t rate) {
  GuestBenchEnvironment env(64);
  Mix m;
  m.base = env.base();
  Setup(m, rate);
  // Both sides mix as many passes from the same start: their last blocks agree to the rounding
  // of the sums' order.
  tavo::bench::TimeComparedPair(
      state, 1.0, [&] { PlainPass(m); }, [&] { xa::RunPass(m.engine); },
      [&] {
        const DropOutput* output = DropOutput::Latest();
        if (output == nullptr || output->last_block().size() != m.stereo.size()) return false;
        for (size_t i = 0; i < m.stereo.size(); ++i) {
          if (std::fabs(output->last_block()[i] - m.stereo[i]) > 1e-4f) return false;
        }
        return true;
      },
      "plain_ns", "layer_ns");
  const double pass_ns = 1e9 * kPass / 48000.0;
  state.counters["realtime_factor"] = pass_ns / state.counters["layer_ns"];
  vdk::guest::CallMethod<int32_t(uint32_t)>(xa::slot::kRelease, m.engine);
  xa::SetOutputFactory(nullptr);
  xa::SetProcessingThreads(true);
}

void BM_AudioMix64Voices48k(benchmark::State& state) {
  MixPair(state, 48000);
}
void BM_AudioMix64Voices44k1Resampled(benchmark::State& state) {
  MixPair(state, 44100);
}
BENCHMARK(BM_AudioMix64Voices48k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioMix64Voices44k1Resampled)->Unit(benchmark::kMicrosecond);

}  // namespace
