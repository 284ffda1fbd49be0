// Wave playback through a voice, on the audio layer (its passes run by the test): the start
// with a new sound voice (the whole buffer submitted, looping or not) or a reusable one (nothing
// submitted), start failures (no engine, no memory, no sample data) leaving no voice, the update
// (the sound's end, the pause sync with and without the not-pausable byte, the notification, 3D
// for mono waves only), the release and the sample position.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/audio/audio_system.h>
#include <vdkruntime/audio/xaudio2.h>

#include "game/sound_backend_mixer_fixture.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/sound_voice_api.h"
#include "sound/backend/wave_buffer_api.h"
#include "sound/backend/wave_playback_api.h"
#include "support/log_capture.h"

namespace {

namespace be = tavo::sound::backend;
namespace xa = vdk::audio::xaudio2;
using tavo::test::MixerVoiceTest;

constexpr uint32_t kStartupFormat = 0x82650000;  // the engine's 18-byte start-up format
constexpr uint32_t kWaveFormat = 0x82650040;     // the wave buffer's 18-byte PCM format
constexpr uint32_t kData = 0x82660000;           // sample data (not the physical block)
constexpr uint32_t kFrames = 4096;
constexpr uint32_t kNotifyCode = 0x82100600;
// The source voice's table slots 1 to 4 point here, where the test registers their functions.
constexpr uint32_t kRealSlots = 0x82100700;
constexpr uint32_t kGetState = 25;
constexpr uint32_t kSpeedOfSound = 0x828377B4;

// The host output: takes the mix and keeps nothing (the test reads positions, not samples).
class SilentOutput final : public vdk::audio::AudioSystem {
 public:
  std::string_view name() const override { return "silent"; }
  bool Submit(std::span<const float>) override { return true; }
  size_t queued_bytes() const override { return 0; }
  void Pause() override {}
  void Resume() override {}
};

class SoundBackendWavePlaybackTest : public MixerVoiceTest {
 protected:
  void SetUp() override {
    MixerVoiceTest::SetUp();
    xa::SetProcessingThreads(false);
    xa::SetOutputFactory([] { return std::make_unique<SilentOutput>(); });
    for (const xa::OwnEntry& entry : xa::OwnEntries())
      RegisterRaw(entry.address, entry.function);
    for (uint32_t slot = 1; slot < 5; ++slot)
      PlantU32(kSourceTable + 4 * slot, kRealSlots + 4 * slot);
    RegisterTyped<&be::SoundSourceVoiceDispose>(kRealSlots + 4);
    RegisterTyped<&be::WavePlaybackStart>(kRealSlots + 8);
    RegisterTyped<&be::WavePlaybackUpdate>(kRealSlots + 12);
    RegisterTyped<&be::WavePlaybackReleaseVoice>(kRealSlots + 16);
    PlantFloat(kSpeedOfSound, 343.5f);
    RegisterDouble<uint32_t(uint32_t)>(kNotifyCode, [this](uint32_t voice) -> uint32_t {
      ++notified_;
      if (pause_on_notify_) PlantU8(voice + 12, 1);
      return 0;
    });
    RegisterDouble(be::kSoundWaveBufferGetData, [this](uint32_t buffer) -> uint32_t {
      EXPECT_EQ(buffer, kBuffer);
      return data_;
    });
    // The engine's start-up format: 16-bit stereo PCM at 44100 Hz.
    PlantFormat(kStartupFormat, 2, 44100);
    ASSERT_TRUE(be::kCreateAudioEngine(kStartupFormat));
    engine_ = ReadU32(be::kAudioEngine.address());
    ASSERT_NE(engine_, 0u);
  }
  void TearDown() override {
    be::ReleaseAudioEngine();
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    MixerVoiceTest::TearDown();
  }

  void PlantFormat(uint32_t at, uint16_t channels, uint32_t rate) {
    PlantU16(at + 0, 1);  // PCM
    PlantU16(at + 2, channels);
    PlantU32(at + 4, rate);
    PlantU32(at + 8, rate * 2 * channels);
    PlantU16(at + 12, 2 * channels);
    PlantU16(at + 14, 16);
    PlantU16(at + 16, 0);
  }

  // The wave buffer: start mode 0, one holder, the data, the byte size with the loop bit, the
  // flag byte, the format and no reusable voices.
  void PlantBuffer(uint16_t channels, bool loop) {
    PlantFormat(kWaveFormat, channels, 44100);
    const uint32_t bytes = kFrames * 2 * channels;
    for (uint32_t i = 0; i < bytes; i += 2)
      PlantU16(kData + i, static_cast<uint16_t>(i * 37));
    PlantU32(kBuffer + 0, 0);
    PlantU32(kBuffer + 8, 0);
    PlantU32(kBuffer + 12, kData);
    PlantU32(kBuffer + 16, bytes << 1 | (loop ? 1 : 0));
    PlantU8(kBuffer + 20, 0);
    PlantU32(kBuffer + 24, kWaveFormat);
    PlantU32(kBuffer + 28, 0);
    data_ = kData;
  }

  uint32_t Start(uint32_t voice) { return be::kVoiceStartSlot(voice); }
  uint32_t Update(uint32_t voice, uint32_t force) { return be::kVoiceUpdateSlot(voice, force); }
  uint32_t SoundVoiceOf(uint32_t voice) { return ReadU32(voice + 64); }
  uint32_t SourceOf(uint32_t voice) { return ReadU32(SoundVoiceOf(voice) + 12); }
  // GetState of the voice's source voice: (buffers queued, samples played).
  std::pair<uint32_t, uint64_t> StateOf(uint32_t voice) {
    constexpr uint32_t kRecord = 0x82650100;
    for (uint32_t i = 0; i < 16; i += 4)
      PlantU32(kRecord + i, 0);
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kGetState, SourceOf(voice), kRecord,
                                                               0u);
    return {ReadU32(kRecord + 4), ReadU64(kRecord + 8)};
  }
  void RunPasses(int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(xa::RunPass(engine_));
  }
  std::vector<uint8_t> Emitter(uint32_t voice) { return ReadBytes(SoundVoiceOf(voice) + 16, 100); }

  uint32_t engine_ = 0;
  uint32_t data_ = 0;
  int notified_ = 0;
  bool pause_on_notify_ = false;
};

TEST_F(SoundBackendWavePlaybackTest, StartMakesAVoiceSubmitsTheWholeBufferAndPlaysIt) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    PlantBuffer(2, loop);
    const uint32_t voice = MakeVoice(loop ? 1 : 0);
    EXPECT_EQ(Start(voice) & 0xFF, 1u);
    ASSERT_NE(SoundVoiceOf(voice), 0u);
    ASSERT_NE(SourceOf(voice), 0u);
    EXPECT_EQ(StateOf(voice).first, 1u) << "one buffer";
    RunPasses(4);
    EXPECT_GT(StateOf(voice).second, 0u) << "the voice was started";
    // A buffer played out ends the sound unless it loops (4096 frames at 44.1 kHz: 24 passes).
    RunPasses(30);
    EXPECT_EQ(StateOf(voice).first, loop ? 1u : 0u);
    EXPECT_EQ(Update(voice, 0) & 0xFF, loop ? 1u : 0u);
    be::WavePlaybackReleaseVoice(voice);
    EXPECT_EQ(SoundVoiceOf(voice), 0u);
  }
}

TEST_F(SoundBackendWavePlaybackTest, AFailedStartLeavesNoVoiceAndNoMemory) {
  PlantBuffer(2, false);
  const uint32_t voice = MakeVoice(0);
  const int live = live_blocks_.load();
  // No sample data (physical memory refused).
  data_ = 0;
  EXPECT_EQ(Start(voice) & 0xFF, 0u);
  EXPECT_EQ(SoundVoiceOf(voice), 0u);
  EXPECT_EQ(live_blocks_.load(), live);
  // No memory for the sound voice.
  data_ = kData;
  RefuseAllocationsAfter(0);
  EXPECT_EQ(Start(voice) & 0xFF, 0u);
  EXPECT_EQ(SoundVoiceOf(voice), 0u);
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(live_blocks_.load(), live);
  // No engine: the sound voice has no source voice and is deleted again.
  be::ReleaseAudioEngine();
  EXPECT_EQ(Start(voice) & 0xFF, 0u);
  EXPECT_EQ(SoundVoiceOf(voice), 0u);
  EXPECT_EQ(live_blocks_.load(), live);
}

// The start's forced update failing: the sound voice just made is released again.
TEST_F(SoundBackendWavePlaybackTest, AStartWhoseFirstUpdateFailsReleasesItsVoice) {
  PlantBuffer(2, false);
  const uint32_t voice = MakeVoice(0);
  const int live = live_blocks_.load();
  int updates = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kRealSlots + 12,
                                               [&](uint32_t, uint32_t force) -> uint32_t {
                                                 EXPECT_EQ(force, 1u);
                                                 ++updates;
                                                 return 0;
                                               });
  EXPECT_EQ(Start(voice) & 0xFF, 0u);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(SoundVoiceOf(voice), 0u);
  EXPECT_EQ(live_blocks_.load(), live);
}

// A voice deleted while it still holds its sound voice (the mixer never ended it) releases it:
// the sound voice's block is freed and nothing plays on from the buffer.
TEST_F(SoundBackendWavePlaybackTest, DeletingAVoiceThatStillHoldsItsSoundVoiceReleasesIt) {
  PlantBuffer(2, true);
  const uint32_t voice = MakeVoice(0);
  const int live = live_blocks_.load();
  ASSERT_EQ(Start(voice) & 0xFF, 1u);
  ASSERT_NE(SoundVoiceOf(voice), 0u);
  EXPECT_GT(live_blocks_.load(), live);
  EXPECT_EQ(be::kSoundSourceVoiceDelete(voice, 0), voice);
  EXPECT_EQ(live_blocks_.load(), live);
  EXPECT_EQ(SoundVoiceOf(voice), 0u);
}

TEST_F(SoundBackendWavePlaybackTest, AReusableVoiceIsRestartedWithNothingSubmitted) {
  PlantBuffer(2, true);
  // A voice of the buffer that still has its buffer queued, on the buffer's list.
  const uint32_t first = MakeVoice(0);
  ASSERT_EQ(Start(first) & 0xFF, 1u);
  const uint32_t reusable = SoundVoiceOf(first);
  PlantU32(first + 64, 0);
  PlantU32(kBuffer + 28, reusable);
  const uint32_t voice = MakeVoice(1);
  EXPECT_EQ(Start(voice) & 0xFF, 1u);
  EXPECT_EQ(SoundVoiceOf(voice), reusable);
  EXPECT_EQ(ReadU32(kBuffer + 28), 0u) << "taken off the list";
  EXPECT_EQ(StateOf(voice).first, 1u) << "nothing more submitted";
  // An empty list: a new voice.
  const uint32_t other = MakeVoice(2);
  EXPECT_EQ(Start(other) & 0xFF, 1u);
  EXPECT_NE(SoundVoiceOf(other), reusable);
  be::WavePlaybackReleaseVoice(voice);
  be::WavePlaybackReleaseVoice(other);
}

TEST_F(SoundBackendWavePlaybackTest, PauseSyncFollowsThePausedByteOnlyWithTheNotPausableByte) {
  PlantBuffer(2, true);
  for (uint8_t sync : {0, 1}) {
    SCOPED_TRACE(sync ? "not pausable" : "pausable");
    const uint32_t voice = MakeVoice(sync);
    ASSERT_EQ(Start(voice) & 0xFF, 1u);
    PlantU8(voice + 68, sync);
    PlantU8(voice + 12, 1);
    EXPECT_EQ(Update(voice, 0) & 0xFF, 1u) << "paused: true, nothing else applied";
    EXPECT_EQ(ReadU8(SoundVoiceOf(voice) + 120), sync) << "the sound voice's paused byte";
    RunPasses(2);
    const uint64_t played = StateOf(voice).second;
    RunPasses(2);
    if (sync != 0) {
      EXPECT_EQ(StateOf(voice).second, played) << "stopped where it was";
    } else {
      EXPECT_GT(StateOf(voice).second, played) << "keeps playing";
    }
    PlantU8(voice + 12, 0);
    EXPECT_EQ(Update(voice, 0) & 0xFF, 1u);
    EXPECT_EQ(ReadU8(SoundVoiceOf(voice) + 120), 0);
    RunPasses(2);
    EXPECT_GT(StateOf(voice).second, played) << "playing again from its position";
    be::WavePlaybackReleaseVoice(voice);
  }
}

TEST_F(SoundBackendWavePlaybackTest, TheNotificationRunsOnEachUnpausedUpdate) {
  PlantBuffer(2, true);
  const uint32_t voice = MakeVoice(0);
  be::kSoundMixerVoiceSetSecondCallback(voice, kNotifyCode, voice);
  ASSERT_EQ(Start(voice) & 0xFF, 1u);
  EXPECT_EQ(notified_, 1) << "the start's forced update";
  Update(voice, 0);
  EXPECT_EQ(notified_, 2);
  PlantU8(voice + 12, 1);
  Update(voice, 0);
  EXPECT_EQ(notified_, 2) << "not while paused";
  PlantU8(voice + 12, 0);
  pause_on_notify_ = true;
  EXPECT_EQ(Update(voice, 0) & 0xFF, 1u) << "a notification that pauses still updates";
  EXPECT_EQ(notified_, 3);
  be::WavePlaybackReleaseVoice(voice);
}

TEST_F(SoundBackendWavePlaybackTest, OnlyMonoWavesPlaceTheirEmitter) {
  for (uint16_t channels : {1, 2}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    PlantBuffer(channels, true);
    const uint32_t voice = MakeVoice(channels);
    ASSERT_EQ(Start(voice) & 0xFF, 1u);
    const std::vector<uint8_t> before = Emitter(voice);
    be::kSoundSourceVoiceSetAuxA(voice, 0.1f);
    be::kSoundSourceVoiceSetAuxB(voice, 0.9f);
    EXPECT_EQ(Update(voice, 0) & 0xFF, 1u);
    EXPECT_EQ(Emitter(voice) != before, channels == 1);
    be::WavePlaybackReleaseVoice(voice);
  }
}

TEST_F(SoundBackendWavePlaybackTest, UpdateAndPositionWithoutAVoiceAnswerZero) {
  const uint32_t voice = MakeVoice(0);
  EXPECT_EQ(Update(voice, 1) & 0xFF, 0u);
  be::WavePlaybackReleaseVoice(voice);  // nothing to release
  EXPECT_EQ(SoundVoiceOf(voice), 0u);
  tavo::test::LogCapture log;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(be::kWavePlaybackGetSamplesPlayed(voice), 0u);
  int lines = 0;
  for (const std::string& line : log.Lines())
    if (line.find("has no voice") != std::string::npos) ++lines;
  EXPECT_LE(lines, 1) << "reported once, not on every call";
}

TEST_F(SoundBackendWavePlaybackTest, ThePositionIsTheSourceVoicesSamplesPlayed) {
  PlantBuffer(2, true);
  const uint32_t voice = MakeVoice(0);
  ASSERT_EQ(Start(voice) & 0xFF, 1u);
  RunPasses(3);
  const uint64_t played = StateOf(voice).second;
  EXPECT_GT(played, 0u);
  EXPECT_EQ(be::kWavePlaybackGetSamplesPlayed(voice), static_cast<uint32_t>(played));
  be::WavePlaybackReleaseVoice(voice);
}

// The loader: the reader's slot 0 gets the whole byte size, the format information and the loader's
// word; the answer is whether it left bytes pending. Without a data block the reader is not asked.
TEST_F(SoundBackendWavePlaybackTest, TheLoaderAsksItsReaderForTheWholeBuffer) {
  constexpr uint32_t kLoader = 0x82650200;
  constexpr uint32_t kReader = 0x82650300;
  constexpr uint32_t kReaderTable = 0x82650340;
  constexpr uint32_t kReadCode = 0x82100800;
  PlantBuffer(2, false);
  PlantU32(kLoader + 4, 0x5151);
  PlantU32(kLoader + 8, kReader);
  PlantU32(kLoader + 12, kBuffer);
  PlantU32(kReader, kReaderTable);
  PlantU32(kReaderTable, kReadCode);
  uint32_t left = 0;
  int reads = 0;
  RegisterDouble(be::kSoundWaveBufferGetFormatInfo, [this](uint32_t info, uint32_t buffer) {
    EXPECT_EQ(buffer, kBuffer);
    PlantU32(info, 0xF0F0);
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kReadCode, [&](uint32_t reader, uint32_t request, uint32_t word, uint32_t result) {
        ++reads;
        EXPECT_EQ(reader, kReader);
        EXPECT_EQ(word, 0x5151u);
        EXPECT_NE(result, 0u);
        EXPECT_EQ(ReadU32(request), kBuffer);
        EXPECT_EQ(ReadU32(request + 4), kFrames * 4) << "the byte size without the loop bit";
        EXPECT_EQ(ReadU32(ReadU32(request + 8)), 0xF0F0u) << "the buffer's format information";
        PlantU32(request + 4, left);
      });
  const auto loader = vdk::GuestPtr<be::WaveLoader>(kLoader);
  EXPECT_EQ(be::WaveLoaderFill(loader), 0u);
  left = 100;
  EXPECT_EQ(be::WaveLoaderFill(loader), 1u);
  EXPECT_EQ(reads, 2);
  data_ = 0;
  EXPECT_EQ(be::WaveLoaderFill(loader), 0u);
  EXPECT_EQ(reads, 2);
}

// Through the mixer's pass: a pause of a voice without the not-pausable byte releases its source
// voice and the resume starts it anew from the beginning; with the byte the voice is paused where
// it is and goes on from there.
TEST_F(SoundBackendWavePlaybackTest, APauseReleasesTheVoiceUnlessItIsNotPausable) {
  PlantBuffer(2, true);
  for (uint8_t not_pausable : {0, 1}) {
    SCOPED_TRACE(not_pausable ? "not pausable" : "pausable");
    const uint32_t voice = MakeVoice(not_pausable);
    PlantU8(voice + 68, not_pausable);
    ASSERT_EQ(be::kSoundMixerVoiceStart(voice), 1u);
    be::kSoundMixerProcessVoices();
    ASSERT_EQ(State(voice), 2u);
    ASSERT_NE(SoundVoiceOf(voice), 0u);
    RunPasses(4);
    const uint64_t played = StateOf(voice).second;
    ASSERT_GT(played, 0u);

    be::kSoundMixerVoicePause(voice);
    be::kSoundMixerProcessVoices();
    if (not_pausable == 0) {
      EXPECT_EQ(State(voice), 8u) << "Paused";
      EXPECT_EQ(SoundVoiceOf(voice), 0u) << "its source voice released";
    } else {
      EXPECT_EQ(State(voice), 2u) << "still Playing";
      ASSERT_NE(SoundVoiceOf(voice), 0u);
      EXPECT_EQ(ReadU8(SoundVoiceOf(voice) + 120), 1) << "the sound voice paused";
    }

    be::kSoundMixerVoiceResume(voice);
    be::kSoundMixerProcessVoices();
    EXPECT_EQ(State(voice), 2u);
    ASSERT_NE(SoundVoiceOf(voice), 0u);
    if (not_pausable == 0) {
      EXPECT_EQ(StateOf(voice).second, 0u) << "a new source voice, from the beginning";
    } else {
      EXPECT_EQ(ReadU8(SoundVoiceOf(voice) + 120), 0);
      EXPECT_GE(StateOf(voice).second, played) << "on from where it was";
    }
    be::kSoundMixerVoiceStop(voice);
    be::kSoundMixerProcessVoices();
    EXPECT_EQ(State(voice), 32u);
    EXPECT_EQ(SoundVoiceOf(voice), 0u);
  }
}

}  // namespace
