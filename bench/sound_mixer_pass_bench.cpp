// One pass of the mixer over 64 playing voices (half of them mono, so placed in 3D), each
// updated: its buffers queued asked, its level (decibels to amplitude), its ratio and, for mono
// voices, its emitter placed and its output matrix set. The guest side is the game's pass on its
// voice list (the voices' update slot through their method table, the sound voices and the
// layer's methods through theirs); the native side runs the same state machine and the same
// updates on native-endian host records under a host mutex, calling the layer's routines
// directly. Counters: ns per pass of each side and their ratio (guest / native).
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/audio/x3daudio.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "audio_drop_output.h"
#include "guest_pair_bench.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/voice_operations_records.h"
#include "sound/backend/wave_buffer_records.h"
#include "sound/backend/wave_playback_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace {

namespace be = tavo::sound::backend;
namespace xa = vdk::audio::xaudio2;
using tavo::bench::DropOutput;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;

constexpr uint32_t kVoices = 64;
constexpr uint32_t kFrames = 48000;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kStartupFormat = kScratch;
constexpr uint32_t kFormats = kScratch + 0x40;    // mono, stereo (0x20 apart)
constexpr uint32_t kBuffers = kScratch + 0x100;   // mono, stereo wave buffers (0x20 apart)
constexpr uint32_t kRecords = kScratch + 0x1000;  // the native side's layer records
constexpr uint32_t kData = kScratch + 0x100000;   // mono data, then stereo data
constexpr uint32_t kSlotWords = 0x82100700;       // what the source voice's table points to

// Sound memory from the C runtime's heap (the memory manager's channels are not started here).
uint32_t HeapSoundAlloc(uint32_t size) {
  return vdk::crt::Malloc(size);
}
void HeapSoundFree(uint32_t block) {
  vdk::crt::Free(block);
}

void PlantFormat(uint32_t at, uint16_t channels, uint32_t rate) {
  uint8_t* base = vdk::memory::GuestMemory::Active()->base();
  vdk::mem::Store16(base, at + 0, 1);
  vdk::mem::Store16(base, at + 2, channels);
  vdk::mem::Store32(base, at + 4, rate);
  vdk::mem::Store32(base, at + 8, rate * 2 * channels);
  vdk::mem::Store16(base, at + 12, 2 * channels);
  vdk::mem::Store16(base, at + 14, 16);
  vdk::mem::Store16(base, at + 16, 0);
}

// The native side: the same machine on host records.
struct HostVoice {
  std::atomic<uint32_t> state{be::kVoicePlaying};
  HostVoice* next = nullptr;
  HostVoice* batch = nullptr;
  float level = 0.0f;
  float ratio = 1.0f;
  float pan = 0.5f;
  float fader = 0.5f;
  uint8_t paused = 0;
  uint8_t released = 0;
  uint32_t channels = 2;
  uint32_t source = 0;
  uint32_t emitter = 0;  // the layer's emitter record (guest memory, as the layer takes it)
  bool placed = false;   // a matrix was set for the position below
  float placed_x = 0.0f, placed_y = 0.0f;
};

struct HostMixer {
  std::mutex lock;
  HostVoice* head = nullptr;
  uint32_t state_record = 0;
  uint32_t dsp = 0;
  uint32_t matrix = 0;
  uint32_t master = 0;
  uint32_t outputs = 0;
};

// Sets the matrix of a mono voice for its pan and fader, as the back end does: an unchanged
// position keeps the matrix the voice already has.
bool HostPlace(HostMixer& m, HostVoice& v) {
  const float angle = static_cast<float>(static_cast<double>(v.pan) * 3.14159265f);
  const float c = static_cast<float>(vdk::crt::Cos(angle));
  float s = static_cast<float>(vdk::crt::Sin(angle));
  float d = v.fader - 0.5f;
  if (v.fader < 0.5f) {
    d = 0.5f - v.fader;
    s = -s;
  }
  const float r = 2.0f * d;
  const float x = -(c * r), y = s * r;
  if (v.placed && x == v.placed_x && y == v.placed_y) return true;
  v.placed = true;
  v.placed_x = x;
  v.placed_y = y;
  const auto emitter = vdk::GuestPtr<vdk::audio::X3DEmitterRecord>(v.emitter);
  emitter->position.x = x;
  emitter->position.y = y;
  emitter->position.z = 0.0f;
  emitter->channel_count = 1;
  const auto dsp = vdk::GuestPtr<vdk::audio::X3DDspSettingsRecord>(m.dsp);
  dsp->source_channels = 1;
  dsp->output_channels = m.outputs;
  dsp->matrix = vdk::GuestPtr<vdk::be_f32>(m.matrix);
  vdk::audio::X3DAudioCalculate(be::kAudio3DHandle, be::kAudio3DListener, emitter, 0x20021, dsp);
  return xa::VoiceSetOutputMatrix(v.source, m.master, 1, m.outputs, m.matrix, 0) >= 0;
}

bool HostUpdate(HostMixer& m, HostVoice& v) {
  xa::SourceVoiceGetState(v.source, m.state_record, 0);
  if (vdk::guest::At<be::SourceVoiceStateRecord>(m.state_record).buffers_queued == 0) return false;
  if (v.paused != 0) return true;
  if (v.channels == 1 && !HostPlace(m, v)) return false;
  if (xa::SourceVoiceSetFrequencyRatio(v.source, v.ratio, 0) < 0) return false;
  const float amplitude = static_cast<float>(vdk::crt::Pow(10.0, v.level * 0.05f));
  return xa::VoiceSetVolume(v.source, amplitude, 0) >= 0;
}

void HostPass(HostMixer& m) {
  HostVoice* updates = nullptr;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    HostVoice* prev = nullptr;
    for (HostVoice* v = m.head; v != nullptr;) {
      HostVoice* next = v->next;
      if (v->state.load(std::memory_order_acquire) == be::kVoiceStopped) {
        if (v->released == 0) {
          prev = v;
        } else {
          (prev == nullptr ? m.head : prev->next) = next;
        }
        v = next;
        continue;
      }
      prev = v;
      if (v->state.load(std::memory_order_acquire) == be::kVoicePlaying) {
        v->batch = updates;
        updates = v;
      } else {
        uint32_t expected = be::kVoiceStarting;
        v->state.compare_exchange_strong(expected, be::kVoicePlaying);
      }
      v = next;
    }
  }
  for (HostVoice* v = updates; v != nullptr;) {
    HostVoice* next = v->batch;
    if (!HostUpdate(m, *v)) v->state.store(be::kVoiceStopped);
    v = next;
  }
}

void BM_SoundMixerPass64Voices(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  uint8_t* base = env.base();
  vdk::memory::GuestMemory::Active()->Commit(kScratch, 0x01000000);
  xa::SetProcessingThreads(false);
  xa::SetOutputFactory([] { return std::make_unique<DropOutput>(); });
  // The image's words and floats the voices read.
  for (uint32_t i = 0; i < 6; ++i)
    Put(0x8200DD98 + 4 * i, 1u << i);
  PutF(0x82005388, 1.0f);
  PutF(0x82005DBC, -1.0f);
  PutF(0x82005390, 0.0f);
  PutF(0x820056A8, 0.5f);
  PutF(0x8200A43C, -96.0f);
  PutF(0x828377B4, 343.5f);
  // The source voice's slots 1 to 4 at addresses of the benchmark's choosing.
  tavo::bench::TableOverrides overrides;
  for (uint32_t slot = 0; slot < 5; ++slot)
    Put(be::kSoundSourceVoiceTable + 4 * slot, kSlotWords + 4 * slot);
  namespace fw = tavo::sound::framework;
  overrides.Install(fw::kSoundAlloc.kAddress, vdk::guest::HostFunction<&HeapSoundAlloc>(),
                    vdk::guest::TypedHostFunction<&HeapSoundAlloc>());
  overrides.Install(fw::kSoundFree.kAddress, vdk::guest::HostFunction<&HeapSoundFree>(),
                    vdk::guest::TypedHostFunction<&HeapSoundFree>());
  overrides.Install(kSlotWords + 4, vdk::guest::HostFunction<&be::SoundSourceVoiceDispose>(),
                    vdk::guest::TypedHostFunction<&be::SoundSourceVoiceDispose>());
  overrides.Install(kSlotWords + 8, vdk::guest::HostFunction<&be::WavePlaybackStart>(),
                    vdk::guest::TypedHostFunction<&be::WavePlaybackStart>());
  overrides.Install(kSlotWords + 12, vdk::guest::HostFunction<&be::WavePlaybackUpdate>(),
                    vdk::guest::TypedHostFunction<&be::WavePlaybackUpdate>());
  overrides.Install(kSlotWords + 16, vdk::guest::HostFunction<&be::WavePlaybackReleaseVoice>(),
                    vdk::guest::TypedHostFunction<&be::WavePlaybackReleaseVoice>());
  vdk::kernel::InitializeCriticalSection(be::kSoundMixerVoiceListLock);
  Put(be::kSoundMixerVoiceList.address(), 0);
  PlantFormat(kStartupFormat, 2, 48000);
  if (!be::kCreateAudioEngine(kStartupFormat)) {
    state.SkipWithError("no audio engine");
    return;
  }
  const uint32_t engine = tavo::bench::Get(be::kAudioEngine.address());

  // Two looping wave buffers, mono and stereo, 48 kHz.
  for (uint32_t c = 1; c <= 2; ++c) {
    const uint32_t format = kFormats + 0x20 * (c - 1);
    const uint32_t buffer = kBuffers + 0x20 * (c - 1);
    const uint32_t data = kData + (c - 1) * kFrames * 2;
    PlantFormat(format, static_cast<uint16_t>(c), 48000);
    for (uint32_t i = 0; i < kFrames * c; ++i)
      vdk::mem::Store16(base, data + 2 * i, static_cast<uint16_t>(std::sin(0.01 * i) * 9000.0));
    be::SoundWaveBuffer& wave = vdk::guest::At<be::SoundWaveBuffer>(buffer);
    std::memset(&wave, 0, sizeof(wave));
    wave.data = data;
    wave.size_and_loop = (kFrames * 2 * c) << 1 | 1;  // looping
    wave.format = format;
  }

  // The guest side's voices, started by one pass.
  std::vector<uint32_t> guest_voices;
  for (uint32_t v = 0; v < kVoices; ++v) {
    const uint32_t memory = vdk::crt::OperatorNew(72);
    const uint32_t voice = be::kSoundSourceVoiceConstruct(memory, kBuffers + 0x20 * (v % 2));
    be::kSoundMixerVoiceSetLevel(voice, -0.1f * static_cast<float>(v));
    be::kSoundMixerVoiceSetRatio(voice, 1.0f + 0.001f * static_cast<float>(v));
    be::kSoundSourceVoiceSetAuxA(voice, 0.01f * static_cast<float>(v));
    be::kSoundSourceVoiceSetAuxB(voice, 0.3f);
    be::kSoundMixerVoiceStart(voice);
    guest_voices.push_back(voice);
  }
  be::kSoundMixerProcessVoices();

  // The native side's voices on the same engine.
  HostMixer host;
  host.state_record = kRecords;
  host.dsp = kRecords + 0x40;
  host.matrix = kRecords + 0x80;
  host.master = tavo::bench::Get(be::kMasteringVoice.address());
  host.outputs = tavo::bench::Get(be::kOutputChannelCount.address());
  std::vector<std::unique_ptr<HostVoice>> host_voices;
  for (uint32_t v = 0; v < kVoices; ++v) {
    auto voice = std::make_unique<HostVoice>();
    voice->channels = 1 + v % 2;
    voice->level = -0.1f * static_cast<float>(v);
    voice->ratio = 1.0f + 0.001f * static_cast<float>(v);
    voice->pan = 0.01f * static_cast<float>(v);
    voice->fader = 0.3f;
    const uint32_t out = kRecords + 0x100;
    xa::EngineCreateSourceVoice(engine, out, kFormats + 0x20 * (voice->channels - 1), 0, 2.0f, 0, 0,
                                0);
    voice->source = tavo::bench::Get(out);
    voice->emitter = kRecords + 0x1000 + 0x80 * v;
    be::Emitter3DInit(vdk::GuestPtr<vdk::audio::X3DEmitterRecord>(voice->emitter));
    const uint32_t buffer = kRecords + 0x200;
    be::SourceBufferRecord& record = vdk::guest::At<be::SourceBufferRecord>(buffer);
    std::memset(&record, 0, sizeof(record));
    record.flags = be::kBufferEndOfStream;
    record.audio_bytes = kFrames * 2 * voice->channels;
    record.audio_data = kData + (voice->channels - 1) * kFrames * 2;
    record.loop_count = be::kLoopInfinite;
    xa::SourceVoiceSubmitSourceBuffer(voice->source, buffer, 0);
    xa::SourceVoiceStart(voice->source, 0, 0);
    voice->next = host.head;
    host.head = voice.get();
    host_voices.push_back(std::move(voice));
  }

  TimePair(
      state, 1.0, [&] { HostPass(host); }, [&] { be::kSoundMixerProcessVoices(); }, "native_ns",
      "guest_ns");
  uint32_t playing = 0;
  for (uint32_t voice : guest_voices)
    playing += tavo::bench::Get(voice + 4) == be::kVoicePlaying ? 1 : 0;
  state.counters["guest_playing"] = playing;
  be::ReleaseAudioEngine();
  xa::SetOutputFactory(nullptr);
  xa::SetProcessingThreads(true);
}
BENCHMARK(BM_SoundMixerPass64Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
