// Shared fixture of the transform library tests: the image's 1.0, 2.0, 0.0 and transform tolerance
// planted at their addresses, the registered functions installed, records planted and read at
// literal offsets (kind word +0, matrix +4 row by row, trailing floats +68; 84 bytes), and the
// engine assertions counted from the log.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::engine::transform::test {

// Where the tests keep their records (inside the committed image region).
inline constexpr uint32_t kOut = 0x82A00000;
inline constexpr uint32_t kOuter = 0x82A00100;
inline constexpr uint32_t kInner = 0x82A00200;
inline constexpr uint32_t kSecond = 0x82A00300;
inline constexpr uint32_t kScratch = 0x82A00400;

inline constexpr uint32_t kImageOne = 0x82005388;
inline constexpr uint32_t kImageTwo = 0x8200538C;
inline constexpr uint32_t kImageZero = 0x82005390;
inline constexpr uint32_t kImageTolerance = 0x82009450;  // the transform tolerance
inline constexpr uint32_t kModuleByte = 0x828391D9;

inline constexpr float kTolerance = 1.0e-4f;  // the transform tolerance the tests plant

// A Transform as host values.
struct TransformValue {
  uint32_t kind = 1;
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<float, 4> extra{1, 1, 1, 1};
};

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

// Rows 0 to 2 given as three rows of three, column 3 zero, row 3 the translation and 1.
inline TransformValue MakeTransform(uint32_t kind, std::array<float, 9> rows,
                                    std::array<float, 3> t, std::array<float, 4> extra) {
  TransformValue v;
  v.kind = kind;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      v.m[4 * r + c] = rows[3 * r + c];
    v.m[4 * r + 3] = 0.0f;
  }
  v.m[12] = t[0];
  v.m[13] = t[1];
  v.m[14] = t[2];
  v.m[15] = 1.0f;
  v.extra = extra;
  return v;
}

inline constexpr std::array<float, 4> kUnitExtra{1, 1, 1, 1};

// One well-formed operand of each kind, with values whose products are exact.
inline TransformValue TransformOperand(uint32_t kind) {
  switch (kind) {
    case 2:
      return MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, kUnitExtra);
    case 3:
      return MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {4, 0, 0}, {2, 2, 2, 1});
    case 4:
      return MakeTransform(4, {1, 0, 0, 0, 2, 0, 0, 0, 4}, {0, 1, 0}, {1, 2, 4, 1});
    case 5:  // 90 degrees about Z
      return MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 5}, kUnitExtra);
    case 6:  // 90 degrees about X, scale 2
      return MakeTransform(6, {2, 0, 0, 0, 0, 2, 0, -2, 0}, {1, 1, 1}, {2, 2, 2, 1});
    case 7:  // 90 degrees about Z, scale (2, 1, 0.5)
      return MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 0.5f}, {0, 3, 0}, {2, 1, 0.5f, 1});
    case 8:  // a shear and a scale, with a quaternion in the trailing floats
      return MakeTransform(8, {1, 1, 0, 0, 1, 0, 0, 0, 2}, {2, 0, 0}, {0, 0, 0.6f, 0.8f});
    default:
      return TransformValue{};
  }
}

class TransformTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(kImageOne, 1.0f);
    PlantFloat(kImageTwo, 2.0f);
    PlantFloat(kImageZero, 0.0f);
    PlantFloat(kImageTolerance, kTolerance);
    PlantU8(kModuleByte, 0xFF);
    InstallRegisteredFunctions();
  }

  void PlantTransform(uint32_t address, const TransformValue& v) {
    PlantU32(address, v.kind);
    for (int i = 0; i < 16; ++i)
      PlantU32(address + 4 + 4 * i, Bits(v.m[i]));
    for (int i = 0; i < 4; ++i)
      PlantU32(address + 68 + 4 * i, Bits(v.extra[i]));
  }
  TransformValue ReadTransform(uint32_t address) const {
    TransformValue v;
    v.kind = ReadU32(address);
    for (int i = 0; i < 16; ++i)
      v.m[i] = FromBits(ReadU32(address + 4 + 4 * i));
    for (int i = 0; i < 4; ++i)
      v.extra[i] = FromBits(ReadU32(address + 68 + 4 * i));
    return v;
  }
  // The 84 bytes of a record, to compare two records exactly.
  std::vector<uint8_t> RecordBytes(uint32_t address) const { return ReadBytes(address, 84); }
  // Fills a record with a byte pattern (a record nobody wrote yet).
  void Scribble(uint32_t address, uint8_t value = 0xA5) {
    const std::vector<uint8_t> bytes(84, value);
    PlantBytes(address, bytes);
  }

  void PlantVector(uint32_t address, std::array<float, 3> v) {
    for (int i = 0; i < 3; ++i)
      PlantFloat(address + 4 * i, v[i]);
  }
  std::array<float, 3> ReadVector(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  void PlantFloats(uint32_t address, const float* values, int count) {
    for (int i = 0; i < count; ++i)
      PlantFloat(address + 4 * static_cast<uint32_t>(i), values[i]);
  }

  int TrapLines() const {
    int count = 0;
    for (const std::string& line : log_.Lines())
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    return count;
  }

  static TransformPtr T(uint32_t address) { return TransformPtr(address); }
  static Vector3Ptr V3(uint32_t address) { return Vector3Ptr(address); }
  static Vector4Ptr V4(uint32_t address) { return Vector4Ptr(address); }
  static Matrix4Ptr M4(uint32_t address) { return Matrix4Ptr(address); }

  tavo::test::LogCapture log_;
};

// Compares two matrices element by element as bit patterns, naming the first difference.
inline ::testing::AssertionResult SameFloats(const float* actual, const float* expected,
                                             int count) {
  for (int i = 0; i < count; ++i) {
    if (Bits(actual[i]) != Bits(expected[i])) {
      return ::testing::AssertionFailure()
             << "element " << i << ": " << actual[i] << " (0x" << std::hex << Bits(actual[i])
             << ") expected " << expected[i] << " (0x" << Bits(expected[i]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameTransform(const TransformValue& actual,
                                                const TransformValue& expected) {
  if (actual.kind != expected.kind) {
    return ::testing::AssertionFailure() << "kind " << actual.kind << " expected " << expected.kind;
  }
  if (auto r = SameFloats(actual.m.data(), expected.m.data(), 16); !r) return r << " (matrix)";
  if (auto r = SameFloats(actual.extra.data(), expected.extra.data(), 4); !r) {
    return r << " (trailing floats)";
  }
  return ::testing::AssertionSuccess();
}

// Exact reference for operands whose products and sums are exact in single precision: the affine
// product b x a (b applied first), column 3 (0, 0, 0, 1).
inline std::array<float, 16> AffineProduct(const std::array<float, 16>& a,
                                           const std::array<float, 16>& b) {
  std::array<float, 16> out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = i == 3 ? a[12 + j] : 0.0;
      for (int k = 0; k < 3; ++k)
        sum += static_cast<double>(b[4 * i + k]) * a[4 * k + j];
      out[4 * i + j] = static_cast<float>(sum);
    }
    out[4 * i + 3] = i == 3 ? 1.0f : 0.0f;
  }
  return out;
}

}  // namespace tavo::engine::transform::test
