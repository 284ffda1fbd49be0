// The 3D emitter: its defaults, the position a pan and a fader give (against the formula in
// single precision), and the matrix its calculation applies to a voice, on a recording voice and
// on the audio layer.
#include <cmath>

#include <gtest/gtest.h>

#include "game/sound_backend_voice_fixture.h"

namespace {

namespace sb = tavo::sound::backend;
using tavo::test::MethodCall;
using SoundBackendEmitterTest = tavo::test::SoundBackendVoiceTest;
using SoundBackendEmitterOnLayerTest = tavo::test::SoundBackendLayerTest;

constexpr uint32_t kEmitter = 0x82624000;
const vdk::GuestPtr<vdk::audio::X3DEmitterRecord> kEmitterPtr{kEmitter};

// The position the pan and fader give: angle pan x pi, radius 2 x |fader - 0.5|, the sine's sign
// turned for a fader below the centre; every step rounded to single precision.
struct Position {
  float x, y, z;
};
Position Expected(float pan, float fader) {
  const float angle = static_cast<float>(static_cast<double>(pan) * 3.14159265f);
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  float d = static_cast<float>(static_cast<double>(fader) - 0.5);
  if (fader < 0.5f) {
    d = static_cast<float>(0.5 - static_cast<double>(fader));
    s = -s;
  }
  const float r = static_cast<float>(2.0 * d);
  return {static_cast<float>(-(static_cast<double>(c) * r)),
          static_cast<float>(static_cast<double>(s) * r), 0.0f};
}

Position Read(const SoundBackendEmitterTest& test) {
  (void)test;
  return {kEmitterPtr->position.x, kEmitterPtr->position.y, kEmitterPtr->position.z};
}

TEST_F(SoundBackendEmitterTest, InitClearsTheRecordAndSetsOrientationCurveAndAPositiveScaler) {
  for (uint32_t i = 0; i < 100; ++i)
    PlantU8(kEmitter + i, 0xCC);
  sb::Emitter3DInit(kEmitterPtr);
  const std::vector<std::pair<uint32_t, float>> floats = {
      {4, 0.0f},  {8, 1.0f},  {12, 0.0f},  // front
      {16, 0.0f}, {20, 0.0f},              // top, then its up component: the listener's
  };
  for (const auto& [offset, value] : floats)
    EXPECT_EQ(ReadFloat(kEmitter + offset), value);
  EXPECT_EQ(ReadU32(kEmitter + 24), ReadU32(sb::kAudio3DUp.address()));
  EXPECT_EQ(std::fabs(ReadFloat(kEmitter + 24)), 1.0f);
  EXPECT_EQ(ReadU32(kEmitter + 72), sb::kFlatDistanceCurve.address());
  EXPECT_GT(ReadFloat(kEmitter + 92), 0.0f);  // the layer refuses a scaler of 0 or below
  for (uint32_t offset = 28; offset < 100; offset += 4) {
    if (offset == 72 || offset == 92) continue;
    EXPECT_EQ(ReadU32(kEmitter + offset), 0u) << offset;
  }
  EXPECT_EQ(ReadU32(kEmitter + 0), 0u);
}

TEST_F(SoundBackendEmitterTest, PanTurnsAndFaderSetsTheRadiusAsTheFormulaSays) {
  const float pans[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.9f};
  const float faders[] = {0.0f, 0.2f, 0.5f, 0.8f, 1.0f, 0.49f, 0.51f};
  sb::Emitter3DInit(kEmitterPtr);
  for (const float pan : pans) {
    for (const float fader : faders) {
      sb::Emitter3DSetParameters(kEmitterPtr, pan, fader);
      const Position got = Read(*this), want = Expected(pan, fader);
      EXPECT_EQ(got.x, want.x) << pan << " " << fader;
      EXPECT_EQ(got.y, want.y) << pan << " " << fader;
      EXPECT_EQ(ReadU32(kEmitter + 36), 0u);  // the third coordinate: the image's 0.0
    }
  }
}

TEST_F(SoundBackendEmitterTest, CentreFaderIsOnTheListenerAndMirroredFadersDifferInTheSecondSign) {
  sb::Emitter3DInit(kEmitterPtr);
  for (const float pan : {0.0f, 0.3f, 0.5f, 1.0f}) {
    sb::Emitter3DSetParameters(kEmitterPtr, pan, 0.5f);
    EXPECT_EQ(std::fabs(ReadFloat(kEmitter + 28)), 0.0f);
    EXPECT_EQ(std::fabs(ReadFloat(kEmitter + 32)), 0.0f);
    for (const float offset : {0.125f, 0.25f, 0.5f}) {
      sb::Emitter3DSetParameters(kEmitterPtr, pan, 0.5f + offset);
      const Position front = Read(*this);
      sb::Emitter3DSetParameters(kEmitterPtr, pan, 0.5f - offset);
      const Position back = Read(*this);
      EXPECT_EQ(front.x, back.x);
      EXPECT_EQ(front.y, -back.y);
    }
  }
  // Pan at the centre and fader at the front end: straight ahead, radius 1.
  sb::Emitter3DSetParameters(kEmitterPtr, 0.5f, 1.0f);
  EXPECT_NEAR(ReadFloat(kEmitter + 28), 0.0f, 1e-6f);
  EXPECT_EQ(ReadFloat(kEmitter + 32), 1.0f);
}

// The centre is the image's word at 0x820056A8: with 0.25 planted, a fader of 0.25 puts the
// emitter on the listener and 0.75 gives radius 1.
TEST_F(SoundBackendEmitterTest, TheFaderCentreIsTheImagesWord) {
  PlantFloat(kCentreWord, 0.25f);
  sb::Emitter3DInit(kEmitterPtr);
  sb::Emitter3DSetParameters(kEmitterPtr, 0.5f, 0.25f);
  EXPECT_EQ(std::fabs(ReadFloat(kEmitter + 32)), 0.0f);
  sb::Emitter3DSetParameters(kEmitterPtr, 0.5f, 0.75f);
  EXPECT_EQ(ReadFloat(kEmitter + 32), 1.0f);
  sb::Emitter3DSetParameters(kEmitterPtr, 0.5f, 0.0f);  // below: behind, radius 0.5
  EXPECT_EQ(ReadFloat(kEmitter + 32), -0.5f);
}

TEST_F(SoundBackendEmitterTest, ApplyGivesTheMatrixToTheMasteringVoiceWithTheOutputCount) {
  *sb::kOutputChannelCount = 6;
  *sb::kAudio3DMatrix = 0x82625000;
  *sb::kMasteringVoiceFor3D = 0x82626000;
  sb::Emitter3DInit(kEmitterPtr);
  PlantU32(kEmitter + 68, 0x82627000);  // azimuths left as they are for one channel
  ASSERT_TRUE(sb::Emitter3DApply(kEmitterPtr, kRecordingVoice, 1));
  ASSERT_EQ(Calls().size(), 1u);
  const MethodCall call = Calls()[0];
  EXPECT_EQ(call.slot, 16u);
  EXPECT_EQ(call.r[0], kRecordingVoice);
  EXPECT_EQ(call.r[1], 0x82626000u);
  EXPECT_EQ(call.r[2], 1u);
  EXPECT_EQ(call.r[3], 6u);
  EXPECT_EQ(call.r[4], 0x82625000u);
  EXPECT_EQ(call.r[5], 0u);
  EXPECT_EQ(ReadU32(kEmitter + 60), 1u);
  EXPECT_EQ(ReadU32(kEmitter + 68), 0x82627000u);

  ASSERT_TRUE(sb::Emitter3DApply(kEmitterPtr, kRecordingVoice, 2));
  EXPECT_EQ(ReadU32(kEmitter + 60), 2u);
  const uint32_t azimuths = ReadU32(kEmitter + 68);
  ASSERT_NE(azimuths, 0x82627000u);
  EXPECT_NEAR(ReadFloat(azimuths), 11.0 * M_PI / 6.0, 1e-5);  // left: 330 degrees
  EXPECT_NEAR(ReadFloat(azimuths + 4), M_PI / 6.0, 1e-5);     // right: 30 degrees

  results_[16] = static_cast<int32_t>(0x80070057);
  EXPECT_FALSE(sb::Emitter3DApply(kEmitterPtr, kRecordingVoice, 1));
}

// The shared matrix holds two source channels' coefficients for each output: a voice of more
// channels would have the calculation write past it, so none is made.
TEST_F(SoundBackendEmitterTest, MoreThanTwoChannelsOrNoVoiceIsRefusedWithoutTouchingTheMatrix) {
  *sb::kOutputChannelCount = 6;
  *sb::kAudio3DMatrix = 0x82625000;
  for (uint32_t i = 0; i < 64; ++i)
    PlantU32(0x82625000 + 4 * i, 0x7F7F7F7F);
  sb::Emitter3DInit(kEmitterPtr);
  for (const uint32_t channels : {0u, 3u, 6u, 0x10001u})
    EXPECT_FALSE(sb::Emitter3DApply(kEmitterPtr, kRecordingVoice, channels)) << channels;
  EXPECT_FALSE(sb::Emitter3DApply(kEmitterPtr, 0, 1));
  EXPECT_TRUE(Calls().empty());
  for (uint32_t i = 0; i < 64; ++i)
    ASSERT_EQ(ReadU32(0x82625000 + 4 * i), 0x7F7F7F7Fu);
}

// On the layer: the matrix of a mono voice placed in front, behind, left and right on 5.1
// (front left, front right, centre, LFE, back left, back right), with the LFE redirect asked.
TEST_F(SoundBackendEmitterOnLayerTest, PlacementsGiveTheLayersMatrixOnTheVoice) {
  const uint32_t format = PlantPcmFormat(0x82622000, 1, 48000);
  const uint32_t voice = sb::CreateSoundSourceVoice(format, 0);
  ASSERT_NE(voice, 0u);
  sb::Emitter3DInit(kEmitterPtr);
  struct Case {
    float pan, fader;
    std::vector<int> loud;  // outputs above 0.5 (besides the LFE)
  };
  const Case cases[] = {
      {0.5f, 1.0f, {2}},     // in front: the centre
      {0.5f, 0.0f, {4, 5}},  // behind: both backs
  };
  for (const Case& c : cases) {
    sb::Emitter3DSetParameters(kEmitterPtr, c.pan, c.fader);
    ASSERT_TRUE(sb::Emitter3DApply(kEmitterPtr, voice, 1));
    for (int out = 0; out < 6; ++out) {
      if (out == 3) continue;
      const float level = ReadFloat(matrix_ + 4 * out);
      const bool loud = std::find(c.loud.begin(), c.loud.end(), out) != c.loud.end();
      EXPECT_EQ(level > 0.5f, loud) << c.pan << " " << c.fader << " output " << out;
    }
    EXPECT_GT(ReadFloat(matrix_ + 4 * 3), 0.0f);  // the LFE redirect was asked for
  }
  // Pan 0 and pan 1 are on opposite sides of the listener, mirroring each other.
  sb::Emitter3DSetParameters(kEmitterPtr, 0.0f, 1.0f);
  ASSERT_TRUE(sb::Emitter3DApply(kEmitterPtr, voice, 1));
  const float first[6] = {ReadFloat(matrix_),      ReadFloat(matrix_ + 4),
                          ReadFloat(matrix_ + 8),  ReadFloat(matrix_ + 12),
                          ReadFloat(matrix_ + 16), ReadFloat(matrix_ + 20)};
  sb::Emitter3DSetParameters(kEmitterPtr, 1.0f, 1.0f);
  ASSERT_TRUE(sb::Emitter3DApply(kEmitterPtr, voice, 1));
  EXPECT_NEAR(ReadFloat(matrix_), first[1], 1e-4f);
  EXPECT_NEAR(ReadFloat(matrix_ + 4), first[0], 1e-4f);
  EXPECT_NEAR(ReadFloat(matrix_ + 16), first[5], 1e-4f);
  EXPECT_NEAR(ReadFloat(matrix_ + 20), first[4], 1e-4f);
  // One side is heard, the other hardly.
  const float left = first[0] + first[4], right = first[1] + first[5];
  EXPECT_GT(std::fabs(left - right), 0.5f);
  sb::VoiceDestroy(voice);
}

// The same pan gives matching speaker levels and 3D positions only when the listener's top is
// (0, 0, -1): its right is top x front = (1, 0, 0), and pan 0 (x = -r) is heard on the left, as
// the balance law puts it (left front 1, right front 0). With +1 the sides swap.
TEST_F(SoundBackendEmitterOnLayerTest, PanZeroIsHeardOnTheSideTheBalanceLawGivesIt) {
  const uint32_t format = PlantPcmFormat(0x82622000, 1, 48000);
  const uint32_t voice = sb::CreateSoundSourceVoice(format, 0);
  ASSERT_NE(voice, 0u);
  sb::Emitter3DInit(kEmitterPtr);
  constexpr uint32_t kLevels = 0x82628000;
  const sb::SpeakerLevelOutputs levels{
      vdk::GuestPtr<vdk::be_f32>(kLevels), vdk::GuestPtr<vdk::be_f32>(kLevels + 4),
      vdk::GuestPtr<vdk::be_f32>(kLevels + 8), vdk::GuestPtr<vdk::be_f32>(kLevels + 12),
      vdk::GuestPtr<vdk::be_f32>(kLevels + 16)};
  struct Case {
    float top;
    bool left_louder;
  };
  for (const Case c : {Case{-1.0f, true}, Case{1.0f, false}}) {
    sb::kAudio3DListener->orient_top.z = c.top;
    for (const float pan : {0.0f, 1.0f}) {
      sb::Emitter3DSetParameters(kEmitterPtr, pan, 1.0f);
      ASSERT_TRUE(sb::Emitter3DApply(kEmitterPtr, voice, 1));
      const float left = ReadFloat(matrix_) + ReadFloat(matrix_ + 16);
      const float right = ReadFloat(matrix_ + 4) + ReadFloat(matrix_ + 20);
      sb::StereoBalanceLevels(0, 0, pan, levels);
      const bool law_left = ReadFloat(kLevels) > ReadFloat(kLevels + 4);
      EXPECT_EQ(left > right, pan == 0.0f ? c.left_louder : !c.left_louder) << c.top << " " << pan;
      EXPECT_EQ((left > right) == law_left, c.top < 0.0f) << c.top << " " << pan;
    }
  }
  sb::VoiceDestroy(voice);
}

}  // namespace
