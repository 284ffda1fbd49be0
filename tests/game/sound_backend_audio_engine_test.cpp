// The back end's engine: the start-up configuration (64 bytes: +0 kind, +4 channels, +8 rate,
// +12 bits, +14 block align, +56 thread parameter, +60 settings), the PCM start-up format built
// from it, and the engine made on the audio layer: the calls and their arguments, the device's
// output read into the globals, the 3D state, failures, a second start and the release.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/x3daudio.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/own_entries.h>

#include "game/sound_memory_fixture.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/mixer_thread_api.h"

namespace {

namespace be = tavo::sound::backend;
namespace xa = vdk::audio::xaudio2;
using vdk::GuestPtr;

// Globals, at their places.
constexpr uint32_t kEngineWord = 0x82C80000;
constexpr uint32_t kMasterWord = 0x82C80004;
// After a start this word and the next hold the same mastering voice.
constexpr uint32_t kMasterFor3DWord = 0x82C80008;
constexpr uint32_t kSampleRateWord = 0x82C8000C;
constexpr uint32_t kChannelCountWord = 0x82C80010;
// Holds the address of a heap block, not the matrix itself, so the cases ask the heap for the
// block's size and whether it is still live.
constexpr uint32_t kMatrixWord = 0x82C80014;
constexpr uint32_t kHandle = 0x82C80020;
constexpr uint32_t kListener = 0x82C80040;
// The curve record is an address and a count, 8 bytes in all, and its points follow directly:
// 0x82C80080 + 8 is kCurvePoints.
constexpr uint32_t kCurve = 0x82C80080;
constexpr uint32_t kCurvePoints = 0x82C80088;
// Image words and floats.
constexpr uint32_t kPcmWord = 0x8200C4D8;
constexpr uint32_t kZeroFloat = 0x82005390;
constexpr uint32_t kOneFloat = 0x82005388;
constexpr uint32_t kMinusOneFloat = 0x82005DBC;
constexpr uint32_t kSpeedOfSound = 0x828377B4;

constexpr uint32_t kConfig = 0x82650000;
constexpr uint32_t kFormat = 0x82650100;

// Runs the engine code on the real audio layer, but with no output device, no processing threads
// and a recorded mixer thread, so nothing happens behind a case's back.
class SoundBackendEngineTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    // The factory yields a null audio system. The layer still creates engines and voices, which is
    // all these cases need.
    xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
    xa::SetProcessingThreads(false);
    // The code under test reads its constants from these image addresses, so they must be planted
    // before the first call into it. This word is the one the defaults case expects at +0 of the
    // configuration.
    PlantU32(kPcmWord, 0x00010001);
    PlantFloat(kZeroFloat, 0.0f);
    PlantFloat(kOneFloat, 1.0f);
    PlantFloat(kMinusOneFloat, -1.0f);
    PlantFloat(kSpeedOfSound, 343.5f);
    // Stands in for the thread's start and notes only the parameter, so the order against the
    // engine's creation can be compared as text.
    RegisterDouble(be::kMixerThreadStart, [this](uint32_t parameter) {
      events_.push_back("mixer thread " + std::to_string(parameter));
    });
  }
  void TearDown() override {
    // Runs after every case, also after those that made no engine or already released it, so a
    // release with nothing to do must be harmless. It comes before the factory and the threads are
    // restored, while the layer is still set up as the engine was made.
    be::ReleaseAudioEngine();
    EXPECT_EQ(xa::EngineCount(), 0u);
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    SoundMemoryTest::TearDown();
  }

  // The default configuration's PCM start-up format, planted at kFormat.
  uint32_t PlantStartFormat() {
    PlantU16(kFormat + 0, 1);
    PlantU16(kFormat + 2, 2);
    PlantU32(kFormat + 4, 44100);
    // Bytes per second: 44100 frames of 4 bytes, where 4 is 2 channels of 16 / 8 bytes.
    PlantU32(kFormat + 8, 176400);
    PlantU16(kFormat + 12, 4);
    PlantU16(kFormat + 14, 16);
    PlantU16(kFormat + 16, 0);
    return kFormat;
  }

  std::vector<std::string> events_;
};

TEST_F(SoundBackendEngineTest, TheConfigurationDefaultsArePcmStereo44100SixteenBits) {
  // The fill makes unwritten bytes visible: whatever still reads 0xAA afterwards was not touched
  // by the initialisation.
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kConfig + i, 0xAA);
  EXPECT_EQ(be::kSoundOutputDescInit(GuestPtr<be::SoundBackendConfig>(kConfig)).address(), kConfig);
  EXPECT_EQ(ReadU32(kConfig + 0), 0x00010001u);
  EXPECT_EQ(ReadU32(kConfig + 4), 2u);
  EXPECT_EQ(ReadU32(kConfig + 8), 44100u);
  // The bit count is a single byte, so the byte behind it keeps the fill. The block align after
  // that is 2 channels * 16 / 8 = 4.
  EXPECT_EQ(ReadU8(kConfig + 12), 16);
  EXPECT_EQ(ReadU8(kConfig + 13), 0xAA);
  EXPECT_EQ(ReadU16(kConfig + 14), 4);
  for (uint32_t i = 16; i < 56; ++i)
    EXPECT_EQ(ReadU8(kConfig + i), 0xAA) << i;
  EXPECT_EQ(ReadU32(kConfig + 56), 20u);
  EXPECT_EQ(ReadU32(kConfig + 60), 0u);
  // The destructor leaves the fields as they are; the thread parameter still reads 20.
  be::kSoundOutputDescDestruct(GuestPtr<be::SoundBackendConfig>(kConfig));
  EXPECT_EQ(ReadU32(kConfig + 56), 20u);
}

// The start-up format comes from +4, +8 and +12 (the stored block align is not used); the mixer
// thread starts with +56 after the engine, whether or not the engine came up.
TEST_F(SoundBackendEngineTest, OpenBuildsThePcmFormatAndStartsTheMixerThreadEitherWay) {
  struct Case {
    uint32_t channels, rate;
    uint8_t bits;
    uint16_t stored_align;
    bool engine_result;
    uint16_t want_channels, want_align;
    uint32_t want_avg;
  };
  // Align is channels * (bits / 8) and the average is rate * align: 6 channels of 16 bits give 12,
  // and 48000 * 12 = 576000. For 0x10002 channels the cut to 2 comes before the average is formed,
  // since 32000 * 4 = 128000. For 12 bits, 12 / 8 is 1, so the align is 2 and the average 88200.
  const Case cases[] = {
      {2, 44100, 16, 1024, true, 2, 4, 176400},
      {1, 22050, 8, 1024, true, 1, 1, 22050},
      {6, 48000, 16, 0, false, 6, 12, 576000},
      {0x10002, 32000, 16, 4, true, 2, 4, 128000},  // the channels' low 16 bits
      {2, 44100, 12, 4, false, 2, 2, 88200},        // bits / 8 as an integer
  };
  for (const Case& c : cases) {
    events_.clear();
    PlantU32(kConfig + 4, c.channels);
    PlantU32(kConfig + 8, c.rate);
    PlantU8(kConfig + 12, c.bits);
    // Most rows store an align that differs from the computed one, so a format that copied it
    // would fail the check.
    PlantU16(kConfig + 14, c.stored_align);
    PlantU32(kConfig + 56, 77);
    // Registered anew for each row, because it captures the row by reference and answers with that
    // row's result. The format is checked inside the call, while the caller's record surely
    // exists.
    RegisterDouble(be::kCreateAudioEngine, [&](uint32_t format) {
      events_.push_back("engine");
      EXPECT_EQ(ReadU16(format + 0), 1);
      EXPECT_EQ(ReadU16(format + 2), c.want_channels);
      EXPECT_EQ(ReadU32(format + 4), c.rate);
      EXPECT_EQ(ReadU32(format + 8), c.want_avg);
      EXPECT_EQ(ReadU16(format + 12), c.want_align);
      EXPECT_EQ(ReadU16(format + 14), c.bits);
      EXPECT_EQ(ReadU16(format + 16), 0);
      return c.engine_result;
    });
    EXPECT_EQ(be::kSoundOutputOpen(GuestPtr<be::SoundBackendConfig>(kConfig)), c.engine_result);
    // One comparison covers both rules: the engine comes first, and the thread follows even in the
    // rows where the engine answers false.
    EXPECT_EQ(events_, (std::vector<std::string>{"engine", "mixer thread 77"}));
  }
}

TEST_F(SoundBackendEngineTest, TheEngineComesUpOnTheLayerWithTheDevicesOutputAndThe3DState) {
  struct Create {
    uint32_t out, flags, processor;
  };
  std::vector<Create> creates;
  std::vector<std::vector<uint32_t>> masters;
  // The engine is made through entry 45 of the audio method table and the mastering voice through
  // entry 10. The doubles on them record the arguments and then call the layer, so the rest of the
  // case sees a real engine.
  const uint32_t create_entry = vdk::own::kAudioMethods.Address(45);
  const uint32_t master_entry = vdk::own::kAudioMethods.Address(10);
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
      create_entry, [&](uint32_t out, uint32_t flags, uint32_t processor) {
        creates.push_back({out, flags, processor});
        return xa::XAudio2Create(out, flags, processor);
      });
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      master_entry, [&](uint32_t engine, uint32_t out, uint32_t channels, uint32_t rate,
                        uint32_t flags, uint32_t device, uint32_t effects) {
        // The engine and out addresses are not recorded; their effect is checked through the
        // globals below.
        masters.push_back({channels, rate, flags, device, effects});
        return xa::EngineCreateMasteringVoice(engine, out, channels, rate, flags, device, effects);
      });
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  ASSERT_EQ(creates.size(), 1u);
  // The global itself is passed as the out address, so the layer writes the new engine straight
  // into it.
  EXPECT_EQ(creates[0].out, kEngineWord);
  EXPECT_EQ(creates[0].flags, 0u);
  EXPECT_EQ(creates[0].processor, 0x20u);
  // Zero channels and zero rate ask XAudio2 for the device's own values. The start-up format's 2
  // channels are not passed on here.
  EXPECT_EQ(masters, (std::vector<std::vector<uint32_t>>{{0, 0, 0, 0, 0}}));

  const uint32_t engine = ReadU32(kEngineWord);
  const uint32_t master = ReadU32(kMasterWord);
  EXPECT_NE(engine, 0u);
  EXPECT_NE(master, 0u);
  EXPECT_EQ(ReadU32(master + 4), engine);  // the voice belongs to the engine
  EXPECT_EQ(ReadU32(kMasterFor3DWord), master);
  EXPECT_EQ(ReadU32(kSampleRateWord), 44100u);
  // The planted format has 2 channels, so a 6 can only have been read back from the mastering
  // voice's side.
  EXPECT_EQ(ReadU32(kChannelCountWord), 6u);  // the device's output
  const uint32_t matrix = ReadU32(kMatrixWord);
  ASSERT_NE(matrix, 0u);
  EXPECT_EQ(vdk::crt::MemSize(matrix), 12 * 4u);  // six outputs for two source channels
  // The 3D handle initialised for the device's mask (0x3F) and the speed of sound.
  EXPECT_EQ(ReadU32(kHandle + 0), 0x3Fu);
  EXPECT_EQ(ReadFloat(kHandle + 4), 343.5f);
  EXPECT_EQ(ReadU32(kHandle + 12), 0x58334441u);
  // The listener: front (0, 1, 0), top (0, 0, -1), at the origin, at rest, no cone.
  const std::vector<float> listener_want = {0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0};
  // Four vectors of three floats in the order front, top, position, velocity; the cone's address
  // follows at +48.
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(ReadFloat(kListener + 4 * i), listener_want[i]);
  EXPECT_EQ(ReadU32(kListener + 48), 0u);
  // The flat curve: (0, 1) and (1, 1).
  EXPECT_EQ(ReadU32(kCurve + 0), kCurvePoints);
  // Two points of 8 bytes each, a distance and a value. Both values are 1, so interpolating
  // between them gives 1 at every distance from 0 to 1.
  EXPECT_EQ(ReadU32(kCurve + 4), 2u);
  EXPECT_EQ(ReadFloat(kCurvePoints + 0), 0.0f);
  EXPECT_EQ(ReadFloat(kCurvePoints + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kCurvePoints + 8), 1.0f);
  EXPECT_EQ(ReadFloat(kCurvePoints + 12), 1.0f);
  EXPECT_EQ(xa::EngineCount(), 1u);
}

// The listener the start makes hears the emitter's pan 0 (at -x) on the left and pan 1 (at +x)
// on the right, as the speaker level laws place them: front left (output 0) against front right
// (output 1) of the device's 5.1 in the layer's calculation.
TEST_F(SoundBackendEngineTest, TheListenerHearsPanZeroOnTheLeftAndPanOneOnTheRight) {
  constexpr uint32_t kEmitter = 0x82650200;
  constexpr uint32_t kDsp = 0x82650300;
  constexpr uint32_t kMatrix = 0x82650400;
  // The calculation below uses the handle and the listener that this start fills in, so it has to
  // come first.
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  be::Emitter3DInit(GuestPtr<vdk::audio::X3DEmitterRecord>(kEmitter));
  // The emitter's channel count has to agree with the source count planted at +8 of the DSP
  // record.
  PlantU32(kEmitter + 60, 1);  // one channel
  struct Case {
    float pan;
    bool left;
  };
  // The inner values 0.1 and 0.9 show that the sides hold away from the ends too. A centred pan
  // has no place here, as the strict comparison needs one side to be louder.
  for (const Case c : {Case{0.0f, true}, Case{0.1f, true}, Case{1.0f, false}, Case{0.9f, false}}) {
    be::Emitter3DSetParameters(GuestPtr<vdk::audio::X3DEmitterRecord>(kEmitter), c.pan, 1.0f);
    // The caller supplies the matrix memory: 1 source by 6 outputs, 24 bytes of floats.
    PlantU32(kDsp + 0, kMatrix);
    PlantU32(kDsp + 8, 1);
    PlantU32(kDsp + 12, 6);
    vdk::audio::X3DAudioCalculate(
        be::kAudio3DHandle, be::kAudio3DListener, GuestPtr<vdk::audio::X3DEmitterRecord>(kEmitter),
        vdk::audio::kCalculateMatrix, GuestPtr<vdk::audio::X3DDspSettingsRecord>(kDsp));
    // With a single source channel, output n lies at 4 * n, so front left is at +0 and front right
    // at +4.
    const float front_left = ReadFloat(kMatrix + 0), front_right = ReadFloat(kMatrix + 4);
    EXPECT_EQ(front_left > front_right, c.left)
        << c.pan << ": " << front_left << " " << front_right;
  }
}

TEST_F(SoundBackendEngineTest, ReleaseLeavesNothingAndAFollowingStartMakesAllAnew) {
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  // Read before the release, which zeroes the word and with it the only way to the block.
  const uint32_t matrix = ReadU32(kMatrixWord);
  be::ReleaseAudioEngine();
  EXPECT_EQ(ReadU32(kEngineWord), 0u);
  EXPECT_EQ(ReadU32(kMasterWord), 0u);
  EXPECT_EQ(ReadU32(kMatrixWord), 0u);
  EXPECT_FALSE(IsLive(matrix));
  EXPECT_EQ(xa::EngineCount(), 0u);
  be::ReleaseAudioEngine();  // nothing left to release
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  EXPECT_NE(ReadU32(kEngineWord), 0u);
  EXPECT_NE(ReadU32(kMasterWord), 0u);
  EXPECT_EQ(xa::EngineCount(), 1u);
}

TEST_F(SoundBackendEngineTest, ASecondStartWithoutShutdownReleasesTheFirstEngine) {
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  // Kept because the second start overwrites the word. The check below asks about this address, so
  // it also relies on the new matrix lying elsewhere.
  const uint32_t first_matrix = ReadU32(kMatrixWord);
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  EXPECT_EQ(xa::EngineCount(), 1u);
  EXPECT_FALSE(IsLive(first_matrix));
  EXPECT_TRUE(IsLive(ReadU32(kMatrixWord)));
}

TEST_F(SoundBackendEngineTest, ARefusedEngineOrMasteringVoiceAnswersFalseWithNo3DState) {
  const uint32_t create_entry = vdk::own::kAudioMethods.Address(45);
  const uint32_t master_entry = vdk::own::kAudioMethods.Address(10);
  // The value is negative as an int32_t, which marks a failed HRESULT. The double writes nothing
  // through out, so the engine word has to read 0 without the layer's help.
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
      create_entry, [](uint32_t, uint32_t, uint32_t) { return int32_t(0x8007000E); });
  EXPECT_FALSE(be::kCreateAudioEngine(PlantStartFormat()));
  EXPECT_EQ(ReadU32(kEngineWord), 0u);
  EXPECT_EQ(ReadU32(kMasterWord), 0u);
  EXPECT_EQ(ReadU32(kMatrixWord), 0u);

  // Creation works again from here on, so that the second half gets as far as the mastering voice.
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
      create_entry, [](uint32_t out, uint32_t flags, uint32_t processor) {
        return xa::XAudio2Create(out, flags, processor);
      });
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      master_entry, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        return int32_t(0x88960001);
      });
  EXPECT_FALSE(be::kCreateAudioEngine(PlantStartFormat()));
  EXPECT_NE(ReadU32(kEngineWord), 0u);  // the engine stays until the release
  EXPECT_EQ(ReadU32(kMasterWord), 0u);
  EXPECT_EQ(ReadU32(kMatrixWord), 0u);
  // Rate and channel count are read from the mastering voice, so without one they stay 0.
  EXPECT_EQ(ReadU32(kChannelCountWord), 0u);
  EXPECT_EQ(ReadU32(kSampleRateWord), 0u);
  // Releases an engine that has neither a mastering voice nor a matrix.
  be::ReleaseAudioEngine();
  EXPECT_EQ(ReadU32(kEngineWord), 0u);
  EXPECT_EQ(xa::EngineCount(), 0u);
}

TEST_F(SoundBackendEngineTest, ASpeedOfSoundTheLayerRefusesLeavesThe3DHandleUnset) {
  // Replaces the 343.5 from SetUp and must precede the start, which reads the word.
  PlantFloat(kSpeedOfSound, 0.0f);
  // The start still answers true: a failed 3D initialisation does not show in its result, only in
  // the handle.
  ASSERT_TRUE(be::kCreateAudioEngine(PlantStartFormat()));
  // The word at +12 is nonzero after a successful initialisation, so 0 here tells that the handle
  // was not filled in.
  EXPECT_EQ(ReadU32(kHandle + 12), 0u);
  EXPECT_EQ(ReadU32(kChannelCountWord), 6u);
}

}  // namespace
