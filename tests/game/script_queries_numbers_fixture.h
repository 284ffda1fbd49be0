// Shared set-up of the number, integer and vector function tests: the image constants those
// functions read, planted with values of the tests' choosing, and helpers for float bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

inline uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}
inline float FromBits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}
// a * b + c with one rounding in double, then to single: the guest's fused multiply-add.
inline float Fused(float a, float b, float c) {
  return static_cast<float>(
      std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

class NumberFunctionTest : public BuiltinCallTest {
 protected:
  // Guest entries of the functions under test.
  static constexpr uint32_t kNumberOperation = 0x82260AE8;
  static constexpr uint32_t kAbsoluteValue = 0x82260A78;
  static constexpr uint32_t kVectorOperation = 0x82260EB8;

  // Constant values the tests choose.
  static constexpr float kAngleFactor = 0.017453292f;
  static constexpr float kResultFactor = 57.29578f;
  static constexpr float kTolerance = 1.0e-6f;
  static constexpr float kReflectFactor = -2.0f;
  static constexpr float kFar = 12345.0f;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);          // one
    PlantFloat(0x82005DBC, -1.0f);         // minus one
    PlantFloat(0x820056A8, 0.5f);          // one half
    PlantFloat(0x8200FC00, kAngleFactor);  // script angles to radians
    PlantFloat(0x82012B4C, kResultFactor);
    PlantFloat(0x820092E8, kTolerance);
    PlantFloat(0x820092EC, 1.0f);  // the planar direction's length factor
    PlantFloat(0x8200F4FC, kReflectFactor);
    PlantFloat(0x820092CC, kFar);
    PlantFloat(0x82005DA8, 1.0f);  // frame-time scale
    SetFrames(1);
  }

  // A frame time of the given whole frames: tick length 16, count 16 x frames.
  void SetFrames(uint32_t frames) {
    PlantFloat(0x82C062DC, 16.0f);
    PlantU32(0x82C062D4, 16 * frames);
  }

  // A function double under the index that answers the float and counts its calls.
  uint32_t CountedFloat(uint32_t index, float value, int* calls) {
    PlantFunction(index, [this, value, calls](uint32_t, uint32_t first, uint32_t result) {
      ++*calls;
      PlantValue(result, Bits(value), 8);
      return first;
    });
    return index;
  }
  static ArgNode CallArg(uint32_t index) { return {kTypeCallFunction, index}; }
};

}  // namespace tavo::test::script
