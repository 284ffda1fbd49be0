// Shared fixture of the collision primitive tests: the image constants the tests read planted at
// their addresses (0.0, 1.0, 2.0, the discriminant factor 4.0, and chosen values for the axis
// threshold, plane tolerance and approach limit), the registered functions installed, points
// planted and read as three big-endian floats at literal addresses, and the engine assertions
// counted from the log.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::render::collision::test {

using Vec = std::array<float, 3>;

// The tests' points and cells (inside the committed image region), 0x40 apart.
inline constexpr uint32_t kP0 = 0x82A00000;
inline constexpr uint32_t kP1 = 0x82A00040;
inline constexpr uint32_t kP2 = 0x82A00080;
inline constexpr uint32_t kP3 = 0x82A000C0;
inline constexpr uint32_t kP4 = 0x82A00100;
inline constexpr uint32_t kP5 = 0x82A00140;
inline constexpr uint32_t kOutT = 0x82A00200;
inline constexpr uint32_t kOutT2 = 0x82A00240;
inline constexpr uint32_t kOutPoint = 0x82A00280;
inline constexpr uint32_t kOutNormal = 0x82A002C0;
inline constexpr uint32_t kOutByte = 0x82A00300;
inline constexpr uint32_t kCorners = 0x82A00400;  // 96 bytes

// What the tests plant at the image's constants.
inline constexpr float kAxisThreshold = 0.5f;    // 0x8200F4E4
inline constexpr float kPlaneTolerance = 0.01f;  // 0x82005DA0
inline constexpr float kApproachLimit = -0.5f;   // 0x8200FFB0

// Written into every output cell before a call: a cell still holding it was not written.
inline constexpr uint32_t kUntouched = 0x7FC0DEAD;

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
// a * b + c with one rounding, and the plain product and sum, as the tests' reference arithmetic.
inline float Fused(float a, float b, float c) {
  return static_cast<float>(
      std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}

class CollisionPrimitiveTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009390, 4.0f);
    PlantFloat(0x8200F4E4, kAxisThreshold);
    PlantFloat(0x82005DA0, kPlaneTolerance);
    PlantFloat(0x8200FFB0, kApproachLimit);
    InstallRegisteredFunctions();
    for (uint32_t cell = kOutT; cell < kCorners + 96; cell += 4)
      PlantU32(cell, kUntouched);
  }
  // Every output cell (t cells, point, normal, byte) back to the untouched pattern.
  void ResetOutputs() {
    for (uint32_t cell = kOutT; cell < kOutByte + 4; cell += 4)
      PlantU32(cell, kUntouched);
  }
  bool ByteUntouched() const { return ReadU8(kOutByte) == (kUntouched >> 24); }
  void PlantVec(uint32_t address, const Vec& v) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(address + 4 * i, v[i]);
  }
  Vec ReadVec(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  bool Untouched(uint32_t address) const { return ReadU32(address) == kUntouched; }
  bool VecUntouched(uint32_t address) const {
    return Untouched(address) && Untouched(address + 4) && Untouched(address + 8);
  }
  static size_t CountAssertions(const tavo::test::LogCapture& log) {
    size_t n = 0;
    for (const std::string& line : log.Lines())
      if (line.find("tw/td trap hit (type 22)") != std::string::npos) ++n;
    return n;
  }
};

}  // namespace tavo::render::collision::test
