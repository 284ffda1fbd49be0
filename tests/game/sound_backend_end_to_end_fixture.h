// SoundBackendEndToEndTest: the whole output chain on one guest memory. A bank stream (the
// stream fixture's planted stream over host bytes) holds a 16-bit PCM tone; the loaded wave reads
// it into its buffer back end; a source player plays it through the real mixer thread, started
// by the sound output start, into the audio library layer, whose passes the test runs itself and
// whose output it captures. The layer's methods are wrapped (the real method runs, then a count
// goes up) so a case can wait for what the mixer thread did instead of sleeping. The expected
// output is worked out here from the layer's mix rule: linear interpolation at
// rate x ratio / 48000, volume, the 3D pan law on the six-channel mastering voice, then the
// fold-down to stereo.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/own_entries.h>

#include "game/sound_playback_waves_fixture.h"
#include "game/sound_streams_codec_fixture.h"
#include "sound/backend/backend_api.h"
#include "sound/backend/backend_records.h"
#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/id_registry_records.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/playback/playback_api.h"
#include "sound/playback/playback_records.h"

namespace tavo::sound::end_to_end_test {

namespace xa = vdk::audio::xaudio2;
namespace be = tavo::sound::backend;
namespace pb = tavo::sound::playback;

inline constexpr uint32_t kOutputRate = 48000;
inline constexpr uint32_t kPassFrames = 256;
inline constexpr uint32_t kToneRate = 44100;

// Everything the engine queued for the host, stereo interleaved. Reports nothing queued, so a
// processing thread (none runs here) would never wait.
struct Capture {
  std::mutex mu;
  std::vector<float> samples;
};

class CaptureOutput final : public vdk::audio::AudioSystem {
 public:
  explicit CaptureOutput(std::shared_ptr<Capture> capture) : capture_(std::move(capture)) {}
  std::string_view name() const override { return "capture"; }
  bool Submit(std::span<const float> interleaved) override {
    std::lock_guard lock(capture_->mu);
    capture_->samples.insert(capture_->samples.end(), interleaved.begin(), interleaved.end());
    return true;
  }
  size_t queued_bytes() const override { return 0; }
  void Pause() override {}
  void Resume() override {}

 private:
  std::shared_ptr<Capture> capture_;
};

// A tone of interleaved 16-bit samples.
struct Tone {
  uint32_t channels = 1;
  std::vector<int16_t> samples;
  uint32_t frames() const { return static_cast<uint32_t>(samples.size() / channels); }
};

inline Tone MakeTone(uint32_t channels, uint32_t frames) {
  Tone tone{channels, {}};
  for (uint32_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      const int32_t v = c == 0 ? static_cast<int32_t>(i * 97 % 2000) * 8 - 8000
                               : 6000 - static_cast<int32_t>(i * 61 % 1500) * 8;
      tone.samples.push_back(static_cast<int16_t>(v));
    }
  }
  return tone;
}

// Gains of each source channel on the two host sides.
using SideGains = std::array<std::array<double, 2>, 2>;

// The six outputs of the mastering voice folded down to the host's two sides: fronts to their
// side, centre and backs at 1/sqrt(2), low frequency dropped.
inline std::array<double, 2> FoldDown(const std::array<double, 6>& out) {
  const double k = 1.0 / std::sqrt(2.0);
  return {out[0] + k * out[2] + k * out[4], out[1] + k * out[2] + k * out[5]};
}

// The pan law of the layer on 5.1 for an emitter at (x, y, 0) around the back end's listener
// (its orientation as the engine start left it; its right is top x front, the azimuth runs
// clockwise from its front): equal power between the two neighbouring speakers of the circle
// (centre 0, front right 30, back right 110, back left 250, front left 330 degrees); on the
// listener 1/sqrt(5) on each positioned speaker. The six outputs.
inline std::array<double, 6> PanLaw(double x, double y) {
  std::array<double, 6> out{};
  constexpr int kFl = 0, kFr = 1, kC = 2, kBl = 4, kBr = 5;
  if (std::hypot(x, y) < 1e-6) {
    for (int s : {kFl, kFr, kC, kBl, kBr})
      out[s] = 1.0 / std::sqrt(5.0);
    return out;
  }
  const vdk::audio::X3DListenerRecord& listener = *be::kAudio3DListener;
  const double fx = listener.orient_front.x, fy = listener.orient_front.y,
               fz = listener.orient_front.z;
  const double tx = listener.orient_top.x, ty = listener.orient_top.y, tz = listener.orient_top.z;
  const double rx = ty * fz - tz * fy, ry = tz * fx - tx * fz;  // top x front
  double azimuth = std::atan2(x * rx + y * ry, x * fx + y * fy) * 180.0 / std::numbers::pi;
  if (azimuth < 0) azimuth += 360.0;
  struct Speaker {
    double degrees;
    int output;
  };
  constexpr Speaker kCircle[] = {{0, kC}, {30, kFr}, {110, kBr}, {250, kBl}, {330, kFl}, {360, kC}};
  for (size_t i = 0; i + 1 < std::size(kCircle); ++i) {
    if (azimuth < kCircle[i].degrees || azimuth > kCircle[i + 1].degrees) continue;
    const double t = (azimuth - kCircle[i].degrees) / (kCircle[i + 1].degrees - kCircle[i].degrees);
    out[kCircle[i].output] += std::cos(t * std::numbers::pi / 2);
    out[kCircle[i + 1].output] += std::sin(t * std::numbers::pi / 2);
    break;
  }
  return out;
}

// Where the back end puts a mono voice's emitter for a pan and a fader (single-precision steps
// of double-precision operations), with the game data's constants.
inline std::array<double, 2> EmitterPosition(float pan, float fader) {
  constexpr float kCentre = 0.5f;  // the image's half, planted below
  const float angle = static_cast<float>(double{pan} * be::kPanAngleScale);
  const float c = static_cast<float>(std::cos(double{angle}));
  float s = static_cast<float>(std::sin(double{angle}));
  float d;
  if (fader < kCentre) {
    d = static_cast<float>(double{kCentre} - fader);
    s = -s;
  } else {
    d = static_cast<float>(double{fader} - kCentre);
  }
  const float r = static_cast<float>(double{be::kPanSlope} * d);
  return {static_cast<float>(-double{c} * r), static_cast<float>(double{s} * r)};
}

// A mono voice at the pan and fader, at the amplitude: its gains on the two sides (after the
// engine start, which sets the listener up).
inline SideGains MonoPanGains(float pan, float fader, double amplitude) {
  const auto position = EmitterPosition(pan, fader);
  const auto sides = FoldDown(PanLaw(position[0], position[1]));
  return {{{amplitude * sides[0], amplitude * sides[1]}, {0.0, 0.0}}};
}
// A stereo voice on the default matrix: left to the front left, right to the front right.
inline SideGains StereoGains(double amplitude) {
  return {{{amplitude, 0.0}, {0.0, amplitude}}};
}
inline double DbToAmplitude(double db) {
  return std::pow(10.0, db / 20.0);
}

// One voice as the layer mixes it: from source frame `start`, `step` source frames per output
// frame, linear interpolation toward the next frame (the loop start when looping, silence after
// the last frame otherwise).
struct ReferenceVoice {
  const Tone* tone;
  double step;
  bool loop;
  SideGains gains;
  double start = 0.0;
};

// `frames` stereo output frames of the voice, interleaved; `offset` output frames after it
// started.
inline std::vector<double> ReferenceMix(const ReferenceVoice& v, uint32_t offset, uint32_t frames) {
  std::vector<double> out;
  const uint32_t count = v.tone->frames();
  const uint32_t channels = v.tone->channels;
  auto sample = [&](uint32_t i, uint32_t c) { return v.tone->samples[i * channels + c] / 32768.0; };
  for (uint32_t f = 0; f < frames; ++f) {
    double pos = v.start + (offset + f) * v.step;
    if (v.loop) pos = std::fmod(pos, count);
    const uint32_t i = static_cast<uint32_t>(pos);
    const double t = pos - i;
    double side[2] = {0.0, 0.0};
    if (i < count) {
      for (uint32_t c = 0; c < channels; ++c) {
        const double s0 = sample(i, c);
        const double s1 = i + 1 < count ? sample(i + 1, c) : v.loop ? sample(0, c) : 0.0;
        const double value = s0 + (s1 - s0) * t;
        side[0] += v.gains[c][0] * value;
        side[1] += v.gains[c][1] * value;
      }
    }
    out.push_back(std::clamp(side[0], -1.0, 1.0));
    out.push_back(std::clamp(side[1], -1.0, 1.0));
  }
  return out;
}

// Silence of `frames` stereo frames.
inline std::vector<double> Silence(uint32_t frames) {
  return std::vector<double>(2 * frames, 0.0);
}

// The owner template's flag byte as the players read it.
inline constexpr uint8_t kTemplateLoops = 0x01;
inline constexpr uint8_t kTemplatePausable = pb::kOwnerPausable;
inline constexpr uint8_t kTemplateForwardsAuxA = pb::kOwnerForwardsAuxA;

class SoundBackendEndToEndTest : public streams::test::StreamCodecTest {
 protected:
  // Guest scratch of the test: the template, its reference record, the end receiver and its
  // table, argument blocks.
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x10000;
  static constexpr uint32_t kTemplate = kScratch;           // 68 bytes
  static constexpr uint32_t kRefRecord = kScratch + 0x100;  // +12: the asset
  static constexpr uint32_t kReceiver = kScratch + 0x200;   // an object with slots 0 and 2
  static constexpr uint32_t kReceiverTable = kScratch + 0x220;
  static constexpr uint32_t kBlock = kScratch + 0x300;  // command argument blocks
  // Code addresses of the test's doubles and of functions bound by table slot.
  static constexpr uint32_t kReceiverCode = 0x82410000;
  static constexpr uint32_t kSlotCode = 0x82410100;

  // The image's data the chain reads.
  static constexpr uint32_t kPcmCodec = 1;
  static constexpr uint32_t kXma2Codec = 0x166;
  static constexpr float kLevelFloorDb = -100.0f;
  static constexpr float kSpeedOfSound = 343.5f;

  void SetUp() override {
    StreamCodecTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    Commit(kScratch, kScratchSize);
    PlantImageData();
    PlantIdRegistryData();
    PlantImageTables();
    // The stream fixture installed the registered functions (and its doubles over them): bind
    // the slots of the tables planted since.
    for (const xa::OwnEntry& entry : xa::OwnEntries())
      RegisterRaw(entry.address, entry.function);
    BindRegisteredSlots();
    for (uint32_t method : {kEngineRelease, kCreateSourceVoice, kSetVolume, kSetOutputMatrix,
                            kDestroyVoice, kStart, kStop, kSetFrequencyRatio}) {
      WrapLayerMethod(method);
    }
    WrapVoiceSlots();
    capture_ = std::make_shared<Capture>();
    xa::SetOutputFactory([c = capture_] { return std::make_unique<CaptureOutput>(c); });
    xa::SetProcessingThreads(false);
    PlantReceiver();
    test_thread_ = std::this_thread::get_id();
    CountSoundBlocksUnderALock();
  }

  // The mixer thread allocates and frees sound blocks (the sound voices) while the test thread
  // does too: the stream fixture's count of live blocks, and the set of them, are kept under a
  // lock here.
  void CountSoundBlocksUnderALock() {
    RegisterDouble(framework::kSoundAlloc, [this](uint32_t size) -> uint32_t {
      const uint32_t block = vdk::crt::Malloc(size);
      std::lock_guard lock(blocks_mu_);
      ++allocations_;
      if (block != 0) {
        ++live_blocks_;
        live_set_.insert(block);
      }
      return block;
    });
    RegisterDouble(framework::kSoundFree, [this](uint32_t block) {
      if (block == 0) return;
      vdk::crt::Free(block);
      std::lock_guard lock(blocks_mu_);
      --live_blocks_;
      live_set_.erase(block);
    });
  }
  // True while the sound block is allocated and not yet freed.
  bool Live(uint32_t block) {
    std::lock_guard lock(blocks_mu_);
    return live_set_.count(block) != 0;
  }

  void TearDown() override {
    if (output_started_) ShutDownOutput();
    EXPECT_EQ(xa::EngineCount(), 0u);
    // The waves' ids went into the id registry, built on first use: give it back; the players'
    // class descriptor, built on first use too, goes with the exit routines.
    if ((*framework::kSoundIdRegistryGuard & 1u) != 0)
      framework::SoundIdRegistryDestruct(framework::kGetSoundIdRegistry());
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    StreamCodecTest::TearDown();
  }

  // ---- The image's data and tables.

  void PlantImageData() {
    PlantFloat(0x82005388, 1.0f);   // one: neutral ratio, default level, orientation
    PlantFloat(0x82005DBC, -1.0f);  // minus one: the listener's and emitters' up component
    PlantFloat(0x82005390, 0.0f);   // zero: neutral level term, top of the level range
    PlantFloat(0x820056A8, 0.5f);   // half: the centre pan of new players and voices
    PlantFloat(0x82005DD0, 1.0f);   // the fader of new players
    PlantFloat(0x8200A43C, kLevelFloorDb);
    PlantFloat(be::kSoundSpeedOfSound.address(), kSpeedOfSound);
    const uint32_t states[] = {1, 2, 4, 8, 16, 32};
    for (uint32_t i = 0; i < 6; ++i)
      PlantU32(0x8200DD98 + 4 * i, states[i]);
    PlantU32(be::kPcmCodecWord.address(), kPcmCodec);
    PlantU32(be::kFormatTagWordC4DC.address(), 2);
    PlantU32(be::kXma2CodecWord.address(), kXma2Codec);
    // The preset PCM formats: 4 x channel index + rate index.
    for (uint32_t ci = 0; ci < 4; ++ci) {
      for (uint32_t ri = 0; ri < 4; ++ri) {
        const uint32_t at =
            be::kPresetWaveFormatsFirst + be::kPresetWaveFormatStride * (4 * ci + ri);
        const uint32_t channels = be::kPresetChannelCounts[ci];
        const uint32_t rate = be::kPresetSampleRates[ri];
        PlantU16(at + 0, 1);
        PlantU16(at + 2, static_cast<uint16_t>(channels));
        PlantU32(at + 4, rate);
        PlantU32(at + 8, rate * channels * 2);
        PlantU16(at + 12, static_cast<uint16_t>(channels * 2));
        PlantU16(at + 14, 16);
        PlantU16(at + 16, 0);
      }
    }
  }

  // What the id registry of the waves reads in the image: the invalid id, the shared null
  // record, the trees' nil node (black).
  void PlantIdRegistryData() {
    PlantU64(0x828879A0, 0x00000000FFFFFFFFull);
    PlantU32(0x8283757C + 12, 1);
    PlantU32(0x8288AE68, 0);
    PlantU64(0x8288AE68 + 4, 0x00000000FFFFFFFFull);
    PlantU32(0x8288AE68 + 12, 0);
  }

  // The method tables of the image the chain calls through. A slot whose function has an entry
  // of its own holds that entry; the others hold a code address of the test, which the slot
  // binding gives the function bound to that table and slot.
  void PlantImageTables() {
    uint32_t next_code = kSlotCode;
    auto plant = [&](uint32_t table, std::initializer_list<uint32_t> slots) {
      uint32_t slot = 0;
      for (uint32_t entry : slots) {
        PlantU32(table + 4 * slot, entry != 0 ? entry : next_code);
        if (entry == 0) next_code += 4;
        ++slot;
      }
    };
    // The buffer back end (and the interface it implements).
    plant(be::kSoundBufferBackEndTable,
          {0x82161FF0, 0x821628B0, 0x82162788, 0x82162060, 0x82162138, 0x82162198,
           0x821620D0, 0x821621F8, 0x82162200, 0x82162208, 0x82162210, 0x82162238,
           0x82162240, 0x82162270, 0x82162278, 0x82162280, 0x82162288, 0x82162290,
           0x82162298, 0x821622A0, 0x82162050, 0x82162700});
    // The source voice: 0 delete, 1 dispose, 2 start, 3 update, 4 release.
    plant(be::kSoundSourceVoiceTable, {be::kSoundSourceVoiceDelete.kAddress, 0, 0, 0, 0});
    plant(be::kSoundMixerVoiceTable, {0, 0, 0, 0, 0});
    // The loaded wave: 0 delete, 1 class record, 4 the id set by the reader.
    plant(pb::kSoundLoadedWaveTable, {0, 0, 0, 0, framework::kIdentifiedObjectSetId.kAddress});
    // The player part: 0 delete, 1 messages, 2 start, 3 finished?; the player: 0 delete, 2 end.
    plant(pb::kSoundPlayerTable,
          {0, pb::kSoundPlayerHandleMessage.kAddress, pb::kSoundPlayerStart.kAddress,
           pb::kSoundPlayerIsFinished.kAddress});
    plant(pb::kSourcePlayerPartTable,
          {0, 0, pb::kSourcePlayerRestartWithValue.kAddress, pb::kSoundPlayerIsFinished.kAddress});
    plant(pb::kSourcePlayerTable, {0, 0, 0});
    // The cued player's own tables are its code's own data: it writes them itself.
  }

  // The end receiver: slot 0 release (nothing), slot 2 notify (player, argument).
  void PlantReceiver() {
    PlantU32(kReceiver, kReceiverTable);
    PlantU32(kReceiverTable + 0, kReceiverCode);
    PlantU32(kReceiverTable + 8, kReceiverCode + 8);
    RegisterDouble<void(uint32_t)>(kReceiverCode, [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReceiverCode + 8, [this](uint32_t, uint32_t player, uint32_t argument) {
          if (argument == 0) {
            ended_player_ = player;
            ended_on_test_thread_ = std::this_thread::get_id() == test_thread_;
            ended_.fetch_add(1);
          } else {
            cues_.fetch_add(1);
          }
        });
  }

  // ---- The audio library's methods, observed.

  // Own-entry indices of the layer's methods: engine slot n at n, voice slot n at 16 + n.
  static constexpr uint32_t kEngineRelease = xa::slot::kRelease;
  static constexpr uint32_t kCreateSourceVoice = xa::slot::kCreateSourceVoice;
  static constexpr uint32_t kSetVolume = 16 + xa::slot::kSetVolume;
  static constexpr uint32_t kSetOutputMatrix = 16 + xa::slot::kSetOutputMatrix;
  static constexpr uint32_t kDestroyVoice = 16 + xa::slot::kDestroyVoice;
  static constexpr uint32_t kStart = 16 + xa::slot::kStart;
  static constexpr uint32_t kStop = 16 + xa::slot::kStop;
  static constexpr uint32_t kSetFrequencyRatio = 16 + xa::slot::kSetFrequencyRatio;
  static constexpr uint32_t kMethodCount = 48;

  // Runs the layer's method, then counts it; a call after the engine was released is counted
  // apart. A hook may run first (on the calling thread, with its context).
  void WrapLayerMethod(uint32_t method) {
    const uint32_t address = vdk::own::kAudioMethods.Address(method);
    vdk::GuestFunction original = nullptr;
    for (const xa::OwnEntry& entry : xa::OwnEntries())
      if (entry.address == address) original = entry.function;
    ASSERT_NE(original, nullptr) << "no layer method at own entry " << method;
    RegisterRawDouble(address, [this, original, method](vdk::PPCContext& c, uint8_t* b) {
      if (engine_released_.load()) calls_after_release_.fetch_add(1);
      if (before_call_) before_call_(method, c);
      original(c, b);
      if (method == kEngineRelease) engine_released_.store(true);
      calls_[method].fetch_add(1);
    });
  }
  uint32_t Calls(uint32_t method) const { return calls_[method].load(); }

  // The source voice's slots 1 to 4 (dispose, start, update, release), which the mixer calls:
  // the bound function runs, and a call after the engine's Release is counted.
  void WrapVoiceSlots() {
    for (uint32_t slot = 1; slot <= 4; ++slot) {
      const uint32_t address = ReadU32(be::kSoundSourceVoiceTable + 4 * slot);
      const vdk::GuestFunction bound = vdk::runtime::ReadFunctionTable(base(), address);
      ASSERT_NE(bound, nullptr) << "source voice slot " << slot << " is not bound";
      RegisterRawDouble(address, [this, bound](vdk::PPCContext& c, uint8_t* b) {
        if (engine_released_.load()) slots_after_release_.fetch_add(1);
        bound(c, b);
      });
    }
  }

  // Waits (at most 30 s, no sleeping) until the condition holds.
  static bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return condition();
      std::this_thread::yield();
    }
    return true;
  }
  // Waits until the method was called `more` times after `from` calls.
  bool WaitForCalls(uint32_t method, uint32_t from, uint32_t more = 1) {
    return WaitFor([&] { return Calls(method) >= from + more; });
  }

  // ---- The output.

  // The engine start of the sound output: engine, mastering voice, 3D state, mixer thread.
  void StartOutput() {
    be::kSoundStartOutput(0);
    output_started_ = true;
    engine_ = *be::kAudioEngine;
  }
  // The framework's shutdown hook: the mixer thread stopped (waited for), then the engine.
  void ShutDownOutput() {
    be::SoundBackEndShutdownHook();
    output_started_ = false;
  }

  // Runs passes of the layer on the test thread; the stereo frames they produced.
  std::vector<float> RunPasses(uint32_t passes) {
    const size_t before = CapturedSize();
    for (uint32_t i = 0; i < passes; ++i)
      EXPECT_TRUE(xa::RunPass(engine_));
    std::lock_guard lock(capture_->mu);
    return {capture_->samples.begin() + static_cast<ptrdiff_t>(before), capture_->samples.end()};
  }
  size_t CapturedSize() {
    std::lock_guard lock(capture_->mu);
    return capture_->samples.size();
  }

  // Every sample of the output against the reference, within a third of a 16-bit step.
  static void ExpectFrames(const std::vector<float>& got, const std::vector<double>& want,
                           const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_NEAR(got[i], want[i], 1e-5)
          << what << ": frame " << i / 2 << (i % 2 == 0 ? " left" : " right");
    }
  }

  // ---- The wave.

  // The stored form of a loaded wave whose data follows in the stream: id, data offset, size,
  // sample word, level (stored negated), data flags, the 52-byte format, the label flag (and
  // labels: key, then the text), then the data bytes.
  static streams::test::Bytes StoredWave(
      const Tone& tone, float stored_level,
      const std::vector<std::pair<uint32_t, std::string>>& labels = {}) {
    // The format: codec word, channels, rate, bytes per second, block align, width as a power
    // of two (16 bits), then the XMA2 fields, unused for PCM.
    pb::test::BankBytes format;
    format.U16(kPcmCodec).U16(static_cast<uint16_t>(tone.channels)).U32(kToneRate);
    format.U32(kToneRate * tone.channels * 2).U16(static_cast<uint16_t>(tone.channels * 2)).U16(4);
    format.bytes.resize(52, 0);
    pb::test::StoredWave record;
    record.id = 0x0000000100000042;
    record.data_offset = 0;
    record.data_size = static_cast<uint32_t>(tone.samples.size() * 2);
    record.sample_word = 0;
    record.level_bits = std::bit_cast<uint32_t>(stored_level);
    record.data_flags = 0;  // the data follows in this stream
    record.format = format.bytes;
    record.has_labels = labels.empty() ? 0 : 1;
    pb::test::BankBytes out = pb::test::WaveRecord(record);
    if (!labels.empty()) {
      out.U32(static_cast<uint32_t>(labels.size()));
      for (const auto& [key, text] : labels)
        out.U32(key).Text(text);
    }
    for (int16_t s : tone.samples)
      out.U16(static_cast<uint16_t>(s));
    return out.bytes;
  }

  // A loaded wave read from the stream: the wave, with its back end at +100.
  uint32_t LoadWave(const Tone& tone, float stored_level = 0.0f,
                    const std::vector<std::pair<uint32_t, std::string>>& labels = {}) {
    SetStreamBytes(StoredWave(tone, stored_level, labels));
    const uint32_t wave = pb::kSoundLoadedWaveCreate();
    EXPECT_NE(wave, 0u);
    if (wave == 0) return 0;
    pb::kSoundWaveLoadSamples(wave, streams::test::kStream);
    EXPECT_EQ(position_, data_.size()) << "the wave's record and data were not read whole";
    EXPECT_NE(ReadU32(wave + 100), 0u) << "no back end";
    waves_.push_back(wave);
    return wave;
  }

  // ---- The players.

  // The owner template: level offset +24, the value sent as the ratio +28, flags +60 and the
  // asset's reference +64 (a record whose +12 names the wave).
  void PlantTemplate(uint32_t wave, uint8_t flags, float level_offset = 0.0f) {
    PlantBytes(kTemplate, std::vector<uint8_t>(68, 0));
    PlantU32(kTemplate, pb::kSoundAssetTemplateTable);
    PlantFloat(kTemplate + 24, level_offset);
    PlantFloat(kTemplate + 28, 1.0f);
    PlantU8(kTemplate + 60, flags);
    PlantBytes(kRefRecord, std::vector<uint8_t>(16, 0));
    PlantU32(kRefRecord + 12, wave);
    PlantU32(kTemplate + 64, kRefRecord);
  }

  // A source player of the wave for the template (the cued form keeps the voice's position
  // over a pause), with the test's end receiver. Its message interface.
  uint32_t MakePlayer(uint32_t wave, uint8_t flags, bool cued = false, float level_offset = 0.0f) {
    PlantTemplate(wave, flags, level_offset);
    const uint32_t part = cued ? pb::CreateCuedSourcePlayer(wave, kTemplate)
                               : pb::CreateSourcePlayer(wave, kTemplate);
    EXPECT_NE(part, 0u);
    if (part == 0) return 0;
    players_.push_back(part);
    PlantU32(kBlock, kReceiver);
    Send(part, pb::kSourceMessageSetEndReceiver, kBlock);
    return part;
  }
  void Send(uint32_t part, uint32_t message, uint32_t block = 0) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(1, part, message, block);
  }
  void SendFloat(uint32_t part, uint32_t message, float value) {
    PlantFloat(kBlock + 0x40, value);
    Send(part, message, kBlock + 0x40);
  }
  // The voice the player holds (the player part's +28).
  uint32_t VoiceOf(uint32_t part) { return ReadU32(part + 28); }
  uint32_t StateOf(uint32_t voice) { return ReadU32(voice + 4); }

  // Starts the player and waits until the mixer thread has started its source voice.
  ::testing::AssertionResult StartAndWait(uint32_t part) {
    const uint32_t starts = Calls(kStart);
    Send(part, pb::kPlayerStart);
    if (!WaitForCalls(kStart, starts)) return ::testing::AssertionFailure() << "never started";
    return ::testing::AssertionSuccess();
  }

  // Deletes the players (their voices released to the mixer), waits until the mixer has
  // disposed of every voice, then deletes the waves.
  void ReleaseAll() {
    for (uint32_t part : players_)
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, part, 1u);
    players_.clear();
    if (output_started_) {
      // The list is read under its lock, as the mixer thread changes it.
      EXPECT_TRUE(WaitFor([] {
        vdk::kernel::EnterCriticalSection(be::kSoundMixerVoiceListLock);
        const bool empty = *be::kSoundMixerVoiceList == 0;
        vdk::kernel::LeaveCriticalSection(be::kSoundMixerVoiceListLock);
        return empty;
      }))
          << "the mixer did not dispose of every voice";
    }
    for (uint32_t wave : waves_)
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, wave, 1u);
    waves_.clear();
  }

  std::shared_ptr<Capture> capture_;
  std::mutex blocks_mu_;
  std::set<uint32_t> live_set_;  // under blocks_mu_
  uint32_t exit_routines_ = 0;
  uint32_t engine_ = 0;
  bool output_started_ = false;
  std::thread::id test_thread_;
  std::vector<uint32_t> players_;
  std::vector<uint32_t> waves_;
  std::array<std::atomic<uint32_t>, kMethodCount> calls_{};
  std::atomic<bool> engine_released_{false};
  std::atomic<uint32_t> calls_after_release_{0};
  std::atomic<uint32_t> slots_after_release_{0};
  std::function<void(uint32_t method, vdk::PPCContext& c)> before_call_;
  std::atomic<uint32_t> ended_{0};
  std::atomic<uint32_t> cues_{0};
  std::atomic<uint32_t> ended_player_{0};
  std::atomic<bool> ended_on_test_thread_{false};
};

}  // namespace tavo::sound::end_to_end_test
