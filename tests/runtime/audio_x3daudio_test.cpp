// 3D audio: handles for speaker masks, and output matrices for listener and emitter records planted
// in guest memory, checked against matrices worked out by hand from the pan law (x3daudio.h).
#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/x3daudio.h>

#include "support/guest_test.h"

namespace {

namespace audio = vdk::audio;

constexpr uint32_t kHandle = 0x82600000;
constexpr uint32_t kListener = 0x82600100;
constexpr uint32_t kEmitter = 0x82600200;
constexpr uint32_t kDsp = 0x82600300;
constexpr uint32_t kMatrix = 0x82600400;
constexpr uint32_t kCurve = 0x82600500;
constexpr uint32_t kCurvePoints = 0x82600510;
constexpr uint32_t kAzimuths = 0x82600600;
constexpr uint32_t kFlags = 0x20021;  // matrix, Doppler, redirect to LFE
constexpr float kSentinel = 9.0f;

// Hand-worked gains: cos and sin of 22.5, 16.875 degrees; 1/sqrt(2), 1/sqrt(5).
constexpr float kCos225 = 0.9238795f, kSin225 = 0.3826834f;
constexpr float kCos16875 = 0.9569404f, kSin16875 = 0.2902847f;
constexpr float kHalfPower = 0.7071068f;
constexpr float kFifthPower = 0.4472136f;

class X3DAudioTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The listener as the sound engine sets it: facing +y, top +z, at the origin.
    PlantVector(kListener + 0, 0, 1, 0);
    PlantVector(kListener + 12, 0, 0, 1);
    // The emitter's defaults: the listener's orientation, a flat curve, scaler 1.
    PlantVector(kEmitter + 4, 0, 1, 0);
    PlantVector(kEmitter + 16, 0, 0, 1);
    PlantU32(kEmitter + 60, 1);
    PlantFlatCurve();
    PlantU32(kEmitter + 72, kCurve);
    PlantFloat(kEmitter + 92, 1.0f);
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  void PlantFlatCurve() {
    PlantU32(kCurve, kCurvePoints);
    PlantU32(kCurve + 4, 2);
    PlantFloat(kCurvePoints + 0, 0.0f);
    PlantFloat(kCurvePoints + 4, 1.0f);
    PlantFloat(kCurvePoints + 8, 1.0f);
    PlantFloat(kCurvePoints + 12, 1.0f);
  }
  void Initialize(uint32_t mask) {
    ASSERT_EQ(
        audio::X3DAudioInitialize(mask, 343.5f, vdk::GuestPtr<audio::X3DHandleRecord>(kHandle)), 0);
  }
  // Plants the settings for sources x outputs and fills the matrix with the sentinel.
  void PlantDsp(uint32_t sources, uint32_t outputs) {
    PlantU32(kDsp + 0, kMatrix);
    PlantU32(kDsp + 8, sources);
    PlantU32(kDsp + 12, outputs);
    for (uint32_t i = 0; i < sources * outputs; ++i)
      PlantFloat(kMatrix + 4 * i, kSentinel);
  }
  void Calculate(uint32_t flags = kFlags) {
    audio::X3DAudioCalculate(vdk::GuestPtr<audio::X3DHandleRecord>(kHandle),
                             vdk::GuestPtr<audio::X3DListenerRecord>(kListener),
                             vdk::GuestPtr<audio::X3DEmitterRecord>(kEmitter), flags,
                             vdk::GuestPtr<audio::X3DDspSettingsRecord>(kDsp));
  }
  std::vector<float> Matrix(uint32_t count) const {
    std::vector<float> m(count);
    for (uint32_t i = 0; i < count; ++i)
      m[i] = ReadFloat(kMatrix + 4 * i);
    return m;
  }
  void ExpectMatrix(const std::vector<float>& expected) const {
    const std::vector<float> m = Matrix(static_cast<uint32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(m[i], expected[i], 2e-6) << "element " << i;
    }
  }
};

struct MonoCase {
  const char* what;
  uint32_t mask;
  float x, y, z;
  std::vector<float> matrix;  // one source: one coefficient per output channel
};

TEST_F(X3DAudioTest, MonoEmittersAroundTheListener) {
  // Outputs of 5.1: FL FR C LFE BL BR. The listener's right is -x (top x front), its left +x.
  const MonoCase cases[] = {
      {"front: the centre alone", audio::kSpeakers51, 0, 2, 0, {0, 0, 1, 1, 0, 0}},
      // 90 degrees, between FR (30) and BR (110): t = 60/80 = 0.75.
      {"right", audio::kSpeakers51, -1, 0, 0, {0, kSin225, 0, 1, 0, kCos225}},
      // 270 degrees, between BL (250) and FL (330): t = 20/80 = 0.25.
      {"left", audio::kSpeakers51, 1, 0, 0, {kSin225, 0, 0, 1, kCos225, 0}},
      // 180 degrees, halfway between BR and BL.
      {"behind", audio::kSpeakers51, 0, -3, 0, {0, 0, 0, 1, kHalfPower, kHalfPower}},
      // 45 degrees, between FR and BR: t = 15/80 = 0.1875, a turn of 16.875 degrees.
      {"front right", audio::kSpeakers51, -1, 1, 0, {0, kCos16875, 0, 1, 0, kSin16875}},
      // 315 degrees, between BL and FL: t = 65/80 = 0.8125, a turn of 73.125 degrees.
      {"front left", audio::kSpeakers51, 1, 1, 0, {kCos16875, 0, 0, 1, kSin16875, 0}},
      {"on the listener: even power",
       audio::kSpeakers51,
       0,
       0,
       0,
       {kFifthPower, kFifthPower, kFifthPower, 1, kFifthPower, kFifthPower}},
      // Stereo: p = (1 + sin azimuth) / 2, left cos(p 90), right sin(p 90).
      {"stereo right", 0x3, -1, 0, 0, {0, 1}},
      {"stereo left", 0x3, 1, 0, 0, {1, 0}},
      {"stereo front", 0x3, 0, 1, 0, {kHalfPower, kHalfPower}},
      {"stereo behind mirrors to the front", 0x3, 0, -1, 0, {kHalfPower, kHalfPower}},
      // 30 degrees right: sin = 0.5, p = 0.75.
      {"stereo 30 degrees right", 0x3, -0.5f, 0.8660254f, 0, {kSin225, kCos225}},
      {"stereo on the listener", 0x3, 0, 0, 0, {kHalfPower, kHalfPower}},
      {"one speaker takes everything", audio::kSpeakerFrontCenter, -1, -1, 0, {1}},
      // 2.1: outputs FL FR LFE in mask order.
      {"stereo with LFE", 0xB, -1, 0, 0, {0, 1, 1}},
      // 3.0 (FL FR C) pans by the lateral law: the centre takes no positioned sound.
      {"front three, ahead", 0x7, 0, 2, 0, {kHalfPower, kHalfPower, 0}},
      // Quad (FL FR BL BR) has no speaker at 0 degrees: ahead is halfway between FL (330) and
      // FR (30), a pair that wraps through 0.
      {"quad ahead", 0x33, 0, 2, 0, {kHalfPower, kHalfPower, 0, 0}},
      // 10 degrees right: 40 of the 60 degrees from FL to FR, a turn of 60 degrees.
      {"quad 10 degrees right", 0x33, -0.17364818f, 0.98480775f, 0, {0.5f, 0.8660254f, 0, 0}},
      // 350 degrees: 20 of the 60, a turn of 30 degrees.
      {"quad 10 degrees left", 0x33, 0.17364818f, 0.98480775f, 0, {0.8660254f, 0.5f, 0, 0}},
  };
  for (const MonoCase& c : cases) {
    SCOPED_TRACE(c.what);
    Initialize(c.mask);
    PlantDsp(1, static_cast<uint32_t>(c.matrix.size()));
    PlantVector(kEmitter + 28, c.x, c.y, c.z);
    Calculate();
    ExpectMatrix(c.matrix);
  }
}

// Emitters placed as the sound engine places them: at (-cos a x r, sin a x r, 0) for a pan angle a
// and a radius r, the second coordinate negated for a fader below its centre (behind).
TEST_F(X3DAudioTest, EmittersOnTheEnginesPanCircle) {
  struct Case {
    const char* what;
    double angle_degrees;
    bool behind;
    std::vector<float> matrix;  // FL FR C LFE BL BR
  };
  // 30 degrees right of the front; mirrored behind it is 150 degrees, 40 of the 140 degrees from
  // BR (110) to BL (250): a turn of 2/7 of a quarter, pi/7.
  constexpr float kCosSeventh = 0.9009689f, kSinSeventh = 0.4338837f;
  const Case cases[] = {
      {"pan 60: on the front right speaker", 60, false, {0, 1, 0, 1, 0, 0}},
      {"pan 60 behind: mostly back right", 60, true, {0, 0, 0, 1, kSinSeventh, kCosSeventh}},
      {"pan 120: on the front left speaker", 120, false, {1, 0, 0, 1, 0, 0}},
      {"pan 120 behind: mostly back left", 120, true, {0, 0, 0, 1, kCosSeventh, kSinSeventh}},
      {"pan 90: the centre", 90, false, {0, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Initialize(audio::kSpeakers51);
    PlantDsp(1, 6);
    const double a = c.angle_degrees * M_PI / 180.0;
    const float r = 2.5f;
    const float s = static_cast<float>(std::sin(a)) * (c.behind ? -1.0f : 1.0f);
    PlantVector(kEmitter + 28, -static_cast<float>(std::cos(a)) * r, s * r, 0);
    Calculate();
    ExpectMatrix(c.matrix);
  }
}

TEST_F(X3DAudioTest, ListenerPositionAndOrientationAreHonoured) {
  Initialize(audio::kSpeakers51);
  PlantDsp(1, 6);
  // Listener at (5, 5, 0) facing +x with top +z: its right is (0, 0, 1) x (1, 0, 0) = (0, 1, 0),
  // so an emitter at (5, 7, 0) is on its right.
  PlantVector(kListener + 0, 1, 0, 0);
  PlantVector(kListener + 24, 5, 5, 0);
  PlantVector(kEmitter + 28, 5, 7, 0);
  Calculate();
  ExpectMatrix({0, kSin225, 0, 1, 0, kCos225});
}

TEST_F(X3DAudioTest, DistanceScalesByTheCurve) {
  Initialize(audio::kSpeakers51);
  PlantDsp(1, 6);
  PlantVector(kEmitter + 28, 0, 4, 0);
  // The flat curve: no attenuation at any distance.
  Calculate();
  ExpectMatrix({0, 0, 1, 1, 0, 0});
  // A curve from 1 at 0 to 0.5 at 1 with the scaler 8: distance 4 is 0.5 of the way, level 0.75.
  PlantFloat(kCurvePoints + 12, 0.5f);
  PlantFloat(kEmitter + 92, 8.0f);
  Calculate();
  ExpectMatrix({0, 0, 0.75f, 0.75f, 0, 0});
  // Beyond the last point the last level holds.
  PlantFloat(kEmitter + 92, 2.0f);
  Calculate();
  ExpectMatrix({0, 0, 0.5f, 0.5f, 0, 0});
  // No curve: 1 within the scaler, then inverse distance (4 / 2 = 2 gives 0.5).
  PlantU32(kEmitter + 72, 0);
  Calculate();
  ExpectMatrix({0, 0, 0.5f, 0.5f, 0, 0});
  PlantFloat(kEmitter + 92, 5.0f);
  Calculate();
  ExpectMatrix({0, 0, 1, 1, 0, 0});
  // Three points, (0, 1) (0.5, 0.5) (1, 0.25): segments half a unit long.
  PlantU32(kEmitter + 72, kCurve);
  PlantU32(kCurve + 4, 3);
  PlantFloat(kCurvePoints + 8, 0.5f);
  PlantFloat(kCurvePoints + 12, 0.5f);
  PlantFloat(kCurvePoints + 16, 1.0f);
  PlantFloat(kCurvePoints + 20, 0.25f);
  // Distance 4 of 16 is 0.25: halfway along the first segment.
  PlantFloat(kEmitter + 92, 16.0f);
  Calculate();
  ExpectMatrix({0, 0, 0.75f, 0.75f, 0, 0});
  // Distance 4 of 16/3 is 0.75: halfway along the second.
  PlantFloat(kEmitter + 92, 16.0f / 3.0f);
  Calculate();
  ExpectMatrix({0, 0, 0.375f, 0.375f, 0, 0});
}

TEST_F(X3DAudioTest, TheLfeIsFedOnlyWithTheRedirectFlag) {
  Initialize(audio::kSpeakers51);
  PlantDsp(1, 6);
  PlantVector(kEmitter + 28, 0, 2, 0);
  Calculate(audio::kCalculateMatrix);
  ExpectMatrix({0, 0, 1, 0, 0, 0});
}

TEST_F(X3DAudioTest, StereoEmittersUseTheirAzimuthsOnTheListener) {
  Initialize(audio::kSpeakers51);
  PlantDsp(2, 6);
  PlantU32(kEmitter + 60, 2);
  PlantU32(kEmitter + 68, kAzimuths);
  // Left channel at 330 degrees (FL), right at 30 degrees (FR). Element [output x 2 + channel].
  PlantFloat(kAzimuths, static_cast<float>(330.0 * M_PI / 180.0));
  PlantFloat(kAzimuths + 4, static_cast<float>(30.0 * M_PI / 180.0));
  PlantVector(kEmitter + 28, 0, 0, 0);
  Calculate();
  ExpectMatrix({1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0});
  // Away from the listener with no channel radius both channels sit at the emitter (right).
  PlantVector(kEmitter + 28, -2, 0, 0);
  Calculate();
  ExpectMatrix({0, 0, kSin225, kSin225, 0, 0, 1, 1, 0, 0, kCos225, kCos225});
  // An infinite channel radius would put the channels nowhere: refused, the matrix stays.
  PlantDsp(2, 6);
  PlantFloat(kEmitter + 64, INFINITY);
  Calculate();
  ExpectMatrix(std::vector<float>(12, kSentinel));
  PlantFloat(kEmitter + 64, 0.0f);
  // Without an azimuth table a stereo emitter is refused: the matrix stays.
  PlantU32(kEmitter + 68, 0);
  PlantDsp(2, 6);
  Calculate();
  ExpectMatrix(std::vector<float>(12, kSentinel));
}

TEST_F(X3DAudioTest, RefusedCalculationsLeaveTheSettings) {
  Initialize(audio::kSpeakers51);
  PlantVector(kEmitter + 28, 0, 2, 0);
  struct Refusal {
    const char* what;
    uint32_t address;
    uint32_t value;
  };
  const Refusal refusals[] = {
      {"source count differs from the emitter's", kDsp + 8, 2},
      {"output count differs from the handle's", kDsp + 12, 2},
      {"no matrix", kDsp + 0, 0},
      {"handle not initialised", kHandle + 12, 0},
      {"curve without points", kCurve + 4, 0},
      {"curve with too many points", kCurve + 4, 65},
      {"zero channels", kEmitter + 60, 0},
      {"listener front of length 0", kListener + 4, 0},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    Initialize(audio::kSpeakers51);
    PlantFlatCurve();
    PlantU32(kEmitter + 60, 1);
    PlantVector(kListener + 0, 0, 1, 0);
    PlantDsp(1, 6);
    PlantU32(r.address, r.value);
    PlantFloat(kDsp + 28, kSentinel);
    Calculate();
    EXPECT_FLOAT_EQ(ReadFloat(kMatrix), kSentinel);
    EXPECT_FLOAT_EQ(ReadFloat(kDsp + 28), kSentinel);
  }
  // More source channels than a calculation takes (8), even with counts that agree.
  PlantVector(kListener + 0, 0, 1, 0);
  Initialize(audio::kSpeakers51);
  PlantFlatCurve();
  PlantU32(kEmitter + 60, 9);
  PlantU32(kEmitter + 68, kAzimuths);
  for (uint32_t c = 0; c < 9; ++c)
    PlantFloat(kAzimuths + 4 * c, 0.5f * static_cast<float>(c));
  PlantDsp(9, 6);
  Calculate();
  ExpectMatrix(std::vector<float>(54, kSentinel));
  PlantU32(kEmitter + 60, 1);
  // Distances that fall back: a curve whose distances fall is refused too.
  Initialize(audio::kSpeakers51);
  PlantDsp(1, 6);
  PlantFloat(kCurvePoints + 8, -1.0f);
  Calculate();
  EXPECT_FLOAT_EQ(ReadFloat(kMatrix), kSentinel);
}

TEST_F(X3DAudioTest, InitializeRecordsTheLayoutAndRefusesBadArguments) {
  const vdk::GuestPtr<audio::X3DHandleRecord> handle(kHandle);
  EXPECT_EQ(audio::X3DAudioInitialize(audio::kSpeakers51, 343.5f, handle), 0);
  EXPECT_EQ(ReadU32(kHandle + 0), 0x3Fu);
  EXPECT_FLOAT_EQ(ReadFloat(kHandle + 4), 343.5f);
  EXPECT_EQ(ReadU32(kHandle + 8), 6u);
  EXPECT_EQ(ReadU32(kHandle + 12), audio::kX3DHandleTag);
  struct Bad {
    uint32_t mask;
    float speed;
  };
  for (const Bad& b : {Bad{0, 343.5f}, Bad{0x3F, 0.0f}, Bad{0x3F, -1.0f}, Bad{0x3F, NAN},
                       Bad{0x3F | 0x80000, 343.5f}}) {
    EXPECT_LT(audio::X3DAudioInitialize(b.mask, b.speed, handle), 0) << std::hex << b.mask;
    EXPECT_EQ(ReadU32(kHandle + 12), 0u);
  }
  EXPECT_LT(audio::X3DAudioInitialize(0x3, 343.5f, vdk::GuestPtr<audio::X3DHandleRecord>()), 0);
}

TEST_F(X3DAudioTest, DopplerFactorFromTheVelocities) {
  Initialize(audio::kSpeakers51);
  PlantDsp(1, 6);
  PlantVector(kEmitter + 28, 0, 10, 0);
  // The engine's emitters: Doppler scaler 0, factor 1 whatever the velocities.
  PlantVector(kEmitter + 40, 0, -34.35f, 0);
  Calculate();
  EXPECT_FLOAT_EQ(ReadFloat(kDsp + 28), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kDsp + 36), 10.0f);  // distance
  // Scaler 1: the emitter closes at a tenth of the speed of sound: 343.5 / 309.15 = 1/0.9.
  PlantFloat(kEmitter + 96, 1.0f);
  Calculate();
  EXPECT_NEAR(ReadFloat(kDsp + 28), 1.0f / 0.9f, 1e-5);
  EXPECT_NEAR(ReadFloat(kDsp + 40), 34.35f, 1e-4);
  // The listener moving away at the same speed: (343.5 - 34.35) / (343.5 - 34.35) = 1.
  PlantVector(kListener + 36, 0, -34.35f, 0);
  Calculate();
  EXPECT_NEAR(ReadFloat(kDsp + 28), 1.0f, 1e-5);
  // Faster than sound: each side's shift is held at 0.99 c. The emitter closing at 2c gives
  // 343.5 / (343.5 - 340.065) = 100; the listener leaving at 2c gives 3.435 / 343.5 = 0.01.
  PlantVector(kListener + 36, 0, 0, 0);
  PlantVector(kEmitter + 40, 0, -687.0f, 0);
  Calculate();
  EXPECT_NEAR(ReadFloat(kDsp + 28), 100.0f, 1e-3);
  PlantVector(kEmitter + 40, 0, 0, 0);
  PlantVector(kListener + 36, 0, -687.0f, 0);
  Calculate();
  EXPECT_NEAR(ReadFloat(kDsp + 28), 0.01f, 1e-6);
}

}  // namespace
