// The sound voice: construction with and without a source voice, deletion through its table,
// pause keeping the position, the playing and paused answers, volume and ratio, 3D and
// submission, on the audio layer and on a recording source voice.
#include <cmath>

#include <gtest/gtest.h>

#include "game/sound_backend_voice_fixture.h"

namespace {

namespace sb = tavo::sound::backend;
using tavo::test::MethodCall;
using SoundBackendSoundVoiceTest = tavo::test::SoundBackendVoiceTest;
using SoundBackendSoundVoiceOnLayerTest = tavo::test::SoundBackendLayerTest;

constexpr uint32_t kFormat = 0x82622000;

vdk::GuestPtr<sb::SoundVoice> VoiceAt(uint32_t address) {
  return vdk::GuestPtr<sb::SoundVoice>(address);
}

TEST_F(SoundBackendSoundVoiceOnLayerTest, ConstructionMakesAValidVoiceForTheFormat) {
  PlantPcmFormat(kFormat, 1, 44100);
  const uint32_t voice = sb::SoundVoiceCreate(kFormat, 0);
  ASSERT_NE(voice, 0u);
  EXPECT_EQ(live_blocks_, 1);
  EXPECT_NE(ReadU32(voice + 12), 0u);
  EXPECT_EQ(ReadU32(voice + 4), 0u);
  EXPECT_EQ(ReadU32(voice + 8), 0u);
  EXPECT_EQ(ReadU32(voice + 116), 1u);
  EXPECT_EQ(ReadU8(voice + 120), 0);
  EXPECT_EQ(ReadFloat(voice + 16 + 8), 1.0f);  // the emitter's defaults: facing +y
  EXPECT_EQ(sb::SoundVoiceGetIfValid(VoiceAt(voice)), voice);
  // Slots 1 and 2 answer through the voice's table.
  EXPECT_FALSE(sb::kSoundVoiceIsPlayingMethod(voice));
  EXPECT_EQ(sb::kSoundVoiceIsPausedMethod(voice), 0);
  // Slot 0 with flags 1: the source voice destroyed, the block freed.
  EXPECT_EQ(sb::kSoundVoiceDeleteMethod(voice, 1u), voice);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendSoundVoiceOnLayerTest,
       DeletingWithoutFlagsDestroysTheSourceVoiceAndKeepsTheBlock) {
  PlantPcmFormat(kFormat, 2, 48000);
  const uint32_t voice = sb::SoundVoiceCreate(kFormat, 2);
  ASSERT_NE(ReadU32(voice + 12), 0u);
  EXPECT_EQ(sb::kSoundVoiceDeleteMethod(voice, 0u), voice);
  EXPECT_EQ(ReadU32(voice + 12), 0u);
  EXPECT_EQ(live_blocks_, 1);
  // What remains is the base: its table's slot 0 frees the block.
  EXPECT_EQ(sb::kSoundVoiceDeleteMethod(voice, 1u), voice);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendSoundVoiceTest, WithoutAnEngineOrAFormatTheVoiceIsNotValidAndDoesNothing) {
  PlantU16(kFormat + 2, 2);
  for (const uint32_t format : {kFormat, 0u}) {
    const uint32_t voice = sb::SoundVoiceCreate(format, 0);
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(ReadU32(voice + 12), 0u);
    EXPECT_EQ(sb::SoundVoiceGetIfValid(VoiceAt(voice)), 0u);
    EXPECT_FALSE(sb::SoundVoicePlay(VoiceAt(voice)));
    EXPECT_FALSE(sb::SoundVoiceStop(VoiceAt(voice)));
    EXPECT_FALSE(sb::SoundVoiceSubmit(VoiceAt(voice), 0x40000000, 64, false, 0));
    EXPECT_EQ(sb::SoundVoiceGetSamplesPlayed(VoiceAt(voice)), 0u);
    EXPECT_TRUE(sb::SoundVoiceApply3D(VoiceAt(voice), 0.5f, 1.0f));
    sb::kSoundVoiceDeleteMethod(voice, 1u);
  }
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendSoundVoiceTest, NoMemoryForTheVoiceGivesNone) {
  RefuseAllocationsAfter(0);
  EXPECT_EQ(sb::SoundVoiceCreate(kFormat, 0), 0u);
}

// A sound voice whose source voice is the recording object.
class SoundBackendRecordedVoiceTest : public SoundBackendSoundVoiceTest {
 protected:
  void SetUp() override {
    SoundBackendSoundVoiceTest::SetUp();
    PlantU16(kFormat + 2, 1);
    voice_ = sb::SoundVoiceCreate(kFormat, 0);
    ASSERT_NE(voice_, 0u);
    PlantU32(voice_ + 12, kRecordingVoice);
  }
  void TearDown() override {
    PlantU32(voice_ + 12, 0);
    sb::kSoundVoiceDeleteMethod(voice_, 1u);
    SoundBackendSoundVoiceTest::TearDown();
  }
  uint32_t voice_ = 0;
};

TEST_F(SoundBackendRecordedVoiceTest, RatioThenVolumeAndTheKeepValueLeavesTheRatio) {
  ASSERT_TRUE(sb::SoundVoiceSetVolumeAndRatio(VoiceAt(voice_), -6.0f, 1.25f));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{26, 12}));
  EXPECT_EQ(Calls()[0].f1, 1.25);
  EXPECT_EQ(static_cast<float>(Calls()[1].f1),
            static_cast<float>(std::pow(10.0, static_cast<double>(-6.0f * 0.05f))));
  ClearCalls();
  ASSERT_TRUE(sb::SoundVoiceSetVolumeAndRatio(VoiceAt(voice_), 0.0f, 0.0f));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{12}));
  ClearCalls();
  results_[26] = static_cast<int32_t>(0x80070057);
  EXPECT_FALSE(sb::SoundVoiceSetVolumeAndRatio(VoiceAt(voice_), 0.0f, 1.5f));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{26}));  // the volume is left as it was
  ClearCalls();
  results_[26] = 0;
  results_[12] = static_cast<int32_t>(0x80070057);
  EXPECT_FALSE(sb::SoundVoiceSetVolumeAndRatio(VoiceAt(voice_), 0.0f, 1.5f));
}

TEST_F(SoundBackendRecordedVoiceTest, PauseStoresTheByteThenStopsOrPlays) {
  EXPECT_TRUE(sb::SoundVoiceSetPaused(VoiceAt(voice_), true));
  EXPECT_EQ(ReadU8(voice_ + 120), 1);
  EXPECT_EQ(sb::kSoundVoiceIsPausedMethod(voice_), 1);
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{20}));
  ClearCalls();
  EXPECT_TRUE(sb::SoundVoiceSetPaused(VoiceAt(voice_), false));
  EXPECT_EQ(ReadU8(voice_ + 120), 0);
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{20, 19}));  // stopped and started again
  ClearCalls();
  results_[20] = static_cast<int32_t>(0x88960001);
  EXPECT_FALSE(sb::SoundVoiceSetPaused(VoiceAt(voice_), true));
  EXPECT_EQ(ReadU8(voice_ + 120), 1);  // stored first, whatever the call answers
}

TEST_F(SoundBackendRecordedVoiceTest,
       SamplesPlayedIsTheLowWordAndApply3DAnswersTrueWhenTheMatrixFails) {
  on_call_ = [this](const MethodCall& call) {
    if (call.slot == 25) PlantU64(call.r[1] + 8, 0x123456789ull);
  };
  EXPECT_EQ(sb::SoundVoiceGetSamplesPlayed(VoiceAt(voice_)), 0x23456789u);
  *sb::kOutputChannelCount = 6;
  *sb::kAudio3DMatrix = 0x82625000;
  results_[16] = static_cast<int32_t>(0x80070057);
  ClearCalls();
  EXPECT_TRUE(sb::SoundVoiceApply3D(VoiceAt(voice_), 0.25f, 0.75f));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{16}));
  EXPECT_EQ(Calls()[0].r[2], 1u);  // the voice's channel count
  EXPECT_TRUE(sb::SoundVoiceAnswerTrue(VoiceAt(voice_)));
}

TEST_F(SoundBackendRecordedVoiceTest, AnUnchangedPositionKeepsTheMatrixTheVoiceHas) {
  *sb::kOutputChannelCount = 6;
  *sb::kAudio3DMatrix = 0x82625000;
  struct Step {
    float pan, fader;
    bool sets_matrix;
  };
  // The first placement always sets the matrix, even at the emitter's initial position (the
  // origin, from fader 0.5); the same pan and fader again set nothing; any change sets it.
  const Step steps[] = {{0.0f, 0.5f, true},    {0.0f, 0.5f, false}, {0.25f, 0.75f, true},
                        {0.25f, 0.75f, false}, {0.5f, 0.75f, true}, {0.5f, 0.25f, true},
                        {0.5f, 0.25f, false}};
  for (const Step& step : steps) {
    ClearCalls();
    EXPECT_TRUE(sb::SoundVoiceApply3D(VoiceAt(voice_), step.pan, step.fader));
    EXPECT_EQ(Slots(), step.sets_matrix ? std::vector<uint32_t>{16} : std::vector<uint32_t>{})
        << step.pan << " " << step.fader;
  }
}

TEST_F(SoundBackendRecordedVoiceTest, SubmitPassesItsArgumentsThrough) {
  uint32_t record[9] = {};
  on_call_ = [&](const MethodCall& call) {
    if (call.slot == 21)
      for (uint32_t i = 0; i < 9; ++i)
        record[i] = ReadU32(call.r[1] + 4 * i);
  };
  EXPECT_TRUE(sb::SoundVoiceSubmit(VoiceAt(voice_), 0x40008000, 1000, true, 0));
  EXPECT_EQ(record[1], 1000u);
  EXPECT_EQ(record[2], 0x40008000u);
  EXPECT_EQ(record[7], 255u);
  EXPECT_EQ(record[0], 0x40u);
}

// On the layer: a paused voice keeps its position; playing again goes on from it.
TEST_F(SoundBackendSoundVoiceOnLayerTest, PauseKeepsThePositionAndTheQueuedBuffer) {
  PlantPcmFormat(kFormat, 1, 48000);
  for (uint32_t i = 0; i < 4096; ++i)
    PlantU16(kData + 2 * i, 0x2000);
  const uint32_t voice = sb::SoundVoiceCreate(kFormat, 0);
  ASSERT_NE(sb::SoundVoiceGetIfValid(VoiceAt(voice)), 0u);
  ASSERT_TRUE(sb::SoundVoiceSubmit(VoiceAt(voice), kData, 8192, false, 0));
  ASSERT_TRUE(sb::SoundVoicePlay(VoiceAt(voice)));
  RunPasses(2);
  const uint32_t before = sb::SoundVoiceGetSamplesPlayed(VoiceAt(voice));
  EXPECT_EQ(before, 512u);
  ASSERT_TRUE(sb::SoundVoiceSetPaused(VoiceAt(voice), true));
  RunPasses(3);
  EXPECT_EQ(sb::SoundVoiceGetSamplesPlayed(VoiceAt(voice)), before);
  EXPECT_TRUE(sb::kSoundVoiceIsPlayingMethod(voice));  // its buffer is still queued
  ASSERT_TRUE(sb::SoundVoiceSetPaused(VoiceAt(voice), false));
  RunPasses(1);
  EXPECT_EQ(sb::SoundVoiceGetSamplesPlayed(VoiceAt(voice)), before + 256);
  RunPasses(20);  // the buffer's 4096 frames end
  EXPECT_FALSE(sb::kSoundVoiceIsPlayingMethod(voice));
  sb::kSoundVoiceDeleteMethod(voice, 1u);
}

// On the layer: the volume in decibels scales what is heard; a looping buffer keeps playing.
TEST_F(SoundBackendSoundVoiceOnLayerTest, VolumeScalesTheOutputAndALoopDoesNotEnd) {
  PlantPcmFormat(kFormat, 1, 48000);
  for (uint32_t i = 0; i < 256; ++i)
    PlantU16(kData + 2 * i, 0x4000);  // 0.5
  const uint32_t voice = sb::SoundVoiceCreate(kFormat, 0);
  ASSERT_TRUE(sb::SoundVoiceSubmit(VoiceAt(voice), kData, 512, true, 0));
  ASSERT_TRUE(sb::SoundVoiceSetVolumeAndRatio(VoiceAt(voice), -6.0f, 0.0f));
  ASSERT_TRUE(sb::SoundVoicePlay(VoiceAt(voice)));
  RunPasses(4);
  const std::vector<float> out = Captured();
  ASSERT_GE(out.size(), 2u * 256 * 4);
  const float expected = 0.5f * static_cast<float>(std::pow(10.0, -0.3));
  for (size_t i = out.size() - 512; i < out.size(); ++i)
    ASSERT_NEAR(out[i], expected, 1e-5f) << i;
  EXPECT_TRUE(sb::kSoundVoiceIsPlayingMethod(voice));
  sb::kSoundVoiceDeleteMethod(voice, 1u);
}

}  // namespace
