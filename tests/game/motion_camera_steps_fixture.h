// The fixture of the motion steps' and the support code's tests: a full motion record, a start
// frame and its inverse slot, scene nodes, the image's constants the code reads and a stand-in
// for the near-zero vector test of the rig's geometry.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_fixture.h"

namespace tavo::test {

// The record (808 bytes): +8 behaviourFlags, +12 stateFlags, transforms +120 and +204.
inline constexpr uint32_t kRecord = 0x82400000;
inline constexpr uint32_t kPrevious = kRecord + 120;
inline constexpr uint32_t kCurrent = kRecord + 204;
inline constexpr uint32_t kStartFrame = 0x82401000;  // T0
inline constexpr uint32_t kStartInverse = 0x82401100;
inline constexpr uint32_t kVector = 0x82401200;
inline constexpr uint32_t kScratchTransform = 0x82401300;

// The image's constants.
inline constexpr uint32_t kOneAddress = 0x82005388;
inline constexpr uint32_t kZeroAddress = 0x82005390;
inline constexpr uint32_t kMinusOneAddress = 0x82005DBC;
inline constexpr uint32_t kToleranceAddress = 0x82005DA0;
inline constexpr uint32_t kReferenceScaleAddress = 0x8200F514;
inline constexpr uint32_t kRateConstantAddress = 0x82009C2C;
inline constexpr uint32_t kFrameScaleAddress = 0x82C062DC;
inline constexpr float kTolerance = 1.0e-4f;

// Flag words.
inline constexpr uint32_t kFull = 0x4;
inline constexpr uint32_t kExtended = 0x2;
inline constexpr uint32_t kBasic = 0x1;

using V3 = TestVec;

class MotionStepsTest : public CameraTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOneAddress, 1.0f);
    PlantFloat(kZeroAddress, 0.0f);
    PlantFloat(kMinusOneAddress, -1.0f);
    PlantFloat(kToleranceAddress, kTolerance);
    PlantFloat(0x820057A8, 0.5f);     // the transform library's half-angle factor
    PlantFloat(0x82009450, 1.0e-5f);  // the transform library's tolerance
    PlantFloat(kReferenceScaleAddress, 1.0f / 60.0f);
    PlantFloat(kFrameScaleAddress, 1.0f / 60.0f);
    PlantFloat(kRateConstantAddress, 60.0f);
    // The rig's near-zero test, by its description.
    RegisterDouble<uint32_t(uint32_t)>(0x821AE4F8, [this](uint32_t v) -> uint32_t {
      ++near_zero_calls_;
      return std::fabs(ReadFloat(v)) < kTolerance && std::fabs(ReadFloat(v + 4)) < kTolerance &&
                     std::fabs(ReadFloat(v + 8)) < kTolerance
                 ? 1u
                 : 0u;
    });
    PlantIdentity(kPrevious);
    PlantIdentity(kCurrent);
    PlantIdentity(kStartFrame);
    PlantIdentity(kStartInverse);
    for (uint32_t t : {kRecord + 640, kRecord + 724})
      PlantIdentity(t);
    PlantU32(kRecord + 12, kFull);
    PlantVector(kRecord + 72, 1.0f, 1.0f, 1.0f);
  }

  // A kind-5 transform turned by the angle (radians) about z: rows (c, s, 0), (-s, c, 0), z.
  void PlantTurnAboutZ(uint32_t t, float angle) {
    PlantIdentity(t);
    PlantU32(t, 5);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    PlantFloat(t + 4, c);
    PlantFloat(t + 8, s);
    PlantFloat(t + 20, -s);
    PlantFloat(t + 24, c);
  }
  void PlantTranslation(uint32_t t, float x, float y, float z) { PlantVector(t + 52, x, y, z); }
  V3 Translation(uint32_t t) const { return ReadVector(t + 52); }
  // Previous translation p, current p + d (both made translation-only).
  void PlantStep(V3 p, V3 d) {
    PlantU32(kPrevious, 2);
    PlantU32(kCurrent, 2);
    PlantTranslation(kPrevious, p.x, p.y, p.z);
    PlantTranslation(kCurrent, p.x + d.x, p.y + d.y, p.z + d.z);
  }
  V3 Displacement() const {
    const V3 a = Translation(kCurrent);
    const V3 b = Translation(kPrevious);
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  void SetBehaviour(uint32_t flags) { PlantU32(kRecord + 8, flags); }
  void SetState(uint32_t flags) { PlantU32(kRecord + 12, flags); }
  uint32_t Behaviour() const { return ReadU32(kRecord + 8); }
  uint32_t State() const { return ReadU32(kRecord + 12); }

  int near_zero_calls_ = 0;
};

inline void ExpectNear(V3 actual, V3 expected, float tolerance = 1.0e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace tavo::test
